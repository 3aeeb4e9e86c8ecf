// The recording file: what a replay feeds back must be bit for bit what was
// recorded (a delta or a finger position off by one ulp is another run), and
// a damaged file is refused with its line, never half read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/app/recording.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using ui::InputEvent;

namespace {

// Compares field by field with exact equality and no tolerance. NaN never equals itself, so two
// NaNs are accepted as a match for the positions and the value; `delta` gets no such allowance. A
// field added to InputEvent must be added here too, or its loss in the file would go unnoticed.
bool sameEvent(const InputEvent& a, const InputEvent& b) {
  auto same = [](float x, float y) { return (std::isnan(x) && std::isnan(y)) || x == y; };
  return a.type == b.type && a.id == b.id && same(a.position.x, b.position.x) &&
         same(a.position.y, b.position.y) && a.delta == b.delta && same(a.value, b.value) &&
         a.down == b.down && a.repeat == b.repeat && a.key == b.key && a.button == b.button &&
         a.axis == b.axis && a.gamepadButton == b.gamepadButton;
}

// Writes in the file's order: header, frames, checks, end line. Each frame is given the fixed
// delta so that an equal one can be left out. The writer is destroyed before the caller gets the
// path, so the call can sit directly inside readRecording().
std::string write(const std::string& path, const Recording& r) {
  RecordingWriter w(path, r.header);
  for (const Recording::Frame& f : r.frames) w.frame(f, r.header.fixedDelta);
  for (const Recording::Check& c : r.checks) w.check(c);
  w.end(r.endFrame, r.endHash);
  return path;
}

}  // namespace

TEST(Recording, ReadsBackExactlyWhatWasWritten) {
  testsupport::TempDir dir;
  Recording r;
  // The largest unsigned 64-bit value. Passing it through a double on the way would round it up to
  // 2^64.
  r.header.seed = 18446744073709551615ull;
  r.header.fixedDelta = 1.0 / 60;
  r.header.objective = 5;
  r.header.pose = "2.6,0,-6.9,-38";
  r.header.dpi = 141.2f;
  // The smallest 32-bit int, spelled as a subtraction because 2147483648 does not fit an int
  // before the minus sign is applied.
  r.header.store = {{"LevelNo", 4}, {"gems", -2147483647 - 1}};
  r.header.localTimeMs = 1766710000123;
  Recording::Frame f1;
  f1.index = 1;
  f1.delta = 0.016666666666666666;  // the fixed one: not written, read back as none
  // The values are chosen to show lost digits: 719.99994 is the float just below 720. NaN needs
  // care of its own, since JSON has no number for it.
  f1.events = {InputEvent::fingerDown(9001, {0.1f, 719.99994f}),
               InputEvent::fingerUp(9001, {NAN, NAN}),
               InputEvent::mouseMove({3, 4}, {1e-7f, -0.3333333f}),
               InputEvent::mouseButton(ui::MouseButton::Right, true, {5, 6}),
               InputEvent::keyEvent(ui::Key::Escape, true, true),
               InputEvent::gamepadAxisEvent(ui::GamepadAxis::RightY, -0.70710677f),
               InputEvent::gamepadButtonEvent(ui::GamepadButton::Start, false),
               InputEvent::focus(false),
               InputEvent::resize(640, 360)};
  Recording::Frame f2;
  // The index jumps from 1 to 7: recorded frames must rise but need not be consecutive.
  f2.index = 7;
  f2.delta = 0.0171234567890123;
  f2.focus = true;
  f2.reachability = 2;
  r.frames = {f1, f2};
  // One check has a hash and no scene, the other a scene and no hash, so each part is read back
  // with the other empty.
  r.checks = {{60, "", "00ff00ff00ff00ff"}, {61, "game", ""}};
  r.endFrame = 90;
  r.endHash = "0123456789abcdef";

  std::string error;
  auto back = readRecording(write(dir.path() + "/a.rec", r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->header.seed, r.header.seed);
  EXPECT_EQ(back->header.fixedDelta, r.header.fixedDelta);
  EXPECT_EQ(back->header.dpi, r.header.dpi);
  EXPECT_EQ(back->header.store, r.header.store);
  EXPECT_EQ(back->header.localTimeMs, r.header.localTimeMs);
  EXPECT_EQ(back->header.pose, r.header.pose);
  ASSERT_EQ(back->frames.size(), 2u);
  EXPECT_FALSE(back->frames[0].delta) << "the fixed delta is the default";
  ASSERT_EQ(back->frames[0].events.size(), f1.events.size());
  for (size_t i = 0; i < f1.events.size(); ++i)
    EXPECT_TRUE(sameEvent(back->frames[0].events[i], f1.events[i])) << "event " << i;
  EXPECT_EQ(back->frames[1].delta, f2.delta);
  EXPECT_EQ(back->frames[1].focus, true);
  EXPECT_EQ(back->frames[1].reachability, 2);
  ASSERT_EQ(back->checks.size(), 2u);
  EXPECT_EQ(back->checks[1].scene, "game");
  EXPECT_EQ(back->endFrame, 90u);
  EXPECT_EQ(back->endHash, r.endHash);
}

TEST(Recording, RefusesDamagedFilesNamingTheLine) {
  testsupport::TempDir dir;
  Recording r;
  r.endFrame = 1;
  const std::string good = write(dir.path() + "/good.rec", r);
  // The valid file is written only for its first line. Most cases put that header before their
  // damaged text, so they fail on the damage itself; the last one swaps the header out.
  std::ifstream in(good);
  std::string header;
  std::getline(in, header);
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"not_json", header + "\n{\"f\": 1, \"e\": [[\"fd\", 1, 2\n", ":2: not a recording line"},
      {"key_out_of_range", header + "\n{\"f\":1,\"e\":[[\"k\",250,true,false]]}\n{\"end\":1}\n",
       ":2: not a recording line: value out of range"},
      {"unknown_event", header + "\n{\"f\":1,\"e\":[[\"zz\"]]}\n{\"end\":1}\n",
       "unknown input event"},
      {"frames_backwards",
       header + "\n{\"f\":5,\"focus\":true}\n{\"f\":4,\"focus\":false}\n{\"end\":9}\n",
       "frames out of order"},
      {"no_end", header + "\n{\"f\":1,\"focus\":true}\n", "no end line"},
      {"not_a_recording", "{\"format\": 1, \"objects\": []}\n{\"end\":1}\n",
       ":1: not a recording line"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path() + "/" + c.name + ".rec";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is read.
    std::ofstream(path) << c.text;
    std::string error;
    EXPECT_FALSE(readRecording(path, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}
