// DrawList2D: the UI's drawing for one frame, in drawable pixels (origin top
// left, y down): coloured and textured quads with UV rectangles, 9-slice
// sprites, horizontal / vertical / radial fills, clip rectangles and text
// runs. Everything becomes vertices and index ranges here, on the CPU, so
// the UI can be laid out and tested headless; the renderer draws the list
// after the 3D pass, in the order it was filled (painter's order).
//
// Who fills it: the renderer owns one list per frame (RenderService::overlay());
// the UI fills it from its RuntimeModule::render() hook (order below the
// renderer's, kRenderModuleOrder) and the renderer clears it after drawing.
// Threading: main thread only.
//
//   auto& dl = rt.services().get<render::RenderService>()->overlay();
//   dl.pushClip({0, 0, 400, 300});
//   dl.sprite({10, 10, 200, 60}, *buttonSprite, Color::white());
//   dl.text(*Font::defaultFont(), 24, {20, 24}, "Objective # 1", Color::white());
//   dl.popClip();
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/font.hpp"
#include "engine/render/texture.hpp"

namespace engine::render {

// A screen rectangle in pixels: x, y of the top-left corner, width, height.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  Rect intersect(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Vertex2D {
  Vec2 pos;     // pixels
  Vec2 uv;      // texture coordinates, v down (row 0 of the texture at v = 0)
  Rgba8 color;  // multiplies the texel (straight alpha)
};

// A run of triangles with one texture and one clip rectangle.
struct DrawCmd2D {
  const Texture* texture = nullptr;  // kept alive by the list until clear()
  Rect clip;                         // scissor; the whole screen when none was pushed
  uint32_t firstIndex = 0, indexCount = 0;
};

enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

struct Fill {
  FillMethod method = FillMethod::Horizontal;
  float amount = 1;  // 0..1 of the image shown
  // Where the shown part starts. Horizontal: 0 left, 1 right. Vertical:
  // 0 bottom, 1 top. Radial360: the edge the sweep starts from, 0 bottom,
  // 1 right, 2 top, 3 left.
  int origin = 0;
  bool clockwise = true;  // Radial360 only
};

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

class DrawList2D {
 public:
  // The screen the list is drawn on (the renderer sets it each frame); the
  // clip rectangle when none is pushed.
  void setScreenSize(Vec2 size);
  Vec2 screenSize() const { return mScreen; }
  // Empties the list (the renderer does, after drawing).
  void clear();

  // Clipping: everything drawn until the matching popClip() is cut to `r`
  // (intersected with the clip already in force).
  void pushClip(const Rect& r);
  void popClip();
  Rect currentClip() const;

  // A solid rectangle.
  void rect(const Rect& r, const Color& color);
  // A rectangle of `texture` (uv: u0, v0, u1, v1) tinted by `tint`.
  void image(const Rect& r, const std::shared_ptr<Texture>& texture, Vec4 uv = {0, 0, 1, 1},
             const Color& tint = Color::white());
  // A sprite: 9-sliced when it has borders and `sliced` is set, else stretched.
  void sprite(const Rect& r, const Sprite& sprite, const Color& tint = Color::white(),
              bool sliced = true);
  // A sprite partly shown (progress bars, stamina rings, countdowns).
  void filledSprite(const Rect& r, const Sprite& sprite, const Color& tint, const Fill& fill);
  // 9-slice: corners keep `borderPx` (left, top, right, bottom) on screen,
  // edges stretch one way, the middle both; `uvBorder` is the same cut in uv.
  // `plainMiddle` (Sprite::plainMiddle): the middle is drawn from the white
  // texture where that gives the same pixels.
  void nineSlice(const Rect& r, const std::shared_ptr<Texture>& texture, Vec4 uv, Vec4 borderPx,
                 Vec4 uvBorder, const Color& tint, bool plainMiddle = false);
  // Any quad: corners clockwise from the top left, with their uvs (rotated images).
  void quad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const std::shared_ptr<Texture>& texture,
            const Color& tint);
  // A convex polygon as a fan around its first point (radial fills, joystick rings).
  void polygon(std::span<const Vec2> points, std::span<const Vec2> uvs,
               const std::shared_ptr<Texture>& texture, const Color& tint);

  // One line of text whose top (ascender line) starts at `topLeft`; returns
  // the pen advance in pixels ('\n' moves down a line and back to x).
  float text(Font& font, float px, Vec2 topLeft, std::string_view utf8, const Color& color);
  // Text laid out in a box: wrapped to its width when `wrap`, aligned both
  // ways, clipped to nothing (push a clip for that). Returns the lines' height.
  float textBox(Font& font, float px, const Rect& box, std::string_view utf8, const Color& color,
                TextAlign align = TextAlign::Left, TextVAlign valign = TextVAlign::Top,
                bool wrap = true);

  // What the renderer draws ---------------------------------------------------
  const std::vector<Vertex2D>& vertices() const { return mVertices; }
  const std::vector<uint32_t>& indices() const { return mIndices; }
  const std::vector<DrawCmd2D>& commands() const { return mCommands; }
  bool empty() const { return mCommands.empty(); }
  // The colour of the plain quad the list opens with when that quad covers
  // the whole screen (a fade or a tint), else alpha 0. A renderer may fold it
  // into the pass that fills the screen anyway and draw the list from
  // index 6: a software rasteriser pays for every blended pixel.
  Rgba8 openingTint() const;

 private:
  // Starts or continues the command for `texture` under the current clip.
  void use(const Texture* texture);
  void keep(const std::shared_ptr<Texture>& texture);
  void addQuad(Vec2 p0, Vec2 p1, Vec4 uv, Rgba8 color);  // axis aligned, p0 top-left

  Vec2 mScreen{0};
  std::vector<Rect> mClips;
  std::vector<Vertex2D> mVertices;
  std::vector<uint32_t> mIndices;
  std::vector<DrawCmd2D> mCommands;
  std::vector<std::shared_ptr<Texture>> mKeep;
  std::vector<TextLine> mLines;  // textBox()'s scratch
  bool mOpensPlain = false;      // the first quad is a plain sprite's
};

}  // namespace engine::render
