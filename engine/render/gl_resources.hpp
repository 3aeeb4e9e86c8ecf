// GPU copies of CPU resources: textures (in the Texture's gpu slot), meshes
// (cached by mesh, refreshed by version, dropped when the mesh goes), the
// per-frame stream buffers, and the low-resolution picture. GL names whose
// owner died are queued and freed at the next frame, with the context
// current. Internal to engine/render. Threading: main thread.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/render/gl_state.hpp"
#include "engine/render/texture.hpp"

namespace engine::render::gl {

// The vertex of every 3D draw: 36 bytes.
struct GpuVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};
GpuVertex toGpu(const Vertex& v);
GpuVertex gpuVertex(const Vec3& p, const Vec2& uv, const Color& c, const Vec3& n = kUp);

// Whether a texture is given its smaller levels (a level of one texel has
// none; nor have glyph pages).
inline bool hasMipmaps(const Texture& t) {
  return t.mipmaps && t.format() != TextureFormat::Alpha8 && t.width() > 1 && t.height() > 1;
}

// Names freed later (a texture may die on a loader thread, or after the context).
struct DeleteQueue {
  std::mutex mutex;
  std::vector<GLuint> textures;
};

class Resources {
 public:
  // Binds through `state`, which must outlive it.
  explicit Resources(StateCache& state);
  ~Resources();
  void releaseAll();  // with the context current
  void beginFrame(uint64_t frame);

  // Binds the texture on `unit`, uploading it first when new or touched.
  void bindTexture(const Texture& t, int unit);

  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint32_t version = ~0u;
    GLsizei indexCount = 0;
    uint64_t lastUsed = 0;
  };
  // The mesh's VAO, uploaded first when new or changed; null for an empty mesh.
  const GpuMesh* mesh(const std::shared_ptr<const Mesh>& mesh);
  size_t meshCount() const { return mMeshes.size(); }

  // A VAO over buffers refilled each use (lines, particles, the overlay).
  struct Stream {
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboBytes = 0, iboBytes = 0;
  };
  void makeSceneStream(Stream& s);    // GpuVertex layout
  void makeOverlayStream(Stream& s);  // Vertex2D layout
  void fill(Stream& s, const void* vertices, size_t vbytes, const void* indices, size_t ibytes);
  Stream scene, overlay, lines;

 private:
  // Meshes' attribute 4 (baked light, none): zeros for the most vertices any has.
  void unbakedLayout();
  void ensureUnbaked(size_t vertices);
  GLuint mUnbaked = 0;
  size_t mUnbakedVertices = 0;

  StateCache& mState;
  std::shared_ptr<DeleteQueue> mQueue;
  std::unordered_map<const Mesh*, GpuMesh> mMeshes;
  uint64_t mFrame = 0;
};

// A static batch's buffers, one set per pass (the camera's, the shadow
// map's): the vertices of the clusters that pass draws, copied together so
// the driver transforms no vertex it does not draw, their indices, and for
// the camera's pass the light baked into each vertex (attribute 4, three
// floats). Made and freed with the context current.
struct BatchBuffers {
  GLuint vao[2] = {0, 0}, vbo[2] = {0, 0}, ibo[2] = {0, 0}, bakedVbo = 0;
  void create();  // empty buffers
  void release();
};
// The light baked into vertices that have none: meshes outside the batches.
void clearBakedLightAttribute();

// An offscreen colour + depth target (the low-resolution picture).
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  bool ensure(int w, int h);  // false when the driver refuses it
  void release();
};

// The depth texture of the shadow-casting spot light.
struct ShadowMap {
  GLuint fbo = 0, depth = 0;
  int size = 0;
  bool ensure(int size);
  void release();
};

}  // namespace engine::render::gl
