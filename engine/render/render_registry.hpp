// RenderRegistry: the enabled renderers, lights, cameras and render settings
// of one runtime, kept by the components themselves (onEnable/onDisable), so
// the renderer never walks the scene tree. One per Context, in its services;
// made on first use. Renderer-side: game code has no need of it.
// Threading: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
struct Context;
}

namespace engine::render {

class Renderer;
class Light;
class Camera;
class RenderSettings;
class VisArea;
class VisPortal;

class RenderRegistry {
 public:
  static RenderRegistry& of(Context& ctx);

  template <class T>
  void add(std::vector<T*>& list, T& item) {
    if (item.registryIndex >= 0) return;
    item.registryIndex = static_cast<int>(list.size());
    list.push_back(&item);
  }
  template <class T>
  void remove(std::vector<T*>& list, T& item) {
    const int i = item.registryIndex;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != &item)
      return;
    list[static_cast<size_t>(i)] = list.back();
    list[static_cast<size_t>(i)]->registryIndex = i;
    list.pop_back();
    item.registryIndex = -1;
  }

  std::vector<Renderer*> renderers;
  std::vector<Light*> lights;
  std::vector<Camera*> cameras;
  std::vector<RenderSettings*> settings;
  std::vector<VisArea*> areas;
  std::vector<VisPortal*> portals;
  void addArea(VisArea& a);
  void removeArea(VisArea& a);
  void addPortal(VisPortal& p);
  void removePortal(VisPortal& p);
  // Frames drawn so far (the visibility stamp); 0 before the first.
  uint64_t frame = 0;
  // Bumped when a renderer joins or leaves (static batches follow).
  uint64_t membership = 0;
  // Bumped when an area or a portal joins or leaves (the area graph follows).
  uint64_t areaLayout = 0;
  // Culling by areas and portals; off, every view is culled by its frustum
  // alone (tests compare the two; the pictures must not differ).
  bool areaCulling = true;
  // Leaving out, in the GL picture, opaque surfaces the fog hides entirely
  // against a background of the fog's own colour (tests compare the two).
  bool fogCulling = true;
};

}  // namespace engine::render
