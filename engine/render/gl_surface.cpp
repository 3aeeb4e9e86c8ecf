// The real size of the surface the current GL context draws into, asked of
// EGL or GLX (whichever made the context), for the platform: a window
// system's events can say one size while the surface has another.
// Ours first: Xlib's macros (None, Status, Bool) must not reach other headers.
#include "engine/render/gl_renderer.hpp"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace engine::render {

std::optional<glm::ivec2> GlRenderer::currentSurfaceSize() {
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0)
      return glm::ivec2(w, h);
    return std::nullopt;
  }
  if (glXGetCurrentContext()) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    unsigned w = 0, h = 0;
    if (!display || !drawable) return std::nullopt;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    if (w > 0 && h > 0) return glm::ivec2(static_cast<int>(w), static_cast<int>(h));
  }
  return std::nullopt;
}

}  // namespace engine::render
