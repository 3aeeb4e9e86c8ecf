// Math types and the space conventions every module shares.
//
// Space is left-handed with y up: +x right, +y up, +z forward, metres.
// Angles at every public surface are degrees. Euler angles are
// (pitch about x, yaw about y, roll about z), applied as yaw * pitch * roll:
// positive yaw turns +z toward +x (right, seen from above), positive pitch
// turns +z toward -y (looks down). The renderer alone converts to GL clip space.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// Linear RGBA, each channel 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }

  // Parses "#rrggbb" or "#rrggbbaa"; false on anything else.
  static bool parseHex(std::string_view text, Color& out);
  std::string toHex() const;

  Vec4 vec4() const { return {r, g, b, a}; }
  friend bool operator==(const Color&, const Color&) = default;
};

Color lerp(const Color& a, const Color& b, float t);

// A position and a rotation together (a start pose, a hiding pose).
struct Placement {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  friend bool operator==(const Placement&, const Placement&) = default;
};

// Euler degrees (pitch, yaw, roll) -> rotation, applied as yaw * pitch * roll.
Quat quatFromEuler(const Vec3& degrees);
// The inverse of quatFromEuler; each angle in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose +z points along `forward`, with +y as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

bool isFinite(float v);
bool isFinite(const Vec2& v);
bool isFinite(const Vec3& v);
bool isFinite(const Quat& q);

// Angle in degrees wrapped to (-180, 180].
float wrapAngle(float degrees);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float clamp01(float v);
float inverseLerp(float a, float b, float v);

}  // namespace engine
