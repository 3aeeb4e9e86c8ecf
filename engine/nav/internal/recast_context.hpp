// Recast's build context, routed into our log: progress lines go to debug,
// warnings and errors to the log with the name of the bake in front. The last
// error is kept for the bake's result message.
#pragma once

#include <Recast.h>

#include <string>

namespace engine::nav {

class RecastContext : public rcContext {
 public:
  explicit RecastContext(std::string name) : rcContext(true), mName(std::move(name)) {}
  const std::string& lastError() const { return mLastError; }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override;

 private:
  std::string mName;
  std::string mLastError;
};

}  // namespace engine::nav
