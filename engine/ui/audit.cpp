/*
 * Checks a laid-out canvas against size and spacing rules and returns a line of text per problem.
 * One pass over the nodes tests text sizes and collects the touch targets, which are then tested
 * singly for size and in pairs for spacing. Rules in dp and mm become canvas units through the
 * reference density, and screen rects are divided by the layout's scale, so both sides share one
 * unit.
 */
#include "engine/ui/audit.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {

namespace {
bool inside(const Rect& inner, const Rect& outer) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
         inner.max.y <= outer.max.y;
}
}  // namespace

std::vector<std::string> auditCanvas(const CanvasLayout& layout, const AuditRules& rules) {
  std::vector<std::string> out;
  if (!layout.canvas) return out;
  const Canvas& canvas = *layout.canvas;
  // Measured in canvas units: the layout's pixels over the canvas scale.
  const float minTarget = std::max(canvas.mm(rules.minTargetMm), canvas.dp(rules.minTargetDp));
  const float spacing = canvas.dp(rules.minSpacingDp);
  const float minText = canvas.dp(rules.minTextDp);
  // A scale of zero or less leaves the rects in pixels instead of dividing by zero.
  const float k = layout.scale > 0 ? 1 / layout.scale : 1;
  auto units = [k](const Rect& r) { return Rect{r.min * k, r.max * k}; };

  std::vector<const UiNode*> targets;
  for (const UiNode& n : layout.nodes) {
    // Only a node whose handlerNode is its own index counts, so a node that refers to another
    // node's handler adds no second target.
    if (n.handler && n.handlerNode >= 0 && &layout.nodes[static_cast<size_t>(n.handlerNode)] == &n)
      targets.push_back(&n);
    for (uint32_t i = 0; i < n.graphicCount; ++i) {
      auto* text = dynamic_cast<const Text*>(layout.graphics[n.firstGraphic + i]);
      if (!text || text->text.empty()) continue;
      float size = text->bestFit ? std::min(text->minSize, text->maxSize) : text->fontSize;
      // The small slack keeps float rounding from failing a size that exactly meets the rule.
      if (size < minText - 1e-3f)
        out.push_back(fmt::format("{}: text {:.0f} units is under the {:.0f} units of {} dp",
                                  n.object->path(), size, minText, rules.minTextDp));
    }
  }
  for (const UiNode* t : targets) {
    Rect r = units(t->screenRect);
    // At 400 dpi the default rules give 141.7 units for 9 mm and 120 for 48 dp; the larger one
    // counts.
    if (std::min(r.width(), r.height()) < minTarget - 1e-3f)
      out.push_back(fmt::format(
          "{}: {:.0f} x {:.0f} units is under the {:.0f} units of {} mm / {} dp", t->object->path(),
          r.width(), r.height(), minTarget, rules.minTargetMm, rules.minTargetDp));
  }
  for (size_t i = 0; i < targets.size(); ++i)
    for (size_t j = i + 1; j < targets.size(); ++j) {
      Rect a = units(targets[i]->screenRect), b = units(targets[j]->screenRect);
      if (inside(a, b) || inside(b, a)) continue;
      float gap = a.distanceTo(b);
      // Rects that only touch have an empty intersection and a gap of 0, so they are reported as 0
      // units apart.
      bool overlap = !a.intersect(b).empty();
      if (overlap || gap < spacing - 1e-3f)
        out.push_back(
            fmt::format("{} and {}: {} (at least {:.0f} units of {} dp apart)",
                        targets[i]->object->path(), targets[j]->object->path(),
                        overlap ? std::string("overlap") : fmt::format("{:.0f} units apart", gap),
                        spacing, rules.minSpacingDp));
    }
  return out;
}

}  // namespace engine::ui
