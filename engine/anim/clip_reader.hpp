// Internal to engine/anim: the clip reader, shared by clip files and the
// clips a controller writes inline in its states. Both walk their file with
// the one data-file reader (engine/core/data_file.hpp), so every refusal names
// the file, the path in it and what was expected.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/data_file.hpp"

namespace engine::anim {
class AnimClip;
struct AnimEvent;
}  // namespace engine::anim

namespace engine::anim::detail {

// Reads a clip object (a clip file's document, or a clip inline in a
// controller); a refusal ends the reader's part. The caller sets the path.
std::shared_ptr<AnimClip> readClip(data::Reader& r, const data::Node& root);
// Reads a list of events, sorted by their normalised time.
std::vector<AnimEvent> readEvents(data::Reader& r, const data::Node& list);

}  // namespace engine::anim::detail
