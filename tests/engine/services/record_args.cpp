// Stands in for xdg-open in the URL opener's tests: writes what it was
// started with — its parent, its own program file, every argument — to the
// file $GRINHOUSE_RECORD_FILE, one line each.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* file = std::getenv("GRINHOUSE_RECORD_FILE");
  if (!file) return 2;
  std::FILE* f = std::fopen(file, "w");
  if (!f) return 2;
  char exe[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) exe[n] = 0;
  std::fprintf(f, "ppid=%d\nexe=%s\nargc=%d\n", static_cast<int>(getppid()), exe, argc);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
  std::fclose(f);
  return 0;
}
