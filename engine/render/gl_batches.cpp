/*
 * Keeps the GPU copies of the static batches in step with the batcher, the lights and the view.
 * syncBatches() recreates them after a rebuild, bakeBatch() refreshes a batch's per-vertex light,
 * and showClusters() uploads just the clusters a pass shows. Each compares with what it did last
 * and returns early when nothing changed. For the view pass, baking comes before showing, since
 * showClusters() copies the baked light.
 */
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/light.hpp"

namespace engine::render {

using namespace gl;

void GlRenderer::Impl::syncBatches() {
  // gpuBatches runs parallel to batcher.batches(): the same index names the same batch, which the
  // other two methods rely on.
  if (gpuBatchesOf == batcher.rebuilds()) return;
  for (GpuBatch& b : gpuBatches) b.buffers.release();
  gpuBatches.clear();
  gpuBatches.resize(batcher.batches().size());
  for (size_t i = 0; i < gpuBatches.size(); ++i) {
    GpuBatch& g = gpuBatches[i];
    const Mesh& mesh = *batcher.batches()[i].mesh;
    g.buffers.create();
    g.baked.assign(mesh.vertices.size(), Vec3(0));
  }
  gpuBatchesOf = batcher.rebuilds();
  state.forget();  // the buffers were made with binds of their own
}

void GlRenderer::Impl::bakeBatch(size_t index, const Light* perPixel) {
  const StaticBatch& b = batcher.batches()[index];
  GpuBatch& g = gpuBatches[index];
  if (b.material->shader != ShaderKind::Lit) return;  // nothing lights it
  bakeLights.clear();
  bakeWho.clear();
  for (const FrameLight& l : lights)
    if (l.baked && l.light != perPixel && lightReach(l.v, b.bounds) > 0) {
      bakeWho.push_back(l.light);
      bakeLights.push_back(l.v);
    }
  // Both lists count: the first notices a light joining or leaving, the second a change in a
  // light's packed values.
  if (bakeWho == g.bakedWho && bakeLights == g.bakedWith) return;
  bakeVertexLights(*b.mesh, bakeLights, g.baked);
  g.bakedWho = bakeWho;
  g.bakedWith = bakeLights;
  g.shown[GpuBatch::kView].filled = false;  // its copy of the baked light is old
  ++stats.bakedBatches;
}

void GlRenderer::Impl::showClusters(size_t index, int pass, const std::vector<uint32_t>& ids) {
  GpuBatch& g = gpuBatches[index];
  GpuBatch::Shown& shown = g.shown[pass];
  if (shown.filled && shown.clusters == ids) return;
  const StaticBatch& b = batcher.batches()[index];
  clusterIdx.clear();
  clusterVerts.clear();
  clusterBaked.clear();
  for (uint32_t id : ids) {
    const BatchCluster& c = b.clusters[id];
    // Moves indices from the batch's vertices to the packed ones. The unsigned subtraction may
    // wrap, and the addition below wraps back: with 10 vertices packed and firstVertex 100, index
    // 105 becomes 15.
    const auto offset = static_cast<uint32_t>(clusterVerts.size()) - c.firstVertex;
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
      clusterIdx.push_back(b.mesh->indices[i] + offset);
    // Converted as shown: a second copy of every batch vertex is not kept.
    for (uint32_t v = c.firstVertex; v < c.firstVertex + c.vertexCount; ++v)
      clusterVerts.push_back(toGpu(b.mesh->vertices[v]));
    if (pass == GpuBatch::kView)
      clusterBaked.insert(clusterBaked.end(), g.baked.begin() + c.firstVertex,
                          g.baked.begin() + c.firstVertex + c.vertexCount);
  }
  // The element buffer binding belongs to the bound vertex array, so binding the ibo below must
  // not land in one that draws use.
  state.vertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, g.buffers.vbo[pass]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(clusterVerts.size() * sizeof(GpuVertex)),
               clusterVerts.data(), GL_DYNAMIC_DRAW);
  if (pass == GpuBatch::kView) {
    glBindBuffer(GL_ARRAY_BUFFER, g.buffers.bakedVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(clusterBaked.size() * sizeof(Vec3)),
                 clusterBaked.data(), GL_DYNAMIC_DRAW);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers.ibo[pass]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(clusterIdx.size() * 4),
               clusterIdx.data(), GL_DYNAMIC_DRAW);
  shown.clusters = ids;
  shown.count = static_cast<GLsizei>(clusterIdx.size());
  shown.filled = true;
}

}  // namespace engine::render
