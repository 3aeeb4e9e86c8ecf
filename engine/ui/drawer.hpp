// UiDrawer: the UI's side of the renderer's 2D draw list for one frame. The
// UI lays out in screen pixels with y up; the draw list works with y down:
// the drawer converts, and keeps the clip of the node being drawn.
//
// Threading: main thread only (frame step 6).
#pragma once

#include <optional>

#include "engine/render/draw2d.hpp"
#include "engine/ui/element.hpp"

namespace engine::ui {

class UiDrawer {
 public:
  UiDrawer(render::DrawList2D& list, Vec2 screenSize) : mList(list), mHeight(screenSize.y) {}
  ~UiDrawer() { setClip(std::nullopt); }
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  render::DrawList2D& list() { return mList; }
  render::Rect toList(const Rect& r) const {
    return {r.min.x, mHeight - r.max.y, r.width(), r.height()};
  }
  Vec2 toList(Vec2 p) const { return {p.x, mHeight - p.y}; }

  // Pixels per canvas unit of the canvas being drawn.
  float scale() const { return mScale; }
  void setScale(float s) { mScale = s; }
  // Everything drawn next is cut to `clip` (none: the whole screen).
  void setClip(std::optional<Rect> clip);

 private:
  render::DrawList2D& mList;
  float mHeight;
  float mScale = 1;
  std::optional<Rect> mClip;
};

inline void UiDrawer::setClip(std::optional<Rect> clip) {
  if (clip == mClip) return;
  if (mClip) mList.popClip();
  mClip = clip;
  if (mClip) mList.pushClip(toList(*mClip));
}

}  // namespace engine::ui
