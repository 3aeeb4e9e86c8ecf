#include "engine/anim/clip.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/json_reader.hpp"

namespace engine::anim {

using detail::Node;

bool Target::sameChannel(const Target& o) const {
  auto channelOf = [](Property p) { return p == Property::Quaternion ? Property::Rotation : p; };
  return path == o.path && channelOf(property) == channelOf(o.property) &&
         component == o.component && field == o.field;
}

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

void Curve::sample(float time, float* out) const {
  const size_t n = times.size();
  // Index of the first key after `time`: the segment is [k-1, k].
  size_t k =
      static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  if (k == 0 || k == n) {
    const float* v = &values[(k == 0 ? 0 : n - 1) * dims];
    std::copy(v, v + dims, out);
    return;
  }
  const size_t a = k - 1;
  const float* p0 = &values[a * dims];
  const float* p1 = &values[k * dims];
  switch (interps[a]) {
    case Interp::Constant: std::copy(p0, p0 + dims, out); return;
    case Interp::Linear: {
      const float s = (time - times[a]) / (times[k] - times[a]);
      for (int d = 0; d < dims; ++d) out[d] = p0[d] + (p1[d] - p0[d]) * s;
      return;
    }
    case Interp::Cubic: {
      // Hermite basis over the segment; slopes are per second, so scale by its length.
      const float span = times[k] - times[a];
      const float s = (time - times[a]) / span, s2 = s * s, s3 = s2 * s;
      const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
      const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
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

// Largest integer a float key holds exactly.
constexpr int64_t kMaxExactInt = 16777216;

bool isDiscrete(const Target& t) {
  if (t.property == Property::Active || t.property == Property::Enabled) return true;
  if (t.property != Property::Field) return false;
  return t.fieldKind == FieldKind::Bool || t.fieldKind == FieldKind::Int ||
         t.fieldKind == FieldKind::Enum;
}

int dimsOf(const Target& t) {
  switch (t.property) {
    case Property::Position:
    case Property::Rotation:
    case Property::Scale: return 3;
    case Property::Quaternion: return 4;
    case Property::Active:
    case Property::Enabled: return 1;
    case Property::Field:
      switch (t.fieldKind) {
        case FieldKind::Vec2: return 2;
        case FieldKind::Vec3: return 3;
        case FieldKind::Vec4:
        case FieldKind::Color: return 4;
        default: return 1;
      }
  }
  return 1;
}

bool animatableKind(FieldKind k) {
  switch (k) {
    case FieldKind::Bool:
    case FieldKind::Int:
    case FieldKind::Float:
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4:
    case FieldKind::Color:
    case FieldKind::Enum: return true;
    default: return false;
  }
}

void readFloats(const Node& n, int count, float* out) {
  if (count == 1) {
    out[0] = static_cast<float>(n.number());
    return;
  }
  if (!n->is_array() || n.size() != static_cast<size_t>(count))
    n.fail(fmt::format("expected a list of {} numbers, got {}", count, detail::describeJson(*n)));
  for (int i = 0; i < count; ++i) out[i] = static_cast<float>(n[i].number());
}

// A key's value, as the floats the curve holds.
void readValue(const Node& n, const Target& t, float* out) {
  switch (t.property) {
    case Property::Position:
    case Property::Rotation:
    case Property::Scale: readFloats(n, 3, out); return;
    case Property::Quaternion: {
      readFloats(n, 4, out);
      float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
      if (len < 1e-6f) n.fail("expected a rotation (x, y, z, w) of non-zero length");
      for (int i = 0; i < 4; ++i) out[i] /= len;
      return;
    }
    case Property::Active:
    case Property::Enabled: out[0] = n.boolean() ? 1.0f : 0.0f; return;
    case Property::Field: break;
  }
  switch (t.fieldKind) {
    case FieldKind::Bool: out[0] = n.boolean() ? 1.0f : 0.0f; return;
    case FieldKind::Float: out[0] = static_cast<float>(n.number()); return;
    case FieldKind::Vec2: readFloats(n, 2, out); return;
    case FieldKind::Vec3: readFloats(n, 3, out); return;
    case FieldKind::Vec4: readFloats(n, 4, out); return;
    case FieldKind::Color: {
      Color c;
      if (n->is_string()) {
        if (!Color::parseHex(n->get<std::string>(), c))
          n.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + detail::describeJson(*n));
      } else if (n->is_array() && (n.size() == 3 || n.size() == 4)) {
        float v[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < n.size(); ++i) v[i] = static_cast<float>(n[i].number());
        c = {v[0], v[1], v[2], v[3]};
      } else {
        n.fail("expected a colour (\"#rrggbb\" or a list of 3 or 4 numbers), got " +
               detail::describeJson(*n));
      }
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      return;
    }
    case FieldKind::Int: {
      double d = n.number();
      if (std::floor(d) != d || std::fabs(d) > static_cast<double>(kMaxExactInt))
        n.fail(fmt::format("expected an integer within ±{}, got {}", kMaxExactInt,
                           detail::describeJson(*n)));
      const FieldType& ft = t.field->type;
      if (d < static_cast<double>(ft.minInt) || d > static_cast<double>(ft.maxInt))
        n.fail(fmt::format("{:g} is out of range for {}", d, t.field->name));
      out[0] = static_cast<float>(d);
      return;
    }
    case FieldKind::Enum: {
      const EnumInfo* e = t.field->type.enumInfo;
      int64_t v = 0;
      if (n->is_string()) {
        if (!e || !e->valueOf(n->get<std::string>(), v))
          n.fail("expected a value of " + (e ? e->name : std::string("the enum")) + ", got " +
                 detail::describeJson(*n));
      } else {
        double d = n.number();
        v = static_cast<int64_t>(d);
        if (static_cast<double>(v) != d || (e && !e->values.empty() && !e->nameOf(v)))
          n.fail("expected a value of " + (e ? e->name : std::string("the enum")) + ", got " +
                 detail::describeJson(*n));
      }
      out[0] = static_cast<float>(v);
      return;
    }
    default: n.fail("this field cannot be animated");
  }
}

Interp readInterp(const Node& n) {
  std::string s = n.string();
  if (s == "constant") return Interp::Constant;
  if (s == "linear") return Interp::Linear;
  if (s == "cubic") return Interp::Cubic;
  n.fail("expected \"constant\", \"linear\" or \"cubic\", got " + detail::describeJson(*n));
}

Target readTarget(const Node& c) {
  Target t;
  if (c.has("path")) t.path = c.at("path").string();
  Node prop = c.at("property");
  std::string name = prop.nonEmptyString();
  if (!c.has("component")) {
    if (name == "position")
      t.property = Property::Position;
    else if (name == "rotation")
      t.property = Property::Rotation;
    else if (name == "quaternion")
      t.property = Property::Quaternion;
    else if (name == "scale")
      t.property = Property::Scale;
    else if (name == "active")
      t.property = Property::Active;
    else
      prop.fail(fmt::format(
          "unknown property \"{}\" (expected position, rotation, quaternion, scale or active; "
          "a component's field needs \"component\")",
          name));
    return t;
  }
  Node comp = c.at("component");
  std::string typeName = comp.nonEmptyString();
  t.component = Registry::instance().find(typeName);
  if (!t.component) comp.fail(fmt::format("no component type \"{}\"", typeName));
  t.field = t.component->findField(name);
  if (!t.field) {
    // A component's enabled flag is not a registered field; a field of that name wins.
    if (name == "enabled") {
      t.property = Property::Enabled;
      return t;
    }
    prop.fail(fmt::format("{} has no field \"{}\"", t.component->name, name));
  }
  if (!animatableKind(t.field->type.kind))
    prop.fail(fmt::format("{}.{} is a {} and cannot be animated", t.component->name, name,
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
  if (i > 0 && i + 1 < n) return (v(i + 1) - v(i - 1)) / (c.times[i + 1] - c.times[i - 1]);
  if (!wraps || n < 3) return 0;
  const float span = (c.times[1] - c.times[0]) + (c.times[n - 1] - c.times[n - 2]);
  return (v(1) - v(n - 2)) / span;
}

// Slopes the file leaves out stay NaN until finishSlopes() knows the clip's length.
Curve readCurve(const Node& c) {
  c.onlyKeys({"path", "component", "property", "interp", "keys"});
  Curve curve;
  curve.target = readTarget(c);
  curve.dims = dimsOf(curve.target);
  curve.discrete = isDiscrete(curve.target);
  Interp defaultInterp = curve.discrete ? Interp::Constant : Interp::Linear;
  if (c.has("interp")) {
    Node in = c.at("interp");
    defaultInterp = readInterp(in);
    if (curve.discrete && defaultInterp != Interp::Constant)
      in.fail(curve.target.describe() + " holds steps: only \"constant\" keys");
  }
  Node keys = c.at("keys");
  keys.expectArray();
  if (keys.size() == 0) keys.fail("a curve needs at least one key");
  const size_t n = keys.size();
  const int dims = curve.dims;
  curve.times.resize(n);
  curve.values.resize(n * dims);
  curve.inSlopes.assign(n * dims, NAN);
  curve.outSlopes.assign(n * dims, NAN);
  curve.interps.assign(n, defaultInterp);
  for (size_t i = 0; i < n; ++i) {
    Node k = keys[i];
    k.onlyKeys({"time", "value", "interp", "inTangent", "outTangent"});
    Node time = k.at("time");
    double t = time.number();
    if (t < 0) time.fail(fmt::format("expected a time of 0 or more, got {:g}", t));
    if (i > 0 && t <= curve.times[i - 1])
      time.fail(
          fmt::format("keys must be in time order: {:g} comes after {:g}", t, curve.times[i - 1]));
    curve.times[i] = static_cast<float>(t);
    readValue(k.at("value"), curve.target, &curve.values[i * dims]);
    if (k.has("interp")) {
      Node in = k.at("interp");
      curve.interps[i] = readInterp(in);
      if (curve.discrete && curve.interps[i] != Interp::Constant)
        in.fail(curve.target.describe() + " holds steps: only \"constant\" keys");
    }
    for (const char* side : {"inTangent", "outTangent"}) {
      if (!k.has(side)) continue;
      Node tan = k.at(side);
      if (curve.discrete) tan.fail(curve.target.describe() + " holds steps: it has no tangents");
      const bool in = side[0] == 'i';
      readFloats(tan, dims, &(in ? curve.inSlopes : curve.outSlopes)[i * dims]);
    }
  }
  return curve;
}

void finishSlopes(Curve& curve, float length, bool loop) {
  const size_t n = curve.times.size();
  const bool wraps = loop && n >= 3 && curve.times.front() == 0 && curve.times.back() == length;
  for (size_t i = 0; i < n; ++i)
    for (int d = 0; d < curve.dims; ++d) {
      float& in = curve.inSlopes[i * curve.dims + d];
      float& out = curve.outSlopes[i * curve.dims + d];
      if (std::isnan(in)) in = autoSlope(curve, i, d, wraps);
      if (std::isnan(out)) out = autoSlope(curve, i, d, wraps);
    }
}

AnimEvent readEvent(const Node& e) {
  e.onlyKeys({"at", "method", "arg"});
  AnimEvent ev;
  ev.at = static_cast<float>(e.at("at").numberIn(0, 1));
  ev.method = e.at("method").nonEmptyString();
  if (e.has("arg")) {
    Node a = e.at("arg");
    if (a->is_string()) {
      ev.arg = a->get<std::string>();
    } else if (a->is_number_integer()) {
      ev.arg = a->get<int64_t>();
    } else {
      a.fail("expected an integer or a string, got " + detail::describeJson(*a));
    }
  }
  return ev;
}

}  // namespace

namespace detail {

std::vector<AnimEvent> readEvents(const Node& list) {
  list.expectArray();
  std::vector<AnimEvent> out;
  for (size_t i = 0; i < list.size(); ++i) out.push_back(readEvent(list[i]));
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return out;
}

std::shared_ptr<AnimClip> readClip(const Node& root) {
  root.onlyKeys({"length", "wrap", "curves", "events"});
  auto clip = std::make_shared<AnimClip>();
  if (root.has("wrap")) {
    Node w = root.at("wrap");
    std::string s = w.string();
    if (s == "loop")
      clip->loop = true;
    else if (s != "clamp")
      w.fail("expected \"loop\" or \"clamp\", got " + describeJson(*w));
  }
  Node curves = root.at("curves");
  curves.expectArray();
  float lastKey = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    Node c = curves[i];
    Curve curve = readCurve(c);
    for (size_t j = 0; j < clip->curves.size(); ++j)
      if (clip->curves[j].target.sameChannel(curve.target))
        c.fail(fmt::format("curve {} already animates {}", j, curve.target.describe()));
    lastKey = std::max(lastKey, curve.times.back());
    clip->curves.push_back(std::move(curve));
  }
  if (root.has("length")) {
    Node l = root.at("length");
    double len = l.number();
    if (len <= 0) l.fail(fmt::format("expected a length above 0 seconds, got {:g}", len));
    clip->length = static_cast<float>(len);
    for (size_t i = 0; i < clip->curves.size(); ++i)
      if (clip->curves[i].times.back() > clip->length) {
        const size_t k = clip->curves[i].times.size() - 1;
        curves[i].at("keys")[k].at("time").fail(fmt::format(
            "{:g} is after the clip's length {:g}", clip->curves[i].times.back(), clip->length));
      }
  } else {
    if (lastKey <= 0) root.fail("a clip needs \"length\" (seconds) or keys after time 0");
    clip->length = lastKey;
  }
  for (Curve& c : clip->curves) finishSlopes(c, clip->length, clip->loop);
  if (root.has("events")) clip->events = readEvents(root.at("events"));
  return clip;
}

}  // namespace detail

ClipRead parseClip(std::string_view json, std::string_view file) {
  const std::string name(file);
  try {
    detail::Json doc = detail::parseDocument(json, name);
    ClipRead r;
    r.clip = detail::readClip(Node{&doc, "", &name});
    r.clip->setPath(name);
    return r;
  } catch (const detail::ReadError& e) {
    return {nullptr, e.text};
  }
}

ClipRead readClipAsset(const AssetLibrary& assets, std::string_view name) {
  std::string text, error;
  if (!detail::readAssetFile(assets, name, text, error)) return {nullptr, error};
  return parseClip(text, name);
}

}  // namespace engine::anim
