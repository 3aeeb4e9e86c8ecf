/*
 * Holds the build list in memory and fills it from JSON. Project::load reads into a second
 * Project, which the key readers reach through BuildList, and takes it over only if no error was
 * added. Prefabs are kept as parsed nodes, not finished objects; a SceneReader turns one into an
 * ObjectDesc when the asset library asks for it. Success is judged by whether the error list grew,
 * since it may already hold errors from earlier files.
 */
#include <algorithm>

#include "engine/scene/project.hpp"
#include "engine/scene/scene_reader.hpp"

namespace engine::scene {

using data::Node;
using data::Reader;

Project::Project() = default;
Project::~Project() = default;
Project::Project(Project&&) noexcept = default;
Project& Project::operator=(Project&&) noexcept = default;

void Project::clear() {
  mScenes.clear();
  mLayers.clear();
  mPrefabs.clear();
}

int Project::buildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < mScenes.size(); ++i)
    if (mScenes[i].name == name) return static_cast<int>(i);
  return -1;
}

// Names from the build list win over the built-in meanings: a layer named "8" with index 3 gives
// 3. The limit of two digits keeps stoi far from overflow; "07" gives 7 and "32" is unknown.
std::optional<int> Project::layer(std::string_view nameOrNumber) const {
  if (auto it = mLayers.find(std::string(nameOrNumber)); it != mLayers.end()) return it->second;
  if (nameOrNumber == "Default") return 0;
  if (!nameOrNumber.empty() && nameOrNumber.size() <= 2 &&
      std::all_of(nameOrNumber.begin(), nameOrNumber.end(),
                  [](char c) { return c >= '0' && c <= '9'; })) {
    int v = std::stoi(std::string(nameOrNumber));
    if (v <= 31) return v;
  }
  return std::nullopt;
}

// A layer without a name gets text that layer() can read, such as "8" for 8. If two names share an
// index, either may come back, as the map has no order.
std::string Project::layerName(int index) const {
  for (auto& [n, i] : mLayers)
    if (i == index) return n;
  return index == 0 ? "Default" : std::to_string(index);
}

const Project::Template* Project::prefabTemplate(std::string_view name) const {
  auto it = mPrefabs.find(std::string(name));
  return it == mPrefabs.end() ? nullptr : it->second.get();
}

std::vector<std::string> Project::prefabNames() const {
  std::vector<std::string> out;
  for (auto& [n, t] : mPrefabs) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Entries read before or after a refused one stay in the project even when this returns false.
// load() is not affected, as it drops the whole new project on an error.
bool Project::addPrefabs(std::string_view text, const std::string& fileName, LoadErrors& errors) {
  const size_t before = errors.list.size();
  Reader r(fileName, errors);
  // Shared by every template of this text, because their nodes must stay valid after this call.
  auto doc = std::make_shared<data::Document>();
  if (!r.parse(text, *doc)) return false;
  r.part([&] {
    const Node root = doc->root();
    const Node prefabs = root.find("prefabs");
    if (!root.isObject() || !prefabs || !prefabs.isObject())
      r.fail("expected a prefab file {\"format\": 1, \"prefabs\": {\"Name\": {object}}}");
    Reader::Seg s(r, "prefabs");
    for (size_t i = 0; i < prefabs.size(); ++i) {
      const std::string name(prefabs.keyAt(i));
      Reader::Seg si(r, name);
      r.part([&] {
        r.expectObject(prefabs.valueAt(i));
        // Names are unique across all prefab files: a second "Door" is refused and the first one
        // stays.
        if (mPrefabs.count(name)) r.fail("a prefab named \"" + name + "\" already exists");
        mPrefabs[name] =
            std::make_unique<Template>(Template{doc, prefabs.valueAt(i), name, fileName, r.path()});
      });
    }
  });
  return errors.list.size() == before;
}

namespace {

struct BuildList {
  Project& next;
  const AssetLibrary& assets;
};

// build.json: {"format": 1, "scenes": [...], "layers": {...}, "prefabs": [...]}
void readScenes(Reader& r, const Node& list, BuildList& b) {
  r.expectList(list, "a list of scenes");
  for (size_t i = 0; i < list.size(); ++i) {
    Reader::Seg s(r, i);
    r.part([&] {
      const Node e = list[i];
      const Node name = e.find("name"), file = e.find("file");
      if (!e.isObject() || !name || !name.isString() || !file || !file.isString())
        r.fail("expected {\"name\": ..., \"file\": ...}");
      // The position in this list becomes the build index. A refused entry would shift the later
      // ones, but load() then discards the list.
      std::vector<SceneEntry> scenes = b.next.scenes();
      scenes.push_back({name.asString(), file.asString()});
      b.next.setScenes(std::move(scenes));
    });
  }
}

void readLayers(Reader& r, const Node& layers, BuildList& b) {
  r.expectObject(layers, "{\"Name\": number}");
  for (size_t i = 0; i < layers.size(); ++i) {
    Reader::Seg s(r, layers.keyAt(i));
    r.part([&] {
      const Node n = layers.valueAt(i);
      // The same range that layer() accepts for plain numbers.
      if (!n.isInteger() || n.asInteger() < 0 || n.asInteger() > 31)
        r.failExpected("a layer 0..31", n);
      b.next.setLayer(std::string(layers.keyAt(i)), static_cast<int>(n.asInteger()));
    });
  }
}

void readPrefabFiles(Reader& r, const Node& files, BuildList& b) {
  r.expectList(files, "a list of prefab files");
  for (size_t i = 0; i < files.size(); ++i) {
    Reader::Seg s(r, i);
    r.part([&] {
      if (!files[i].isString()) r.fail("expected a file name");
      std::string text;
      const std::string& file = files[i].asString();
      if (readAssetText(b.assets, file, text, r.errors()))
        b.next.addPrefabs(text, file, r.errors());
    });
  }
}

constexpr Reader::Key<BuildList> kBuildKeys[] = {
    {"format", nullptr},    {"comment", nullptr},         {"scenes", readScenes},
    {"layers", readLayers}, {"prefabs", readPrefabFiles},
};

}  // namespace

bool Project::load(const AssetLibrary& assets, const std::string& buildFile, LoadErrors& errors) {
  const size_t before = errors.list.size();
  std::string text;
  if (!readAssetText(assets, buildFile, text, errors)) return false;
  Reader r(buildFile, errors);
  data::Document doc;
  if (!r.parse(text, doc)) return false;
  // Filled aside so that a failure leaves the current project untouched. The final move replaces
  // the contents, so pointers from prefabTemplate() and references into scenes() must not be kept
  // across a load.
  Project next;
  BuildList b{next, assets};
  const Node root = doc.root();
  if (!root.isObject() || !root.has("scenes") || !root.find("scenes").isList()) {
    r.error("expected {\"format\": 1, \"scenes\": [{\"name\": ..., \"file\": ...}], ...}");
    return false;
  }
  r.readKeys<BuildList>(root, kBuildKeys, b, "a build list");
  if (errors.list.size() != before) return false;
  *this = std::move(next);
  return true;
}

// The loader shares ownership of the project and looks the template up when called, so it sees a
// build list loaded later into the same object.
void usePrefabsOf(std::shared_ptr<const Project> project, AssetLibrary& assets) {
  assets.registerLoader(std::string(Prefab::kKind),
                        [project = std::move(project)](AssetLibrary& lib, std::string_view name) {
                          LoadErrors errors;
                          auto p = std::make_shared<Prefab>();
                          if (!SceneReader(*project, lib).readPrefab(name, p->desc, errors))
                            return AssetLoad{nullptr, errors.text()};
                          return AssetLoad{p, {}};
                        });
}

}  // namespace engine::scene
