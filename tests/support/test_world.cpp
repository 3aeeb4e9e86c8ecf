/*
 * Steps a test's runtime by frames or seconds, and provides temporary folders and the project's
 * root path.
 */
#include "tests/support/test_world.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

TestRuntime::TestRuntime() = default;

void TestRuntime::step(int frames, double dt) {
  for (int i = 0; i < frames; ++i) rt.frame(dt);
}

void TestRuntime::stepSeconds(double seconds) {
  step(static_cast<int>(std::lround(seconds / kDelta)));
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "grinhouse-test-XXXXXX").string();
  // mkdtemp() writes the unique name over the X's in place, so it needs the string's own writable
  // buffer.
  char* made = mkdtemp(tmpl.data());
  mPath = made ? made : tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports failure without throwing for it, as a destructor must not let an
  // exception out.
  std::filesystem::remove_all(mPath, ec);
}

std::string projectRoot() {
  if (const char* r = std::getenv("GRINHOUSE_ROOT")) return r;
  return std::filesystem::current_path().string();
}

}  // namespace testsupport
