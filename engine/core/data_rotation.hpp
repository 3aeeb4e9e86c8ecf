// How a rotation is written in the game's data files, read and written the
// same way wherever one appears: a rotation field, a placement's rotation,
// an object's transform in a scene.
#pragma once

#include <cmath>

#include "engine/core/data_file.hpp"
#include "engine/core/math.hpp"

namespace engine::kinds {

using data::Node;
using data::Out;
using data::Reader;

// Angles round to 1e-4 degrees so a dump reads back to the same dump.
inline double tidyAngle(float deg) {
  double d = std::round(static_cast<double>(deg) * 1e4) / 1e4;
  return d == 0 ? 0.0 : (d >= 360.0 ? d - 360.0 : d);  // no "-0", no 360
}
inline void writeEuler(const Quat& q, Out out) {
  const Vec3 e = eulerFromQuat(q);
  for (float a : {e.x, e.y, e.z}) out.append().number(tidyAngle(a));
}

// [pitch, yaw, roll] in degrees, {"euler": [...]} or {"quat": [x, y, z, w]}.
inline Quat readRotation(Reader& r, const Node& n) {
  float v[4];
  if (n.isList()) {
    r.numbers(n, 3, v);
    return quatFromEuler({v[0], v[1], v[2]});
  }
  if (n.isObject() && n.size() == 1 && n.has("euler")) {
    Reader::Seg s(r, "euler");
    r.numbers(n.find("euler"), 3, v);
    return quatFromEuler({v[0], v[1], v[2]});
  }
  if (n.isObject() && n.size() == 1 && n.has("quat")) {
    Reader::Seg s(r, "quat");
    r.numbers(n.find("quat"), 4, v);
    const Quat q(v[3], v[0], v[1], v[2]);
    const float len = glm::length(q);
    if (!(len > 1e-6f)) r.fail("expected a non-zero quaternion [x, y, z, w]");
    return q / len;
  }
  r.failExpected(
      "a rotation: [pitch, yaw, roll] in degrees, {\"euler\": [...]} or {\"quat\": [x, y, z, w]}",
      n);
}

}  // namespace engine::kinds
