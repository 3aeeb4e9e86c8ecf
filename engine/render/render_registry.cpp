#include "engine/render/render_registry.hpp"

#include <memory>

#include "engine/core/scene.hpp"

namespace engine::render {

RenderRegistry& RenderRegistry::of(Context& ctx) {
  if (auto* r = ctx.services.get<RenderRegistry>()) return *r;
  auto made = std::make_shared<RenderRegistry>();
  ctx.services.provide<RenderRegistry>(made);
  return *made;
}

}  // namespace engine::render
