// --record FILE and --replay FILE: a play written down as it happens, and
// played back headless to the same state (engine/app/recording.hpp has the
// file). A replay is the check that the simulation did not change: it prints
// the world's state hash every second beside the recorded one and ends with
// exit 0 when the last hashes agree, 1 when they do not.
//
// What makes a replay the same run: the same seed, switches, screen and
// store at the start; every input event in the frame it came; the real frame
// deltas of a windowed run; focus and network changes; the device's memory
// and wall clock as they were. A recorded run loads scenes as a headless run
// does (each frame waits for the loader), so loads take the same frames.
// Not replayed: a window resized mid-play, settings files changed since.
//
// Threading: main thread (runtime modules at frame step 1 and 7).
#pragma once

#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/recording.hpp"

namespace engine {

// Starts writing a recording of this run (after the engine is installed,
// before the game starts). Null, with the reason logged, when it cannot.
std::shared_ptr<RuntimeModule> startRecording(Runtime& rt, const Options& opts);
// The end of the recorded run: the last line, with the final state hash.
void finishRecording(Runtime& rt);

// Reads the recording named by opts.replay and turns `opts` into the options
// it was made with (headless, no bot: its inputs are in the file).
std::optional<Recording> prepareReplay(Options& opts);
// On the installed engine, before the game starts: the store as it stood,
// the device's answers, and the module that feeds the recorded frames.
void installReplay(Runtime& rt, Recording recording);
// Plays the recorded frames once the first scene is loaded; the exit code:
// 0 the same end state, 1 not.
int runReplay(Runtime& rt, const Options& opts, const GameHooks& hooks);

// The world's state hash as the recordings write it (16 hex digits).
std::string stateHashText(Runtime& rt);

}  // namespace engine
