// Animation clips: keyframed curves over a few seconds, each driving one
// property of the animator's object or of a descendant named by a relative
// path ("hands/left"): local position, rotation (Euler degrees or a
// quaternion), scale, the active flag, a component's enabled flag, or a
// registered field of a component (a colour, a fill amount, a light's
// intensity, a bool). Clips are assets ("animclip"), read from JSON files
// described in docs/animation-format.md, shared read-only by every animator
// that plays them.
//
// Ownership: the AssetLibrary caches clips; controllers hold them by AssetRef.
// Threading: a clip is immutable once loaded; loading may run on a loader
// thread (the registry is only read).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/value.hpp"

namespace engine::anim {

// What a curve drives on its target object.
enum class Property : uint8_t {
  Position,    // local position, 3 values
  Rotation,    // local rotation as Euler degrees (pitch, yaw, roll), 3 values
  Quaternion,  // local rotation as a quaternion (x, y, z, w), 4 values
  Scale,       // local scale, 3 values
  Active,      // the object's own active flag
  Enabled,     // a component's enabled flag
  Field,       // a registered field of a component
};

// How a key reaches the next one.
enum class Interp : uint8_t { Constant, Linear, Cubic };

// The property a curve writes: an object by path, and what on it.
struct Target {
  std::string path;  // relative to the animator's object; "" is that object
  Property property = Property::Position;
  const TypeInfo* component = nullptr;  // Enabled and Field: the component type
  const FieldInfo* field = nullptr;     // Field
  FieldKind fieldKind = FieldKind::Float;

  // Rotation and Quaternion curves drive one channel: the local rotation.
  bool sameChannel(const Target& other) const;
  // "hands/left position", "Light.intensity" — for log lines.
  std::string describe() const;
};

struct Curve {
  Target target;
  int dims = 1;           // floats per key (1..4)
  bool discrete = false;  // bools, ints, enums: stepped, never blended
  std::vector<float> times;
  std::vector<float> values;               // dims per key
  std::vector<float> inSlopes, outSlopes;  // dims per key, change per second (cubic keys)
  std::vector<Interp> interps;             // per key: the segment to the next key

  // Writes `dims` floats at `time` seconds (held before the first and after the last key).
  void sample(float time, float* out) const;
};

// A method called by name when playback crosses a normalised time.
struct AnimEvent {
  float at = 0;        // normalised time, 0..1
  std::string method;  // called on the first component of the animator's object that has it
  Value arg;           // none, an int or a string
};

class AnimClip : public Asset {
 public:
  static constexpr std::string_view kKind = "animclip";
  std::string_view assetKind() const override { return kKind; }

  float length = 1;  // seconds, above 0
  bool loop = false;
  std::vector<Curve> curves;
  std::vector<AnimEvent> events;  // sorted by `at`
};

// Result of reading a clip: the clip, or why it was refused ("file: /path: ...").
struct ClipRead {
  std::shared_ptr<AnimClip> clip;
  std::string error;
};

// Reads a clip from JSON text; `file` names it in errors and becomes its path.
ClipRead parseClip(std::string_view json, std::string_view file);
// Reads the clip file `name` under the library's asset folder (what the
// "animclip" loader does; AssetLibrary::get<AnimClip>(name) caches it).
ClipRead readClipAsset(const AssetLibrary& assets, std::string_view name);

}  // namespace engine::anim
