// Vertex lighting on the CPU. The lamps of a level neither move nor change
// most of the time, and neither does the level: their light on the static
// batches is worked out once per vertex here (the very sum the scene shader
// would make) and handed to the shader as a vertex attribute, so per frame
// the shader adds only the lights that move or keep changing. On a software
// rasteriser that is most of the vertex work of a frame.
//
//  - VertexLight: a light as the shader takes it (the packing of its uniforms).
//  - vertexLight(): the shader's lightAt(), in C++; the two must stay alike.
//  - LightHistory: which lights may be baked: a light that moved, or that
//    changed (colour, intensity, range, switched off and on) twice within
//    kRestlessFrames, is lit per frame from then on.
//
// The renderer owns one LightHistory; no GL here. Threading: main thread.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/mesh.hpp"

namespace engine::render {

class Light;

struct VertexLight {
  Vec4 pos{0};    // xyz position, w kind: 0 point, 1 spot, 2 directional
  Vec4 color{0};  // rgb colour x intensity, w range
  Vec4 dir{0};    // xyz direction the light points, w cos(half cone)
  friend bool operator==(const VertexLight&, const VertexLight&) = default;
};

// The light as drawn this frame (position and axis from its transform).
VertexLight packLight(const Light& light);
// What the light adds at a vertex at `p` with unit normal `n`.
Vec3 vertexLight(const VertexLight& l, const Vec3& p, const Vec3& n);
// How much of the light reaches the box at its nearest point (0: none; a
// directional light reaches everything); for choosing the strongest.
float lightReach(const VertexLight& l, const Bounds& b);
// The sum of `lights` at every vertex of `mesh` (`out` gets one per vertex).
void bakeVertexLights(const Mesh& mesh, const std::vector<VertexLight>& lights,
                      std::vector<Vec3>& out);

class LightHistory {
 public:
  // Two changes this close (in updates, one per drawn frame) make a light
  // restless; a light missing this long is forgotten.
  static constexpr uint64_t kRestlessFrames = 120;

  // Once per drawn frame with the enabled lights: new ones are noted,
  // changes counted, lights long gone forgotten.
  void update(const std::vector<Light*>& lights);
  // Never moved, not restless (a light first seen this frame may be baked).
  bool bakeable(const Light* light) const;
  size_t tracked() const { return mLights.size(); }

 private:
  struct Record {
    VertexLight seen;
    uint64_t changedAt = 0, seenAt = 0;
    bool changed = false, moved = false, restless = false;
  };
  std::unordered_map<const Light*, Record> mLights;
  uint64_t mUpdate = 0;
};

}  // namespace engine::render
