// After a scene swap, before the new scene's first frame: its picture is
// drawn once off screen (the static batches merged and uploaded, the shader
// variants its first view needs compiled by the driver), every renderer's
// mesh and texture uploaded whether seen yet or not, and the GPU's work
// waited for. The window still shows the old scene's last picture (the
// loading panel), so this is the load's time, not a slow first frame.
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/renderer.hpp"

namespace engine::render {

void GlRenderer::Impl::warmUp(Runtime& rt) {
  int scale = 1;
  if (!drawPicture(rt, 0.0f, scale)) return;
  for (Renderer* r : RenderRegistry::of(rt.ctx()).renderers) {
    if (r->kind() == RendererKind::Mesh) res.mesh(static_cast<MeshRenderer*>(r)->meshRef());
    if (const Material* m = r->drawnMaterial(); m && m->texture) res.bindTexture(*m->texture, 0);
  }
  glFinish();
}

}  // namespace engine::render
