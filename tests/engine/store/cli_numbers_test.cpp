// The program's number switches take what a person means and nothing else.
#include <gtest/gtest.h>

#include "tests/engine/store/run_program.hpp"
#include "tests/support/test_world.hpp"

using testprogram::grinhouse;
using testprogram::ProgramRun;

// Runs the real program once for each row and compares exit codes: 0 when the number is accepted,
// 2 when it is refused. Leading zeros do not mean octal. The two long seeds sit on either side of
// the largest unsigned 64-bit value, so an overflow must be refused and not wrap round.
TEST(CommandLine, NumberSwitchesTakeWholeDecimalFiniteNumbersInRangeOnly) {
  testsupport::TempDir dir;
  struct Case {
    // Holds the switch and then its value; the loop reads both by index, so a row needs at least
    // two entries.
    std::vector<std::string> args;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{"--frames", "2"}, 0},
      {{"--frames", "010"}, 0},
      {{"--frames", "0x10"}, 2},
      {{"--frames", "-1"}, 2},
      {{"--frames", ""}, 2},
      {{"--frames", "3 "}, 2},
      {{"--fixed-delta", "0.02"}, 0},
      {{"--fixed-delta", "nan"}, 2},
      {{"--fixed-delta", "inf"}, 2},
      {{"--fixed-delta", "1"}, 2},
      {{"--time-scale", "nan"}, 2},
      {{"--time-scale", "-0.5"}, 2},
      {{"--time-scale", "2.5"}, 0},
      {{"--seed", "18446744073709551615"}, 0},
      {{"--seed", "18446744073709551616"}, 2},
      {{"--seed", "-1"}, 2},
      {{"--objective", "011"}, 2},  // eleven, and objectives go to 10 (as shown)
      {{"--objective", "010"}, 0},  // ten, not octal eight
      {{"--objective", "0"}, 2},
      {{"--objective", "08"}, 0},
      {{"--objective", "0x1"}, 2},
      {{"--light", "5"}, 2},
      {{"--width", "1e3"}, 2},
      {{"--pose", "1,2,3,nan"}, 2},
      {{"--pose", "1,2,3,90,0"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--quiet", "--data-dir", dir.path()};
    // Cases for other switches get a limit of two frames, while a --frames case supplies the
    // switch itself and must not have it twice.
    if (c.args[0] != "--frames") args.insert(args.end(), {"--frames", "2"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun r = grinhouse(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " \"" << c.args[1] << "\": " << r.err;
  }
}
