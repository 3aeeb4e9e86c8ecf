/*
 * Converts colours, angles and rotations between the forms people write (hex text, Euler degrees)
 * and the ones the engine computes with, and adds small interpolation and stepping helpers. The
 * functions hold no state, so they can be called in any order. quatFromEuler and eulerFromQuat are
 * a pair that rests on one rotation order, yaw * pitch * roll; a change of order or sign in one
 * has to be made in the other.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// `out` is written only once the whole text has parsed, so a failed call leaves the caller's
// colour as it was. "#ff8000" gives 1, 128/255 = 0.502 and 0, with alpha staying at 1.
bool Color::parseHex(std::string_view text, Color& out) {
  if (text.empty() || text[0] != '#') return false;
  text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return false;
  float channels[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

std::string Color::toHex() const {
  auto byte = [](float v) { return static_cast<int>(std::lround(clamp01(v) * 255.0f)); };
  // Exactly '#', eight digits and the terminating zero; alpha is written even when it is 1.
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(r), byte(g), byte(b), byte(a));
  return buf;
}

Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Quat angleAxis(float degrees, const Vec3& axis) {
  // Most callers pass a unit axis (kUp, a transform's up): skip the square root then.
  const float len2 = glm::dot(axis, axis);
  const Vec3 n = std::abs(len2 - 1.0f) < 1e-6f ? axis : axis * (1.0f / std::sqrt(len2));
  const float half = degrees * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return Quat(std::cos(half), n.x * s, n.y * s, n.z * s);
}

Quat quatFromEuler(const Vec3& d) {
  // yaw * pitch * roll multiplied out: one sincos per angle, no normalising.
  const float hx = d.x * kDegToRad * 0.5f, hy = d.y * kDegToRad * 0.5f, hz = d.z * kDegToRad * 0.5f;
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  return Quat(cx * cy * cz + sx * sy * sz,   // w
              sx * cy * cz + cx * sy * sz,   // x
              cx * sy * cz - sx * cy * sz,   // y
              cx * cy * sz - sx * sy * cz);  // z
}

Vec3 eulerFromQuat(const Quat& q) {
  // R = Ry * Rx * Rz; glm matrices are column-major, m[col][row].
  Mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the sine just past 1, where asin would return NaN.
  float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  // The limit is about 0.26 degrees from straight up or down; there both atan2 arguments of the
  // normal case shrink towards 0.
  if (std::abs(sinPitch) < 0.99999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold roll into yaw
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  auto wrap360 = [](float rad) {
    float d = std::fmod(rad * kRadToDeg, 360.0f);
    if (d < 0) d += 360.0f;
    // An angle a hair below 0 would otherwise read as almost 360 instead of 0.
    if (d >= 359.9995f) d = 0;
    return d;
  };
  return {wrap360(pitch), wrap360(yaw), wrap360(roll)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  // Written as a negated test so that a NaN length also ends in the identity.
  if (!(len > 1e-6f)) return Quat(1, 0, 0, 0);
  Vec3 f = forward / len;
  Vec3 u = up;
  // An `up` parallel to f leaves the roll undefined. Looking straight up with the default `up`
  // gives |f.y| = 1, so kForward takes its place.
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = std::abs(f.y) < 0.9f ? kUp : kForward;
  return glm::quatLookAtLH(f, u);
}

bool isFinite(float v) { return std::isfinite(v); }
bool isFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool isFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool isFinite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

float wrapAngle(float degrees) {
  // fmod keeps the sign and stays inside (-360, 360), so one correction is enough: 270 becomes
  // -90, and -180 becomes 180.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // The zero test still matters when maxDelta is negative: it prevents a division by 0.
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

}  // namespace engine
