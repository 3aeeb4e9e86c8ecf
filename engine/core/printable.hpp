// Text from outside (a file, the command line, a key) made safe to show on
// one terminal or log line.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Control bytes (ESC, CR, NUL...) as \xNN, and a newline followed by an
// indent so that no echoed input can pass for a line of its own. Every log
// line goes through it.
std::string printable(std::string_view text);

}  // namespace engine
