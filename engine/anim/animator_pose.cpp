// Animator: the pose. Each channel (one animated property) gathers the
// samples of the states playing in a layer, weighted by the cross-fade and
// normalised, so a channel only one side of a fade animates follows that side;
// each layer then overrides the result below it by its weight (over the
// channel's rest value where no layer below animates it). A channel no playing
// state animates is not written: it holds its last pose (a door stays open in
// a state without a clip). A state left without a fade writes its pose at the
// moment it was left, under the new state's, so a clip that ends shows its
// last key. Steps (bools, ints, enums, active and enabled flags) are never
// blended: the heavier side wins. Writes skip values that did not change, so a
// door at rest does not look moved to the physics every frame.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/animator.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::anim {

namespace {

// Closer than this a transform or field value counts as unchanged.
constexpr float kSame = 1e-6f;

bool near(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::fabs(a[i] - b[i]) > kSame) return false;
  return true;
}

bool sameRotation(const float* a, const float* b) {
  const float neg[4] = {-b[0], -b[1], -b[2], -b[3]};
  return near(a, b, 4) || near(a, neg, 4);  // q and -q are one rotation
}

void toFloats(const Quat& q, float* out) { out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w; }
Quat toQuat(const float* v) { return Quat(v[3], v[0], v[1], v[2]); }

void normalise4(float* v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
  if (len < 1e-12f) {
    v[0] = v[1] = v[2] = 0, v[3] = 1;
    return;
  }
  for (int i = 0; i < 4; ++i) v[i] /= len;
}

// The property's value now, from bound targets.
bool readFrom(const Target& t, SceneObject& o, Component* c, float* out) {
  const Transform& tr = o.transform();
  switch (t.property) {
    case Property::Position: {
      const Vec3& p = tr.localPosition();
      out[0] = p.x, out[1] = p.y, out[2] = p.z;
      return true;
    }
    case Property::Scale: {
      const Vec3& sc = tr.localScale();
      out[0] = sc.x, out[1] = sc.y, out[2] = sc.z;
      return true;
    }
    case Property::Rotation:
    case Property::Quaternion: toFloats(tr.localRotation(), out); return true;
    case Property::Active: out[0] = o.activeSelf() ? 1.0f : 0.0f; return true;
    case Property::Enabled: out[0] = c->enabled() ? 1.0f : 0.0f; return true;
    case Property::Field: return fieldKind(t.fieldKind).toFloats(t.field->get(*c), out);
  }
  return false;
}

}  // namespace

void Animator::resizePose() {
  const size_t n = mController ? mController->channels.size() : 0;
  mLayerValue.assign(4 * n, 0);
  mLayerWeight.assign(n, 0);
  mLayerBest.assign(n, 0);
  mResult.assign(4 * n, 0);
  mRest.assign(4 * n, 0);
  mResultSet.assign(n, 0);
  mTouched.clear();
  mTouched.reserve(n);
}

void Animator::rebind() {
  for (Binding& b : mBindings) b = Binding{};
  std::erase_if(mWarned, [](const std::string& k) { return k.rfind("path:", 0) == 0; });
}

bool Animator::resolve(int channel) {
  const Target& t = mController->channels[channel].target;
  Binding& b = mBindings[channel];
  b = Binding{};
  SceneObject* o = t.path.empty() ? &object() : object().findChild(t.path);
  if (!o) {
    b.status = BindStatus::Missing;
    warnOnce("path:" + t.path,
             fmt::format("no object \"{}\" below it; {} is not animated", t.path, t.describe()));
    return false;
  }
  b.object = o->handle();
  if (t.component) {
    Component* found = nullptr;
    for (auto& c : o->components())
      if (!c->destroyPending() && c->type().isA(*t.component)) {
        found = c.get();
        break;
      }
    if (!found) {
      b.status = BindStatus::Missing;
      warnOnce("path:" + t.path + ":" + t.component->name,
               fmt::format("{} has no {}; {} is not animated", o->path(), t.component->name,
                           t.describe()));
      return false;
    }
    b.component = found->handle();
  }
  b.status = BindStatus::Bound;
  // What a partial layer blends over where nothing below animates the channel.
  Component* c = t.component ? static_cast<Component*>(Object::resolve(b.component)) : nullptr;
  if (!readFrom(t, *o, c, &mRest[4 * channel])) {
    const Channel& ch = mController->channels[channel];
    std::fill(&mRest[4 * channel], &mRest[4 * channel] + ch.dims, 0.0f);
  }
  return true;
}

SceneObject* Animator::boundObject(int channel) {
  Binding& b = mBindings[channel];
  if (b.status == BindStatus::Missing) return nullptr;
  if (b.status == BindStatus::Unbound && !resolve(channel)) return nullptr;
  Object* o = Object::resolve(b.object);
  // Destroyed since it was bound: look once more (a replacement of the same name).
  if (!o && (!resolve(channel) || !(o = Object::resolve(b.object)))) return nullptr;
  return static_cast<SceneObject*>(o);
}

Component* Animator::boundComponent(int channel) {
  if (!boundObject(channel)) return nullptr;
  Binding& b = mBindings[channel];
  Object* c = Object::resolve(b.component);
  if (!c && (!resolve(channel) || !(c = Object::resolve(b.component)))) return nullptr;
  return static_cast<Component*>(c);
}

void Animator::writeChannel(int channel, const float* v) {
  const Channel& ch = mController->channels[channel];
  const Target& t = ch.target;
  switch (t.property) {
    case Property::Position:
    case Property::Scale: {
      SceneObject* o = boundObject(channel);
      if (!o) return;
      Transform& tr = o->transform();
      const Vec3 want(v[0], v[1], v[2]);
      const Vec3& have = t.property == Property::Position ? tr.localPosition() : tr.localScale();
      if (near(&want.x, &have.x, 3)) return;
      if (t.property == Property::Position)
        tr.setLocalPosition(want);
      else
        tr.setLocalScale(want);
      return;
    }
    case Property::Rotation:
    case Property::Quaternion: {
      SceneObject* o = boundObject(channel);
      if (!o) return;
      float have[4];
      toFloats(o->transform().localRotation(), have);
      if (!sameRotation(v, have)) o->transform().setLocalRotation(toQuat(v));
      return;
    }
    case Property::Active: {
      SceneObject* o = boundObject(channel);
      const bool want = v[0] >= 0.5f;
      if (o && o->activeSelf() != want) o->setActive(want);
      return;
    }
    case Property::Enabled: {
      Component* c = boundComponent(channel);
      const bool want = v[0] >= 0.5f;
      if (c && c->enabled() != want) c->setEnabled(want);
      return;
    }
    case Property::Field: {
      Component* c = boundComponent(channel);
      if (!c) return;
      float have[4];
      const FieldKindInfo& kind = fieldKind(t.fieldKind);
      if (kind.toFloats(t.field->get(*c), have) && near(v, have, ch.dims)) return;
      std::string err = t.field->set(*c, kind.fromFloats(v));
      if (!err.empty()) warnOnce("field:" + t.describe(), fmt::format("{}: {}", t.describe(), err));
      return;
    }
  }
}

void Animator::addState(const Playing& p, int layer, float weight) {
  const State& s = mController->layers[layer].states[p.state];
  if (weight <= 0 || !s.clip) return;
  const double local = s.loop ? p.time - std::floor(p.time) : std::min(p.time, 1.0);
  const float time = static_cast<float>(local * s.clip->length);
  const auto& curves = s.clip->curves;
  for (size_t j = 0; j < curves.size(); ++j) {
    const Curve& curve = curves[j];
    const int ch = s.curveChannels[j];
    float sample[4];
    curve.sample(time, sample);
    if (curve.target.property == Property::Rotation) {
      toFloats(quatFromEuler(Vec3(sample[0], sample[1], sample[2])), sample);
    }
    const int dims = mController->channels[ch].dims;
    float* acc = &mLayerValue[4 * ch];
    float& total = mLayerWeight[ch];
    if (total == 0) {
      mTouched.push_back(ch);
      if (curve.discrete) {
        acc[0] = sample[0];
      } else {
        for (int d = 0; d < dims; ++d) acc[d] = sample[d] * weight;
      }
      total = mLayerBest[ch] = weight;
      continue;
    }
    if (curve.discrete) {
      if (weight > mLayerBest[ch]) acc[0] = sample[0], mLayerBest[ch] = weight;
    } else {
      if (dims == 4 && curve.target.property != Property::Field) {
        // Rotations: add the quaternion on the same side as the sum so far.
        const float dot =
            acc[0] * sample[0] + acc[1] * sample[1] + acc[2] * sample[2] + acc[3] * sample[3];
        if (dot < 0)
          for (float& x : sample) x = -x;
      }
      for (int d = 0; d < dims; ++d) acc[d] += sample[d] * weight;
    }
    total += weight;
  }
}

void Animator::combineLayer(float layerWeight) {
  for (int ch : mTouched) {
    const Channel& c = mController->channels[ch];
    float* acc = &mLayerValue[4 * ch];
    float* res = &mResult[4 * ch];
    const float total = mLayerWeight[ch];
    const float influence = layerWeight;
    mLayerWeight[ch] = mLayerBest[ch] = 0;
    if (c.discrete) {
      if (influence >= 0.5f) res[0] = acc[0], mResultSet[ch] = 1;
      continue;
    }
    const bool rotation = c.target.property == Property::Rotation;
    float v[4];
    for (int d = 0; d < c.dims; ++d) v[d] = acc[d] / total;
    if (rotation) normalise4(v);
    if (influence >= 1 - kSame) {
      std::copy(v, v + c.dims, res);
      mResultSet[ch] = 1;
      continue;
    }
    float base[4];
    if (mResultSet[ch]) {
      std::copy(res, res + c.dims, base);
    } else {
      if (!boundObject(ch)) continue;  // its target is gone; one log line said so
      std::copy(&mRest[4 * ch], &mRest[4 * ch] + c.dims, base);
    }
    if (rotation) {
      const float dot = base[0] * v[0] + base[1] * v[1] + base[2] * v[2] + base[3] * v[3];
      if (dot < 0)
        for (float& x : v) x = -x;
    }
    for (int d = 0; d < c.dims; ++d) res[d] = base[d] + (v[d] - base[d]) * influence;
    if (rotation) normalise4(res);
    mResultSet[ch] = 1;
  }
  mTouched.clear();
}

void Animator::evaluatePose() {
  std::fill(mResultSet.begin(), mResultSet.end(), 0);
  for (int i = 0; i < layerCount(); ++i) {
    LayerState& ls = mLayers[i];
    const float weight = i == 0 ? 1.0f : ls.weight;
    if (weight <= 0) {
      ls.left.clear();
      continue;
    }
    for (const Playing& p : ls.left) {
      addState(p, i, 1);
      combineLayer(weight);
    }
    ls.left.clear();
    float fade = 1;
    if (ls.prev.state >= 0)
      fade = static_cast<float>(std::clamp(ls.fadeElapsed / ls.fadeDuration, 0.0, 1.0));
    addState(ls.cur, i, fade);
    if (ls.prev.state >= 0) addState(ls.prev, i, 1 - fade);
    combineLayer(weight);
  }
  // Writes may run callbacks (an object turned off, a setter): by index, with
  // the controller kept, in case one replaces it.
  const AssetRef<AnimatorController> keep = mController;
  for (size_t ch = 0; ch < keep->channels.size() && mController == keep; ++ch)
    if (mResultSet[ch]) writeChannel(static_cast<int>(ch), &mResult[4 * ch]);
}

}  // namespace engine::anim
