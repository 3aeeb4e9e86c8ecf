/*
 * Registers the two fields that graphics share, color and raycastTarget.
 */
#include "engine/ui/graphic.hpp"

namespace engine::ui {

void Graphic::bind(ClassBuilder<Graphic>& b) {
  b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}
GH_REGISTER_COMPONENT(Graphic);

}  // namespace engine::ui
