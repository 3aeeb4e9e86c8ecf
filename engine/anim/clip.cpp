/*
 * Turns a clip's JSON text into an AnimClip of keyed curves and timed events, and samples one
 * curve at a given time. parseClip() runs detail::readClip(), which reads the curves, settles the
 * clip's length, fills in the slopes the file left out and then reads the events; the slopes have
 * to wait for the length. Each curve keeps its keys in flat arrays, where key i owns the dims
 * floats from i * dims on. Reading, slope filling and sampling all share that layout, and they
 * rely on at least one key and on keys in time order. A refused value ends the whole read, so a
 * caller gets either a complete clip or an error text.
 */
#include "engine/anim/clip.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/clip_reader.hpp"

namespace engine::anim {

// Rotation and Quaternion count as one channel because both drive the object's rotation. With the
// same path they clash, and readClip() refuses the second curve.
bool Target::sameChannel(const Target& o) const {
  auto channelOf = [](Property p) { return p == Property::Quaternion ? Property::Rotation : p; };
  return path == o.path && channelOf(property) == channelOf(o.property) &&
         component == o.component && field == o.field;
}

// Wording for error messages: path "arm" gives "arm position", an empty path just "position". The
// Enabled and Field cases follow the component and field pointers, which readTarget() has set by
// then.
std::string Target::describe() const {
  std::string where = path.empty() ? std::string() : path + " ";
  switch (property) {
    case Property::Position: return where + "position";
    case Property::Rotation:
    case Property::Quaternion: return where + "rotation";
    case Property::Scale: return where + "scale";
    case Property::Active: return where + "active";
    case Property::Enabled: return where + component->name + ".enabled";
    case Property::Field: return where + component->name + "." + field->name;
  }
  return where;
}

// Writes dims floats to `out`. The time is held at the ends and not wrapped, so a looping caller
// passes a time already inside the clip.
void Curve::sample(float time, float* out) const {
  const size_t n = times.size();
  // Index of the first key after `time`: the segment is [k-1, k].
  size_t k =
      static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  // With keys at 0, 1 and 2, time -1 gives k = 0 and the first key; time 2 gives k = 3 = n and the
  // last. Time 1 gives k = 2, the segment from 1 to 2, so a key's own time starts its segment.
  if (k == 0 || k == n) {
    const float* v = &values[(k == 0 ? 0 : n - 1) * dims];
    std::copy(v, v + dims, out);
    return;
  }
  const size_t a = k - 1;
  const float* p0 = &values[a * dims];
  const float* p1 = &values[k * dims];
  // The earlier key's mode rules the whole segment; the last key's mode is never consulted.
  switch (interps[a]) {
    case Interp::Constant: std::copy(p0, p0 + dims, out); return;
    case Interp::Linear: {
      // The divisor is above zero, since upper_bound left times[a] <= time < times[k].
      const float s = (time - times[a]) / (times[k] - times[a]);
      for (int d = 0; d < dims; ++d) out[d] = p0[d] + (p1[d] - p0[d]) * s;
      return;
    }
    case Interp::Cubic: {
      // Hermite basis over the segment; slopes are per second, so scale by its length.
      const float span = times[k] - times[a];
      const float s = (time - times[a]) / span, s2 = s * s, s3 = s2 * s;
      // At s = 0 only h00 is 1 and at s = 1 only h01 is, so the curve passes through both keys.
      // With flat slopes from 0 to 10, s = 0.25 gives h01 = 0.15625 and a value of 1.5625, where
      // Linear would give 2.5.
      const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
      const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
      // The segment leaves key a by its out slope and reaches key k by its in slope, so a key with
      // two different slopes makes a corner.
      const float* m0 = &outSlopes[a * dims];
      const float* m1 = &inSlopes[k * dims];
      for (int d = 0; d < dims; ++d)
        out[d] = h00 * p0[d] + h10 * span * m0[d] + h01 * p1[d] + h11 * span * m1[d];
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Reading

namespace {

using data::Node;
using data::Reader;
using Member = data::Reader::Member;

// Largest integer a float key holds exactly.
constexpr int64_t kMaxExactInt = 16777216;

// Channels that jump from value to value. Their curves default to Constant keys, and any other
// mode or a tangent is refused.
bool isDiscrete(const Target& t) {
  if (t.property == Property::Active || t.property == Property::Enabled) return true;
  return t.property == Property::Field && fieldKind(t.fieldKind).stepped;
}

// Floats per key, the stride of the value and slope arrays. It must match what readValue() writes
// for the same target, or one key would run into the next.
int dimsOf(const Target& t) {
  switch (t.property) {
    case Property::Position:
    case Property::Rotation:
    case Property::Scale: return 3;
    case Property::Quaternion: return 4;
    case Property::Active:
    case Property::Enabled: return 1;
    case Property::Field: return fieldKind(t.fieldKind).animFloats;
  }
  return 1;
}

// No scene world here: an animated kind reads neither layers nor assets.
class NoContext : public FieldContext {
 public:
  std::optional<int> layer(std::string_view) const override { return std::nullopt; }
  AssetLoad loadAsset(std::string_view, std::string_view) const override {
    return {nullptr, "a clip's keys name no assets"};
  }
};

// A key's value, as the floats the curve holds.
void readValue(Reader& r, const Node& n, const Target& t, float* out) {
  switch (t.property) {
    case Property::Position:
    case Property::Rotation:
    case Property::Scale: r.numbers(n, 3, out); return;
    case Property::Quaternion: {
      r.numbers(n, 4, out);
      float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
      // Refused before the division below, which would blow up on a length near zero. Any other
      // length is accepted and scaled: (0, 0, 0, 2) becomes (0, 0, 0, 1).
      if (len < 1e-6f) r.fail("expected a rotation (x, y, z, w) of non-zero length");
      for (int i = 0; i < 4; ++i) out[i] /= len;
      return;
    }
    case Property::Active:
    case Property::Enabled: out[0] = r.boolean(n) ? 1.0f : 0.0f; return;
    case Property::Field: break;
  }
  // The field's own reading (as in a scene file), then as floats; whole
  // numbers only as far as a float key holds them exactly.
  FieldType type = t.field->type;
  // Narrows a local copy, so the registered field keeps its own limits. A range of 0 to 100 stays
  // as it is; a wider one is cut to 16777216 either side of zero.
  type.minInt = std::max(type.minInt, -kMaxExactInt);
  type.maxInt = std::min(type.maxInt, kMaxExactInt);
  const FieldKindInfo& kind = fieldKind(t.fieldKind);
  kind.toFloats(kind.read(r, n, type, NoContext()), out);
}

Interp readInterp(Reader& r, const Node& n) {
  const std::string s = r.string(n);
  if (s == "constant") return Interp::Constant;
  if (s == "linear") return Interp::Linear;
  if (s == "cubic") return Interp::Cubic;
  r.failExpected("\"constant\", \"linear\" or \"cubic\"", n);
}

Property readObjectProperty(Reader& r, const std::string& name) {
  if (name == "position") return Property::Position;
  if (name == "rotation") return Property::Rotation;
  if (name == "quaternion") return Property::Quaternion;
  if (name == "scale") return Property::Scale;
  if (name == "active") return Property::Active;
  r.fail(fmt::format(
      "unknown property \"{}\" (expected position, rotation, quaternion, scale or active; "
      "a component's field needs \"component\")",
      name));
}

// Without "component" the property names something of the object itself; with it, a registered
// field or the enabled flag of that component type.
Target readTarget(Reader& r, const Node& c) {
  Target t;
  if (Member path{r, c, "path", Reader::kOptional}) t.path = r.string(*path);
  std::string name;
  {
    Member prop(r, c, "property");
    name = r.nonEmptyString(*prop);
    if (!c.has("component")) {
      t.property = readObjectProperty(r, name);
      return t;
    }
  }
  {
    Member comp(r, c, "component");
    const std::string typeName = r.nonEmptyString(*comp);
    t.component = Registry::instance().find(typeName);
    // The lines after this use the pointer unchecked: they count on fail() not returning.
    if (!t.component) r.fail(fmt::format("no component type \"{}\"", typeName));
  }
  // Opened again because the first one closed with its block; the refusals below are about the
  // property, not the component.
  Member prop(r, c, "property");
  t.field = t.component->findField(name);
  if (!t.field) {
    // A component's enabled flag is not a registered field; a field of that name wins.
    if (name == "enabled") {
      t.property = Property::Enabled;
      return t;
    }
    r.fail(fmt::format("{} has no field \"{}\"", t.component->name, name));
  }
  // A kind with no floats would give the curve a stride of 0 and no room for its keys.
  if (fieldKind(t.field->type.kind).animFloats == 0)
    r.fail(fmt::format("{}.{} is a {} and cannot be animated", t.component->name, name,
                       t.field->type.describe()));
  t.property = Property::Field;
  t.fieldKind = t.field->type.kind;
  return t;
}

// Automatic slope of key i: the centred difference of its neighbours; end keys
// are flat (ease in and out), or wrap around when the curve loops end to end.
float autoSlope(const Curve& c, size_t i, int d, bool wraps) {
  const size_t n = c.times.size();
  auto v = [&](size_t k) { return c.values[k * c.dims + d]; };
  // Keys at 0, 1 and 3 with values 0, 2 and 6 give the middle one (6 - 0) / (3 - 0) = 2.
  if (i > 0 && i + 1 < n) return (v(i + 1) - v(i - 1)) / (c.times[i + 1] - c.times[i - 1]);
  if (!wraps || n < 3) return 0;
  // In a loop the first and last keys are the same moment, so its neighbours are key 1 and key n -
  // 2. With times 0, 1, 2, 4 and values 0, 4, 1, 0 the span is 1 + 2 = 3 and the slope (4 - 1) / 3
  // = 1. Both end keys get it, so the motion crosses the seam at one speed.
  const float span = (c.times[1] - c.times[0]) + (c.times[n - 1] - c.times[n - 2]);
  return (v(1) - v(n - 2)) / span;
}

// Fills slot i of arrays readCurve() has already sized. Keys must be read in rising i, as the time
// is checked against the key before.
void readKey(Reader& r, const Node& k, Curve& curve, size_t i) {
  r.onlyKeys(k, {"time", "value", "interp", "inTangent", "outTangent"});
  const int dims = curve.dims;
  {
    Member time(r, k, "time");
    const double t = r.number(*time);
    if (t < 0) r.fail(fmt::format("expected a time of 0 or more, got {:g}", t));
    if (i > 0 && t <= curve.times[i - 1])
      r.fail(
          fmt::format("keys must be in time order: {:g} comes after {:g}", t, curve.times[i - 1]));
    curve.times[i] = static_cast<float>(t);
  }
  {
    Member value(r, k, "value");
    readValue(r, *value, curve.target, &curve.values[i * dims]);
  }
  // A key without "interp" keeps the curve's default, put there before the keys were read.
  if (Member in{r, k, "interp", Reader::kOptional}) {
    curve.interps[i] = readInterp(r, *in);
    if (curve.discrete && curve.interps[i] != Interp::Constant)
      r.fail(curve.target.describe() + " holds steps: only \"constant\" keys");
  }
  for (const char* side : {"inTangent", "outTangent"}) {
    Member tan(r, k, side, Reader::kOptional);
    if (!tan) continue;
    if (curve.discrete) r.fail(curve.target.describe() + " holds steps: it has no tangents");
    // The first letter tells "inTangent" from "outTangent".
    const bool in = side[0] == 'i';
    float* slope = &(in ? curve.inSlopes : curve.outSlopes)[i * dims];
    if (dims == 1)
      *slope = static_cast<float>(r.number(*tan));  // a plain number for one value
    else
      r.numbers(*tan, dims, slope);
  }
}

// Slopes the file leaves out stay NaN until finishSlopes() knows the clip's length.
Curve readCurve(Reader& r, const Node& c) {
  r.onlyKeys(c, {"path", "component", "property", "interp", "keys"});
  Curve curve;
  curve.target = readTarget(r, c);
  curve.dims = dimsOf(curve.target);
  curve.discrete = isDiscrete(curve.target);
  // The mode is settled in three layers: this default by channel, then the curve's "interp", then
  // each key's own.
  Interp defaultInterp = curve.discrete ? Interp::Constant : Interp::Linear;
  if (Member in{r, c, "interp", Reader::kOptional}) {
    defaultInterp = readInterp(r, *in);
    if (curve.discrete && defaultInterp != Interp::Constant)
      r.fail(curve.target.describe() + " holds steps: only \"constant\" keys");
  }
  Member keys(r, c, "keys");
  r.expectList(*keys);
  // sample(), finishSlopes() and the times.back() calls all need a key to look at.
  if (keys->size() == 0) r.fail("a curve needs at least one key");
  const size_t n = keys->size();
  const int dims = curve.dims;
  curve.times.resize(n);
  curve.values.resize(n * dims);
  // NaN and not 0 marks a missing slope, because 0 is a valid flat tangent.
  curve.inSlopes.assign(n * dims, NAN);
  curve.outSlopes.assign(n * dims, NAN);
  curve.interps.assign(n, defaultInterp);
  for (size_t i = 0; i < n; ++i) {
    Reader::Seg s(r, i);
    readKey(r, (*keys)[i], curve, i);
  }
  return curve;
}

void finishSlopes(Curve& curve, float length, bool loop) {
  const size_t n = curve.times.size();
  // Wrapping needs keys exactly on both ends of the clip: at length 2, keys at 0, 1 and 2 wrap,
  // while a last key at 1.9 leaves both end slopes flat. The exact comparison works because times
  // and length are rounded to float alike.
  const bool wraps = loop && n >= 3 && curve.times.front() == 0 && curve.times.back() == length;
  for (size_t i = 0; i < n; ++i)
    for (int d = 0; d < curve.dims; ++d) {
      float& in = curve.inSlopes[i * curve.dims + d];
      float& out = curve.outSlopes[i * curve.dims + d];
      // Only missing slopes are filled. autoSlope() reads times and values alone, so the order of
      // filling does not matter.
      if (std::isnan(in)) in = autoSlope(curve, i, d, wraps);
      if (std::isnan(out)) out = autoSlope(curve, i, d, wraps);
    }
}

AnimEvent readEvent(Reader& r, const Node& e) {
  r.onlyKeys(e, {"at", "method", "arg"});
  AnimEvent ev;
  {
    Member at(r, e, "at");
    // A fraction of the clip from 0 to 1, unlike key times, which are in seconds.
    ev.at = static_cast<float>(r.numberIn(*at, 0, 1));
  }
  {
    Member method(r, e, "method");
    ev.method = r.nonEmptyString(*method);
  }
  // Left empty when absent; Animator::fireEvents() then supplies 0 or "" if the method takes an
  // argument.
  if (Member a{r, e, "arg", Reader::kOptional}) {
    if (a->isString())
      ev.arg = a->asString();
    else if (a->isInteger())
      ev.arg = a->asInteger();
    else
      r.failExpected("an integer or a string", *a);
  }
  return ev;
}

// The clip's length: as written, or its last key's time.
void readLength(Reader& r, const Node& root, AnimClip& clip, float lastKey) {
  {
    Member l(r, root, "length", Reader::kOptional);
    if (!l) {
      // A clip with only keys at time 0 has no length to derive.
      if (lastKey <= 0) r.fail("a clip needs \"length\" (seconds) or keys after time 0");
      clip.length = lastKey;
      return;
    }
    const double len = r.number(*l);
    if (len <= 0) r.fail(fmt::format("expected a length above 0 seconds, got {:g}", len));
    clip.length = static_cast<float>(len);
  }
  // Needed only for a written length; a derived one is already the latest key. Keys are in time
  // order, so each curve's last key speaks for the rest.
  for (size_t i = 0; i < clip.curves.size(); ++i) {
    const Curve& c = clip.curves[i];
    if (c.times.back() <= clip.length) continue;
    // Named at the key that is too late, though the length was read after it.
    Reader::Seg curves(r, "curves"), curve(r, i), keys(r, "keys"), key(r, c.times.size() - 1),
        time(r, "time");
    r.fail(fmt::format("{:g} is after the clip's length {:g}", c.times.back(), clip.length));
  }
}

}  // namespace

namespace detail {

std::vector<AnimEvent> readEvents(Reader& r, const Node& list) {
  r.expectList(list);
  std::vector<AnimEvent> out;
  for (size_t i = 0; i < list.size(); ++i) {
    Reader::Seg s(r, i);
    out.push_back(readEvent(r, list[i]));
  }
  // Stable, so events at the same time keep the order they have in the file.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return out;
}

std::shared_ptr<AnimClip> readClip(Reader& r, const Node& root) {
  r.onlyKeys(root, {"length", "wrap", "curves", "events"});
  auto clip = std::make_shared<AnimClip>();
  if (Member w{r, root, "wrap", Reader::kOptional}) {
    const std::string s = r.string(*w);
    if (s == "loop")
      clip->loop = true;
    else if (s != "clamp")
      r.failExpected("\"loop\" or \"clamp\"", *w);
  }
  float lastKey = 0;
  {
    Member curves(r, root, "curves");
    r.expectList(*curves);
    for (size_t i = 0; i < curves->size(); ++i) {
      Reader::Seg s(r, i);
      Curve curve = readCurve(r, (*curves)[i]);
      // Each new curve is compared with all earlier ones, so no two curves of a clip drive the
      // same channel.
      for (size_t j = 0; j < clip->curves.size(); ++j)
        if (clip->curves[j].target.sameChannel(curve.target))
          r.fail(fmt::format("curve {} already animates {}", j, curve.target.describe()));
      // Must come before the move below, which takes the curve's times away.
      lastKey = std::max(lastKey, curve.times.back());
      clip->curves.push_back(std::move(curve));
    }
  }
  readLength(r, root, *clip, lastKey);
  // Waits for readLength(): whether a loop's end slopes wrap depends on the final length.
  for (Curve& c : clip->curves) finishSlopes(c, clip->length, clip->loop);
  if (Member events{r, root, "events", Reader::kOptional}) clip->events = readEvents(r, *events);
  return clip;
}

}  // namespace detail

// Returns a clip with an empty error, or a null clip with the error text. `file` labels the errors
// and becomes the clip's path.
ClipRead parseClip(std::string_view json, std::string_view file) {
  data::Errors errors;
  Reader r(std::string(file), errors);
  data::Document doc;
  std::shared_ptr<AnimClip> clip;
  // The first refusal ends the read: what follows would only repeat it.
  if (!r.parse(json, doc) || !r.part([&] { clip = detail::readClip(r, doc.root()); }))
    return {nullptr, errors.text()};
  clip->setPath(std::string(file));
  return {clip, {}};
}

// If the text cannot be read, that error is returned and nothing is parsed.
ClipRead readClipAsset(const AssetLibrary& assets, std::string_view name) {
  std::string text;
  data::Errors errors;
  if (!data::readAssetText(assets, name, text, errors)) return {nullptr, errors.text()};
  return parseClip(text, name);
}

}  // namespace engine::anim
