// A scene (or prefab) as read from its file: plain data, converted and checked
// field by field, assets loaded, references still as paths. Built on the
// loader thread; turned into objects on the main thread (instantiate.hpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/data_file.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/value.hpp"

namespace engine::scene {

// A refusal names the file, the JSON path in it and what was expected
// ("game.json: /objects/3/components/1/fields/speed: expected a number, got
// \"fast\""): the data-file reader's errors.
using LoadError = data::Error;
using LoadErrors = data::Errors;

// Shared by every description read from one file.
using FileName = std::shared_ptr<const std::string>;

struct FieldDesc {
  const FieldInfo* field = nullptr;
  // Converted to the field's kind; references and binding targets are still
  // path strings (resolved once every object exists).
  Value value;
  FileName file;
  std::string jsonPath;  // where it was written, for errors
};

struct ComponentDesc {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<FieldDesc> fields;
  FileName file;
  std::string jsonPath;
};

struct ObjectDesc {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool keepAcrossLoads = false;  // moved to the persistent scene once loaded
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
  FileName file;
  std::string jsonPath;

  size_t countObjects() const;
};

struct SceneDesc {
  std::string name;
  std::string file;
  std::vector<ObjectDesc> roots;
  size_t countObjects() const;
};

}  // namespace engine::scene
