/*
 * Puts a finished 3D picture on the window and draws the 2D layers over it. An optional tint goes
 * into the picture first, then present() scales the picture up and leaves the window's framebuffer
 * and viewport bound. drawList() relies on those bindings, since it sets neither, and the stats
 * panel goes through it too. The screenshot reads the window back, so it holds whatever was drawn
 * before it.
 */
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/render/font.hpp"
#include "engine/render/gl_renderer_impl.hpp"

namespace engine::render {

using namespace gl;

void GlRenderer::Impl::tintPicture(Rgba8 tint) {
  state.framebuffer(picture.fbo);
  state.viewport(0, 0, picture.width, picture.height);
  state.pass(kTintPass);
  state.program(tintProg.id);
  glUniform4f(tintProg.u.tint, tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f);
  state.vertexArray(emptyVao);
  // No vertex buffer is bound: the shader has to place the three vertices itself, and the empty
  // vertex array is there because core GL refuses to draw without one.
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::Impl::present(int scale) {
  // Square pixels: each picture pixel becomes scale x scale window pixels,
  // the picture centred where scale x picture overhangs the window.
  const int w = picture.width * scale, h = picture.height * scale;
  // Negative when the picture overhangs: 334 pixels at scale 3 make 1002, so a 1000 pixel window
  // gives x0 = -1.
  const int x0 = (static_cast<int>(drawable.x) - w) / 2,
            y0 = (static_cast<int>(drawable.y) - h) / 2;
  state.framebuffer(0);
  state.viewport(0, 0, static_cast<int>(drawable.x), static_cast<int>(drawable.y));
  state.pass(kScreenPass);
  state.program(upscaleProg.id);
  const UpscaleUniforms& u = upscaleProg.u;
  glUniform4f(u.place, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w),
              static_cast<float>(h));
  glUniform2f(u.window, drawable.x, drawable.y);
  glUniform1i(u.picture, 0);
  state.texture(0, picture.color);
  state.vertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::Impl::drawList(const DrawList2D& list, uint32_t fromIndex) {
  if (list.empty()) return;
  res.fill(res.overlay, list.vertices().data(), list.vertices().size() * sizeof(Vertex2D),
           list.indices().data(), list.indices().size() * 4);
  state.pass(kOverlayPass);
  state.program(overlayProg.id);
  glUniform2f(overlayProg.u.screen, drawable.x, drawable.y);
  glUniform1i(overlayProg.u.tex, 0);
  state.vertexArray(res.overlay.vao);
  for (DrawCmd2D c : list.commands()) {
    if (c.firstIndex < fromIndex) {
      // Cuts off the part before fromIndex: with fromIndex 6, a command of 30 indices from 0
      // becomes 24 from 6, and one of 6 becomes empty and is skipped below.
      const uint32_t skip = std::min(c.indexCount, fromIndex - c.firstIndex);
      c.firstIndex += skip;
      c.indexCount -= skip;
    }
    if (c.indexCount == 0 || c.clip.empty()) continue;
    res.bindTexture(c.texture ? *c.texture : *Texture::white(), 0);
    const auto x = static_cast<GLint>(std::floor(c.clip.x));
    // Clips count y from the top, GL from the bottom. Low edges round down and high edges up, so
    // partly covered pixels stay: in a 720 high window a clip from 10.5 to 50.25 gives y = 669 and
    // height 41.
    const auto y = static_cast<GLint>(std::floor(drawable.y - c.clip.bottom()));
    glScissor(x, y, static_cast<GLsizei>(std::ceil(c.clip.right()) - static_cast<float>(x)),
              static_cast<GLsizei>(std::ceil(drawable.y - c.clip.y) - static_cast<float>(y)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * 4));
    ++stats.drawCalls;
    stats.triangles += c.indexCount / 3;
  }
}

void GlRenderer::Impl::drawStats() {
  statsList.clear();
  statsList.setScreenSize(drawable);
  Font& font = *Font::defaultFont();
  // A 48th of the window's height, at least 14: 1080 gives 23, 600 gives 14.
  const float px = std::max(14.0f, std::round(drawable.y / 48));
  const std::string line1 =
      fmt::format("{:.0f} fps  {:.2f} ms  (renderer {:.2f} ms)",
                  1000.0 / std::max(smoothedMs, 0.01), smoothedMs, stats.cpuMs);
  const std::string line2 =
      fmt::format("{} draws  {} triangles  {} visible  {} lights", stats.drawCalls, stats.triangles,
                  stats.visibleRenderers, stats.lights);
  const float w = std::max(font.lineWidth(line1, px), font.lineWidth(line2, px)) + px;
  statsList.rect({px * 0.5f, px * 0.5f, w, font.lineHeight(px) * 2 + px * 0.5f},
                 Color::rgba(0, 0, 0, 0.6f));
  statsList.text(font, px, {px, px * 0.75f}, line1, Color::rgba(0.85f, 1, 0.8f));
  statsList.text(font, px, {px, px * 0.75f + font.lineHeight(px)}, line2,
                 Color::rgba(0.85f, 1, 0.8f));
  // The text was formatted before this call, so the panel's own draws are not in the numbers it
  // shows.
  drawList(statsList);
}

void GlRenderer::Impl::writeScreenshot() {
  const int w = static_cast<int>(drawable.x), h = static_cast<int>(drawable.y);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  state.framebuffer(0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows go bottom up; PNG rows top down. Opaque: the window has no alpha.
  std::vector<uint8_t> rows(px.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(&px[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4,
                &rows[static_cast<size_t>(y) * w * 4]);
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  if (stbi_write_png(screenshot.c_str(), w, h, 4, rows.data(), w * 4))
    logf("Screenshot written: {} ({}x{})", screenshot, w, h);
  else
    warnf("Screenshot {} could not be written (is the folder writable?)", screenshot);
  // Cleared after a failure too, so a request is tried once and not again every frame.
  screenshot.clear();
}

}  // namespace engine::render
