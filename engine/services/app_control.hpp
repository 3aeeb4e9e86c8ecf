// AppControl: the game's "quit the application" (the menu's exit button).
// The real one asks the runtime to end the loop after this frame; nothing
// stops at once, so the frame and its saves finish.
// Threading: main thread.
#pragma once

#include <vector>

namespace engine {
class Runtime;
}

namespace engine::services {

class AppControl {
 public:
  virtual ~AppControl() = default;
  virtual void quit(int exitCode = 0) = 0;
};

class RuntimeAppControl : public AppControl {
 public:
  explicit RuntimeAppControl(Runtime& rt) : mRuntime(rt) {}
  void quit(int exitCode = 0) override;

 private:
  Runtime& mRuntime;
};

// Tests: remembers each quit asked for; the run goes on.
class RecordingAppControl : public AppControl {
 public:
  void quit(int exitCode = 0) override { mQuits.push_back(exitCode); }
  const std::vector<int>& quits() const { return mQuits; }

 private:
  std::vector<int> mQuits;
};

}  // namespace engine::services
