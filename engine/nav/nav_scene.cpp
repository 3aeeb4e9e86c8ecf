/*
 * Gathers what a navmesh bake needs from the components of a scene and runs a bake on request.
 * collectNavInput takes the settings from a NavMeshSettings, walks the active objects, adds the
 * meshes under each enabled NavMeshSource through collectObject, and records the box of each
 * blocker it meets. bakeNow passes that input to the baker or the cache and puts the result into
 * the scene's NavWorld. Blockers also register with that NavWorld while enabled.
 */
#include "engine/nav/nav_scene.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/nav_world.hpp"

namespace engine::nav {

void NavMeshSource::bind(ClassBuilder<NavMeshSource>& b) {
  registerEnum<NavArea>("NavArea", {{"notWalkable", 0}, {"walkable", 1}});
  b.field("area", &NavMeshSource::area).field("includeChildren", &NavMeshSource::includeChildren);
}
GH_REGISTER_COMPONENT(NavMeshSource);

// Copies field by field; set() is the reverse. A new setting has to be added to both, to bind()
// and to the cache's putSettings and getSettings. One forgotten here would be baked with the
// default of NavBakeSettings whatever the component says.
NavBakeSettings NavMeshSettings::settings() const {
  NavBakeSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentMaxClimb = agentMaxClimb;
  s.agentMaxSlope = agentMaxSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.regionMinSize = regionMinSize;
  s.regionMergeSize = regionMergeSize;
  s.partition = partition;
  s.edgeMaxLength = edgeMaxLength;
  s.edgeMaxError = edgeMaxError;
  s.vertsPerPoly = vertsPerPoly;
  s.detailSampleDistance = detailSampleDistance;
  s.detailSampleMaxError = detailSampleMaxError;
  s.filterLowHangingObstacles = filterLowHangingObstacles;
  s.filterLedgeSpans = filterLedgeSpans;
  s.filterWalkableLowHeightSpans = filterWalkableLowHeightSpans;
  return s;
}

void NavMeshSettings::set(const NavBakeSettings& s) {
  agentRadius = s.agentRadius;
  agentHeight = s.agentHeight;
  agentMaxClimb = s.agentMaxClimb;
  agentMaxSlope = s.agentMaxSlope;
  cellSize = s.cellSize;
  cellHeight = s.cellHeight;
  regionMinSize = s.regionMinSize;
  regionMergeSize = s.regionMergeSize;
  partition = s.partition;
  edgeMaxLength = s.edgeMaxLength;
  edgeMaxError = s.edgeMaxError;
  vertsPerPoly = s.vertsPerPoly;
  detailSampleDistance = s.detailSampleDistance;
  detailSampleMaxError = s.detailSampleMaxError;
  filterLowHangingObstacles = s.filterLowHangingObstacles;
  filterLedgeSpans = s.filterLedgeSpans;
  filterWalkableLowHeightSpans = s.filterWalkableLowHeightSpans;
}

void NavMeshSettings::bind(ClassBuilder<NavMeshSettings>& b) {
  registerEnum<NavPartition>("NavPartition", {{"watershed", 0}, {"monotone", 1}, {"layers", 2}});
  using S = NavMeshSettings;
  b.field("agentRadius", &S::agentRadius)
      .field("agentHeight", &S::agentHeight)
      .field("agentMaxClimb", &S::agentMaxClimb)
      .field("agentMaxSlope", &S::agentMaxSlope)
      .field("cellSize", &S::cellSize)
      .field("cellHeight", &S::cellHeight)
      .field("regionMinSize", &S::regionMinSize)
      .field("regionMergeSize", &S::regionMergeSize)
      .field("partition", &S::partition)
      .field("edgeMaxLength", &S::edgeMaxLength)
      .field("edgeMaxError", &S::edgeMaxError)
      .field("vertsPerPoly", &S::vertsPerPoly)
      .field("detailSampleDistance", &S::detailSampleDistance)
      .field("detailSampleMaxError", &S::detailSampleMaxError)
      .field("filterLowHangingObstacles", &S::filterLowHangingObstacles)
      .field("filterLedgeSpans", &S::filterLedgeSpans)
      .field("filterWalkableLowHeightSpans", &S::filterWalkableLowHeightSpans);
}
GH_REGISTER_COMPONENT(NavMeshSettings);

// Covers a blocker destroyed while still attached, so the world does not keep a reference to a
// dead component. With mWorld null there is nothing to detach from.
NavMeshBlocker::~NavMeshBlocker() {
  if (mWorld) mWorld->detachBlocker(*this);
}

// Gives an oriented box: the centre goes through the whole transform, the size takes only the
// scale and the rotation is kept apart. A size of (2,1,1) under a scale of (3,1,1) becomes
// (6,1,1).
NavBlockerBox NavMeshBlocker::worldBox() const {
  const Transform& t = transform();
  return {t.transformPoint(center), size * t.lossyScale(), t.rotation()};
}

void NavMeshBlocker::onEnable() { scene().system<NavWorld>().attachBlocker(*this); }

void NavMeshBlocker::onDisable() {
  if (mWorld) mWorld->detachBlocker(*this);
}

void NavMeshBlocker::bind(ClassBuilder<NavMeshBlocker>& b) {
  b.field("center", &NavMeshBlocker::center)
      .field("size", &NavMeshBlocker::size)
      .field("agentsPass", &NavMeshBlocker::agentsPass);
}
GH_REGISTER_COMPONENT(NavMeshBlocker);

namespace {

// The MeshFilters of `o` (and of its children when the source says so) into `in`.
void collectObject(const SceneObject& o, const NavMeshSource& source, NavBakeInput& in,
                   bool isSourceObject) {
  if (!o.activeInHierarchy()) return;
  // Checks only that the component is there, not that it is enabled. A child with a disabled
  // source is thus left out with everything below it, unless a source further down is visited by
  // itself. The flag keeps the starting object from stopping at its own source.
  if (!isSourceObject && o.getComponent<NavMeshSource>()) return;  // it decides for itself
  for (MeshFilter* filter : o.getComponents<MeshFilter>()) {
    // Drops this filter alone; the object's other filters and its children are still collected.
    if (!filter->enabled()) continue;
    if (!filter->mesh) {
      warnf("nav: '{}' has a MeshFilter without a mesh; left out of the navigation mesh", o.path());
      continue;
    }
    const Mat4& toWorld = o.transform().localToWorld();
    // The area comes from the source at the top of the walk, so the children's meshes all get the
    // same one. Bad triangles are counted and reported while the rest of the mesh is used.
    const size_t skipped = in.addMesh(*filter->mesh, toWorld, source.area);
    if (skipped > 0)
      warnf("nav: '{}': {} of {} triangles left out (degenerate, not finite or bad indices)",
            o.path(), skipped, filter->mesh->triangleCount());
  }
  if (!source.includeChildren) return;
  for (const auto& child : o.children()) collectObject(*child, source, in, false);
}

}  // namespace

NavBakeInput collectNavInput(const Scene& scene) {
  NavBakeInput in;
  in.name = fmt::format("scene '{}'", scene.name());
  std::vector<NavMeshSettings*> settings;
  scene.findAll<NavMeshSettings>(settings);
  // Without a NavMeshSettings in the scene, the input keeps the settings it was constructed with.
  if (!settings.empty()) {
    in.settings = settings.front()->settings();
    if (settings.size() > 1)
      warnf("nav: {} has {} NavMeshSettings; using the one on '{}'", in.name, settings.size(),
            settings.front()->object().path());
  }
  scene.visitActive([&](SceneObject& o) {
    // One object can add both meshes and blockers; the two checks do not depend on each other.
    if (auto* source = o.getComponent<NavMeshSource>(); source && source->enabled())
      collectObject(o, *source, in, true);
    // Disabled ones too: a way opened now may be shut again later.
    for (NavMeshBlocker* blocker : o.getComponents<NavMeshBlocker>())
      in.blockers.push_back(blocker->worldBox());
    return true;
  });
  return in;
}

// Does the whole job before it returns, on the calling thread. Empty cache paths mean a plain bake
// with nothing read or stored.
NavBakeResult bakeNow(Scene& scene, const NavCacheLocation& cache) {
  const NavBakeInput in = collectNavInput(scene);
  NavBakeResult r =
      cache.primary.empty() && cache.fallback.empty() ? bakeNavMesh(in) : loadOrBake(in, cache);
  NavWorld& world = scene.system<NavWorld>();
  if (r.ok())
    world.install(r.data);
  else
    world.clear();
  return r;
}

}  // namespace engine::nav
