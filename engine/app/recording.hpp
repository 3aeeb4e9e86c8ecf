// A recording of one play (--record FILE, --replay FILE): what the run was
// started with (seed, frame delta, the switches that shape it, the screen, the
// settings store as it stood, the device's answers) and, frame by frame, what
// came in from outside — input events, real frame deltas that were not the
// fixed one, focus and network changes — plus, to check a replay against,
// which scene became active when and the world's state hash every second.
//
// The file is JSON lines: one header object, then one object per frame that
// has something to say, in frame order, and a last {"end": ...}. Numbers are
// written so that they read back bit for bit (a replay feeds the very same
// deltas and positions); a non-finite position is written as null.
//
// Threading: none of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/settings_store.hpp"
#include "engine/ui/input_event.hpp"

namespace engine {

struct Recording {
  static constexpr int kFormat = 1;

  struct Header {
    std::string build;  // the program's version that recorded it
    uint64_t seed = 1;
    double fixedDelta = 1.0 / 60;  // the frame delta of frames that give none
    float timeScale = 1;           // --time-scale
    int scene = -1;                // --scene
    std::string sceneFile;         // --scene-file
    int objective = -1;            // --objective (1-10)
    int light = -1;                // --light
    std::string pose;              // --pose
    bool touchUi = false;
    bool noClown = false;
    int width = 1280, height = 720;  // the screen the UI laid out on
    float dpi = 96;
    std::vector<store::StoreEntry> store;  // the settings store at the start
    int64_t memoryMb = 0;                  // the device's answers at the start
    int64_t localTimeMs = 0;               // the wall clock, ms since 1970
    int reachability = 0;                  // services::Reachability
  };

  struct Frame {
    uint64_t index = 0;                  // Clock::frameCount() of the frame
    std::optional<double> delta;         // a real delta other than fixedDelta
    std::vector<ui::InputEvent> events;  // posted for this frame, in order
    std::optional<bool> focus;           // the window's focus changed
    std::optional<int> reachability;     // the network's answer changed
  };

  struct Check {
    uint64_t frame = 0;
    std::string scene;      // the active scene's name from this frame on ("" when no change)
    std::string stateHash;  // stateHash(world) at the frame's end ("" with a scene change only)
  };

  Header header;
  std::vector<Frame> frames;
  std::vector<Check> checks;
  uint64_t endFrame = 0;  // frames the run took
  std::string endHash;    // the state hash after the last one
};

// Writes a recording as it is made: the header first, then line by line, so a
// run that is killed leaves all but its end.
class RecordingWriter {
 public:
  // Opens `path` and writes the header; ok() tells whether it could.
  RecordingWriter(const std::string& path, const Recording::Header& header);
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  bool ok() const { return mFile != nullptr; }
  const std::string& error() const { return mError; }
  void frame(const Recording::Frame& f, double fixedDelta);
  void check(const Recording::Check& c);
  void end(uint64_t frames, const std::string& stateHash);

 private:
  void line(const std::string& text);
  void* mFile = nullptr;  // FILE*
  std::string mError;
};

// Reads a whole recording; nothing, with `error` naming the line and what was
// expected, when the file is not one.
std::optional<Recording> readRecording(const std::string& path, std::string& error);

}  // namespace engine
