// FreedMemory: the program gives back to the system what loading a scene
// freed. Reading a scene, building its batches, colliders and navigation,
// painting and uploading its textures all use working sets that are freed
// before play; the C library keeps freed heap pages resident for the next
// allocation, which steady play never makes. So the heap's free pages are
// handed back after the first scene's first frame, and for a swapped-in
// scene once the modules before this one (the renderer's off-screen draw)
// have readied it, behind the loading panel; steady frames never pay.
//
// Big blocks (a texture's pixels, a sound's samples read back, a sort's
// scratch) are mapped on their own from the start (a fixed threshold):
// freed, they go back at once instead of raising the threshold and
// staying in the heap. Every thread allocates from the one heap (the
// loader's thread reads the scene while the main thread draws), so what
// loading frees is there for the main thread and is handed back with it.
// Made first in the program, before any thread allocates.
//
//   rt.addModule(std::make_shared<FreedMemory>());   // the program's runtime
//
// Threading: main thread (runtime module).
#pragma once

#include "engine/runtime/runtime.hpp"

namespace engine {

class FreedMemory : public RuntimeModule {
 public:
  FreedMemory();
  // Last: after every other module's end of frame and readying of a scene.
  int order() const override { return 10000; }
  void endFrame(Runtime& rt) override;
  void sceneSwapped(Runtime&) override { handBack(); }
  int handedBack() const { return mHandedBack; }

 private:
  void handBack();
  bool mFirstFrameDone = false;  // the first scene is in before the first frame
  int mHandedBack = 0;
};

}  // namespace engine
