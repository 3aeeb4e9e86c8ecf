/*
 * Keeps GL objects in step with the CPU data they mirror and frees them while the context is
 * current. bindTexture and mesh upload on demand: each compares a stored version with the source's
 * and sends the data only when they differ. beginFrame deletes the names that dead textures left
 * in the shared queue and, now and then, the buffers of dead meshes. Streams are made once and
 * then refilled through fill. The attribute numbers in the layouts here must agree with the
 * locations in the shader sources.
 */
#include "engine/render/gl_resources.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/render/mip_chain.hpp"

namespace engine::render::gl {

GpuVertex toGpu(const Vertex& v) {
  const Rgba8 c = toRgba8(v.color);
  return {{v.position.x, v.position.y, v.position.z},
          {v.normal.x, v.normal.y, v.normal.z},
          {v.uv.x, v.uv.y},
          {c.r, c.g, c.b, c.a}};
}

GpuVertex gpuVertex(const Vec3& p, const Vec2& uv, const Color& color, const Vec3& n) {
  const Rgba8 c = toRgba8(color);
  return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
}

namespace {

// Hangs in a Texture's gpu slot and owns one GL name. Its destructor makes no GL call, because the
// texture may die on a thread without the context; it leaves the name in the queue for beginFrame
// to delete.
struct GpuTexture final : GpuResource {
  GLuint name = 0;
  int width = 0, height = 0, levels = 0;  // its storage, once made
  TextureFormat format = TextureFormat::Rgba8;
  // Shared, so the queue outlives Resources if a texture does. bindTexture also compares this
  // pointer to tell whether the name belongs to the present context.
  std::shared_ptr<DeleteQueue> queue;
  ~GpuTexture() override {
    if (!name) return;
    std::lock_guard lock(queue->mutex);
    queue->textures.push_back(name);
  }
};

// One vertex attribute of the bound buffer, `offset` bytes into each vertex
// (GL takes the offset as a pointer).
void attribute(GLuint index, GLint count, GLenum type, GLboolean normalised, GLsizei stride,
               size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, count, type, normalised, stride, reinterpret_cast<void*>(offset));
}

// Writes into the bound VAO and ties each attribute to the buffer bound to GL_ARRAY_BUFFER at this
// moment, so both must be bound first. The byte offsets come to 0, 12, 24 and 32; the colour is
// normalised, so a stored 255 reaches the shader as 1.0.
void sceneLayout() {
  const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
  attribute(0, 3, GL_FLOAT, GL_FALSE, stride, offsetof(GpuVertex, pos));
  attribute(1, 3, GL_FLOAT, GL_FALSE, stride, offsetof(GpuVertex, normal));
  attribute(2, 2, GL_FLOAT, GL_FALSE, stride, offsetof(GpuVertex, uv));
  attribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(GpuVertex, color));
}

}  // namespace

Resources::Resources(StateCache& state) : mState(state), mQueue(std::make_shared<DeleteQueue>()) {}
Resources::~Resources() = default;

void Resources::beginFrame(uint64_t frame) {
  mFrame = frame;
  {
    std::lock_guard lock(mQueue->mutex);
    if (!mQueue->textures.empty()) {
      glDeleteTextures(static_cast<GLsizei>(mQueue->textures.size()), mQueue->textures.data());
      mQueue->textures.clear();
      mState.forget();  // a freed name may come back for another texture
    }
  }
  // Meshes whose owner is gone, looked at now and then.
  if (frame % 120 != 0) return;
  // Reached on frames 0, 120, 240 and so on. Dead buffers can wait that long, since mesh checks
  // the owner and refills them if another mesh has taken the address. erase returns the next
  // entry, so the iterator is advanced by hand only for those kept.
  for (auto it = mMeshes.begin(); it != mMeshes.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = mMeshes.erase(it);
      mState.forget();
    } else {
      ++it;
    }
  }
}

// Frees the mesh, zero-light and stream buffers and zeroes their records. A later mesh call
// uploads from scratch, but the three streams must be made again before they are filled.
void Resources::releaseAll() {
  for (auto& [m, g] : mMeshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  mMeshes.clear();
  if (mUnbaked) glDeleteBuffers(1, &mUnbaked);
  mUnbaked = 0;
  mUnbakedVertices = 0;
  for (Stream* s : {&scene, &overlay, &lines}) {
    if (s->vao) glDeleteVertexArrays(1, &s->vao);
    if (s->vbo) glDeleteBuffers(1, &s->vbo);
    if (s->ibo) glDeleteBuffers(1, &s->ibo);
    *s = {};
  }
  std::lock_guard lock(mQueue->mutex);
  if (!mQueue->textures.empty())
    glDeleteTextures(static_cast<GLsizei>(mQueue->textures.size()), mQueue->textures.data());
  mQueue->textures.clear();
  // Textures still alive keep names of a context that is going: forget them.
  mQueue = std::make_shared<DeleteQueue>();
  mState.forget();
}

void Resources::bindTexture(const Texture& t, int unit) {
  auto* g = dynamic_cast<GpuTexture*>(t.gpu.get());
  if (!g || g->queue != mQueue) {
    // New, or made for a context that is gone.
    if (g) g->name = 0;
    auto made = std::make_unique<GpuTexture>();
    made->queue = mQueue;
    glGenTextures(1, &made->name);
    g = made.get();
    // Assigning drops the old GpuTexture. Its name was zeroed above, so its destructor queues
    // nothing from the lost context.
    t.gpu = std::move(made);
    t.gpuVersion = ~0u;
  }
  if (t.gpuVersion == t.version()) {
    mState.texture(unit, g->name);
    return;
  }
  t.gpuVersion = t.version();
  mState.textureToFill(unit, g->name);
  // Rows are packed tightly. With GL's default of 4, an Alpha8 row 5 texels wide would be read as
  // 8 bytes and each later row would start too far on.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool nearest = t.filter == TextureFilter::Nearest;
  const bool alpha = t.format() == TextureFormat::Alpha8;
  const bool mips = hasMipmaps(t);
  const int levels = mips ? mipLevelCount(t.width(), t.height()) : 1;
  const bool sized = t.width() > 0 && t.height() > 0;
  // Storage is remade only when size, level count or format changes; otherwise new pixels
  // overwrite the old store. A texture with a zero side gets neither storage nor pixels.
  if (sized && (g->width != t.width() || g->height != t.height() || g->levels != levels ||
                g->format != t.format())) {
    if (g->levels) {  // storage is fixed once made: a new name for the new size
      glDeleteTextures(1, &g->name);
      glGenTextures(1, &g->name);
      mState.forget();  // the old name may be cached on other units
      mState.textureToFill(unit, g->name);
    }
    // The whole chain at once: the driver need not move level 0 into a
    // bigger store when the mipmaps come.
    glTexStorage2D(GL_TEXTURE_2D, levels, alpha ? GL_R8 : GL_RGBA8, t.width(), t.height());
    if (alpha) {  // sampled as white with the stored byte as its alpha
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    g->width = t.width(), g->height = t.height(), g->levels = levels, g->format = t.format();
  }
  if (const auto& px = t.pixelsForUpload(); sized && !px.empty()) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), alpha ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, px.data());
    // The smaller levels made here: glGenerateMipmap costs a software GL a
    // shader compile in the first frame (mip_chain.hpp).
    int level = 0;
    // Level 0 is already written, so the first link goes to level 1. Alpha8 never reaches this
    // loop, as hasMipmaps refuses it, so GL_RGBA holds for the data.
    if (mips)
      for (const MipLevel& m : mipChain(t.width(), t.height(), px))
        glTexSubImage2D(GL_TEXTURE_2D, ++level, 0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        m.rgba.data());
  }
  t.uploaded();
  // Filter and wrap are sent only on this path, so a change to either reaches GL together with a
  // new version.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mips ? (nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR)
                       : (nearest ? GL_NEAREST : GL_LINEAR));
  const GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Map entries do not move when others are added, so the returned pointer holds until beginFrame or
// releaseAll erases the entry.
const Resources::GpuMesh* Resources::mesh(const std::shared_ptr<const Mesh>& m) {
  if (!m || m->indices.empty() || m->vertices.empty()) return nullptr;
  GpuMesh& g = mMeshes[m.get()];
  // The same address may now hold another mesh: the weak owner tells.
  if (g.vao && g.owner.lock() != m) g.version = ~0u;
  g.owner = m;
  g.lastUsed = mFrame;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    mState.vertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    // Before unbakedLayout, which binds mUnbaked to GL_ARRAY_BUFFER: the other way round,
    // attributes 0 to 3 would read from the zeros.
    sceneLayout();
    unbakedLayout();
  }
  if (g.version != m->version) {
    g.version = m->version;
    ensureUnbaked(m->vertices.size());
    std::vector<GpuVertex> verts;
    verts.reserve(m->vertices.size());
    for (const Vertex& v : m->vertices) verts.push_back(toGpu(v));
    // The index buffer binding belongs to the VAO, so this one must be bound for the second upload
    // to land in its ibo. The vertex buffer is bound again because ensureUnbaked may have bound
    // mUnbaked.
    mState.vertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GpuVertex)),
                 verts.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * 4),
                 m->indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(m->indices.size());
  }
  return &g;
}

void Resources::unbakedLayout() {
  // As a batch's: the driver then has one vertex layout for both, not two
  // variants of every program to build.
  if (!mUnbaked) glGenBuffers(1, &mUnbaked);
  glBindBuffer(GL_ARRAY_BUFFER, mUnbaked);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
}

// At least doubles, so slightly larger meshes do not each cause an upload: with room for 1000, a
// mesh of 1200 gives max(1200, 2000) = 2000 zeros. The buffer keeps its name, so VAOs that already
// point at it stay valid.
void Resources::ensureUnbaked(size_t vertices) {
  if (vertices <= mUnbakedVertices) return;
  mUnbakedVertices = std::max(vertices, mUnbakedVertices * 2);
  const std::vector<Vec3> zeros(mUnbakedVertices, Vec3(0));
  glBindBuffer(GL_ARRAY_BUFFER, mUnbaked);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size() * sizeof(Vec3)), zeros.data(),
               GL_STATIC_DRAW);
}

// Needed once per stream, before the first fill. The VAO records the attribute pointers and the
// index buffer, and is then unbound to keep later index buffer bindings out of it. Attribute 4
// stays off, so the shader takes the constant set by clearBakedLightAttribute.
void Resources::makeSceneStream(Stream& s) {
  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  sceneLayout();
  glBindVertexArray(0);
}

void Resources::makeOverlayStream(Stream& s) {
  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
  attribute(0, 2, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex2D, pos));
  attribute(2, 2, GL_FLOAT, GL_FALSE, stride, offsetof(Vertex2D, uv));
  attribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(Vertex2D, color));
  glBindVertexArray(0);
}

// The VAO goes first because it decides which index buffer is bound. Capacity at least doubles
// when it runs out: 1000 bytes asked to hold 1200 become 2000, and a later fill of 900 keeps the
// 2000.
void Resources::fill(Stream& s, const void* v, size_t vbytes, const void* i, size_t ibytes) {
  mState.vertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  // Orphan and refill: the driver never waits on last frame's draw.
  if (vbytes > s.vboBytes) s.vboBytes = std::max(vbytes, s.vboBytes * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vboBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), v);
  // Zero index bytes leave the index buffer as it was, for streams drawn with glDrawArrays such as
  // the debug lines.
  if (ibytes) {
    if (ibytes > s.iboBytes) s.iboBytes = std::max(ibytes, s.iboBytes * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.iboBytes), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), i);
  }
}

void BatchBuffers::create() {
  glGenVertexArrays(2, vao);
  glGenBuffers(2, vbo);
  glGenBuffers(2, ibo);
  glGenBuffers(1, &bakedVbo);
  for (int i = 0; i < 2; ++i) {
    glBindVertexArray(vao[i]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[i]);
    sceneLayout();
    // Only set 0 reads baked light. It has a buffer of its own, so the light can be replaced
    // without touching the other vertex data.
    if (i == 0) {
      glBindBuffer(GL_ARRAY_BUFFER, bakedVbo);
      glEnableVertexAttribArray(4);
      glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo[i]);
  }
  glBindVertexArray(0);
}

void BatchBuffers::release() {
  if (vao[0]) glDeleteVertexArrays(2, vao);
  if (vbo[0]) glDeleteBuffers(2, vbo);
  if (ibo[0]) glDeleteBuffers(2, ibo);
  if (bakedVbo) glDeleteBuffers(1, &bakedVbo);
  *this = {};
}

// Sets the constant that attribute 4 takes in a VAO whose array for it is off. This is context
// state, not VAO state, so one call serves all such draws until the value is changed.
void clearBakedLightAttribute() { glVertexAttrib3f(4, 0, 0, 0); }

// Remakes everything when the size changes, and leaves framebuffer 0 bound after doing so. On
// failure release zeroes fbo, so the next call tries again even at the same size.
bool Target::ensure(int w, int h) {
  if (fbo && w == width && h == height) return true;
  release();
  width = w;
  height = h;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    warnf("The {}x{} picture buffer is refused by the driver", w, h);
    release();
  }
  return ok;
}

void Target::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
  width = height = 0;
}

bool ShadowMap::ensure(int s) {
  if (fbo && s == size) return true;
  release();
  size = s;
  glGenTextures(1, &depth);
  glBindTexture(GL_TEXTURE_2D, depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling then returns the outcome of comparing the given depth with the stored one, 1 where it
  // is less or equal, as sampler2DShadow expects. Linear filtering can blend the outcomes of
  // neighbouring texels, which softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; older desktop
  // GL otherwise counts the framebuffer as incomplete.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    warnf("The {}x{} shadow map is refused by the driver: no shadows", s, s);
    release();
  }
  return ok;
}

void ShadowMap::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (depth) glDeleteTextures(1, &depth);
  fbo = depth = 0;
  size = 0;
}

}  // namespace engine::render::gl
