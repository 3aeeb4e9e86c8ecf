// The areas and portals of a loaded scene checked as data (the scene check
// runs it on every scene of the build list): a portal that joins no two
// areas, an area with no portal or no box, an enabled renderer outside
// every area. Each problem is one line naming the object.
// Threading: main thread.
#pragma once

#include <string>
#include <vector>

namespace engine::render {

class RenderRegistry;

std::vector<std::string> checkAreas(const RenderRegistry& registry);

}  // namespace engine::render
