/*
 * Finds or creates the one registry kept in a Context's services, and steps areaLayout with each
 * area or portal call so that a graph built from those lists can be seen as stale.
 */
#include "engine/render/render_registry.hpp"

#include <memory>

#include "engine/core/scene.hpp"
#include "engine/render/vis_area.hpp"

namespace engine::render {

RenderRegistry& RenderRegistry::of(Context& ctx) {
  if (auto* r = ctx.services.get<RenderRegistry>()) return *r;
  auto made = std::make_shared<RenderRegistry>();
  ctx.services.provide<RenderRegistry>(made);
  return *made;
}

// The area graph is rebuilt from the lists whenever one changes.
void RenderRegistry::addArea(VisArea& a) { add(areas, a), ++areaLayout; }
// The counter steps even when the item was not listed.
void RenderRegistry::removeArea(VisArea& a) { remove(areas, a), ++areaLayout; }
void RenderRegistry::addPortal(VisPortal& p) { add(portals, p), ++areaLayout; }
void RenderRegistry::removePortal(VisPortal& p) { remove(portals, p), ++areaLayout; }

}  // namespace engine::render
