// Every reader of nested data refuses a file past the nesting limit with a
// clear error naming where, and never overflows the stack: a scene or prefab
// with deeply nested children, an animation clip or controller, a material,
// a sound description and a settings file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"
#include "engine/audio/synth/sound_description.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/project.hpp"
#include "engine/scene/scene_reader.hpp"
#include "engine/services/config.hpp"

using namespace engine;

namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `levels` objects, each the only child of the one before.
std::string nestedChildren(int levels) {
  // With levels = 1 this gives one object "n" whose list of children holds the leaf, so the leaf
  // sits exactly `levels` steps below /objects/0. The "]}" repeated after the leaf closes those
  // lists and objects, and the last one closes the objects list and the document.
  return R"({"format":1,"name":"deep","objects":[)" +
         repeat(R"({"name":"n","children":[)", levels) + R"({"name":"leaf"})" +
         repeat("]}", levels) + "]}";
}

// The error a reader gives for `text`; empty when it accepts it.
using Reader = std::function<std::string(const std::string& text)>;

std::string readScene(const std::string& text) {
  scene::SceneDesc desc;
  scene::LoadErrors errors;
  const scene::Project project;
  AssetLibrary assets;
  if (scene::SceneReader(project, assets).readScene(text, "deep.json", desc, errors)) return {};
  return errors.text();
}

std::string readPrefabs(const std::string& text) {
  scene::Project project;
  scene::LoadErrors errors;
  if (project.addPrefabs(text, "deep-prefabs.json", errors)) return {};
  return errors.text();
}

}  // namespace

TEST(DeepData, ASceneNestedPastTheLimitIsRefusedWithThePath) {
  EXPECT_EQ(readScene(nestedChildren(30)), "");
  // A level of children adds an object and a list, so 40 levels nest 83 deep: 2 for the document
  // and its list, 80 for the levels, 1 for the leaf. That stays under the 100 levels the next test
  // runs into, so it is the limit of 32 on children that answers here.
  const std::string error = readScene(nestedChildren(40));
  EXPECT_NE(error.find("objects nested deeper than 32 levels of children"), std::string::npos)
      << error;
  EXPECT_NE(error.find("deep.json: /objects/0" + repeat("/children/0", 32)), std::string::npos)
      << error;
}

TEST(DeepData, EveryReaderRefusesTenThousandLevelsWithoutOverflowing) {
  LogCapture quiet;
  const std::string deepJson = repeat("[", 10000) + repeat("]", 10000);
  // One table header with a dotted key of 10001 parts: TOML nests a table for each part, so the
  // depth comes from the dots and not from brackets.
  const std::string deepToml = "[" + repeat("a.", 10000) + "a]\nx = 1\n";
  struct Case {
    const char* reader;
    std::string text;
    Reader read;
  };
  const std::vector<Case> cases = {
      {"scene", nestedChildren(10000), readScene},
      {"prefab", R"({"format":1,"prefabs":{"P":)" + nestedChildren(10000) + "}}", readPrefabs},
      {"clip", deepJson,
       [](const std::string& t) { return anim::parseClip(t, "deep.anim.json").error; }},
      {"controller", deepJson,
       [](const std::string& t) {
         AssetLibrary assets;
         return anim::parseController(assets, t, "deep.animator.json").error;
       }},
      {"material", deepJson,
       [](const std::string& t) {
         std::string error;
         AssetLibrary assets;
         return render::parseMaterial(assets, t, error) ? std::string() : error;
       }},
      {"sound", deepToml,
       [](const std::string& t) {
         audio::synth::SoundDescription d;
         std::string error;
         return audio::synth::parseSoundDescription(t, "deep.toml", d, error) ? std::string()
                                                                              : error;
       }},
      {"settings", deepToml,
       [](const std::string& t) {
         // The error of the settings reader is taken from the log, with the first captured line
         // standing for it. The empty check must come before lines()[0]; a refusal that logged
         // nothing would give an empty text and fail the search below.
         LogCapture log;
         services::Config c;
         return c.mergeString(t, "deep.toml") || log.lines().empty() ? std::string()
                                                                     : log.lines()[0].text;
       }},
  };
  for (const Case& c : cases) {
    std::string error = c.read(c.text);
    // A reader that accepts the text gives an empty error, which cannot hold the phrase, so
    // acceptance fails here too. The cut to 300 characters bounds what a failure prints.
    EXPECT_NE(error.find("nested deeper than 100 levels"), std::string::npos)
        << c.reader << ": " << error.substr(0, 300);
  }
}
