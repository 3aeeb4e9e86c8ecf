/*
 * Records the inputs of a play to a file and plays such a file back, comparing the game's state on
 * the way. Recorder and Replayer are runtime modules with the same place in the frame: one notes
 * the queued UI events and the changes of focus and reachability, the other feeds them in again.
 * Both use a Checker at the frame's end, so their checks fall at matching moments. A replay needs
 * prepareReplay(), installReplay() and runReplay() in that order; a recording needs
 * startRecording() and, at its end, finishRecording().
 */
#include "engine/app/record_replay.hpp"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "engine/app/version.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/state_hash.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/services/local_clock.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/system_info.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/input.hpp"

namespace engine {

namespace {

// After the platform's event pump and the bots' posts, before the UI reads
// the queue: the recorder sees and the replayer feeds what the UI will take.
constexpr int kOrder = 99;

std::string activeSceneName(Runtime& rt) {
  const Scene* s = rt.world().activeScene();
  return s ? s->name() : std::string();
}

int reachabilityOf(Runtime& rt) {
  auto* r = rt.services().get<services::NetworkReachability>();
  return static_cast<int>(r ? r->reachability() : services::Reachability::NotReachable);
}

// What both ends check at a frame's end: a new active scene, and the state
// hash once a second of real time has gone by.
struct Checker {
  std::string scene;
  // The last whole second already hashed; starting at 0 puts the first hash at one second, not at
  // the first frame.
  int64_t second = 0;
  Recording::Check at(Runtime& rt) {
    Recording::Check c;
    c.frame = rt.clock().frameCount();
    // `scene` starts empty, so the first named scene counts as a change. Losing the active scene
    // leaves c.scene empty, which both users take as no change.
    if (std::string now = activeSceneName(rt); now != scene) c.scene = scene = now;
    // Sixty steps of 1/60 can add up to slightly less than 1; the small term keeps such a sum from
    // slipping to the next frame.
    const auto s = static_cast<int64_t>(std::floor(rt.clock().realTime() + 1e-9));
    // A long frame that jumps from second 1 to second 4 yields one hash, not three.
    if (s > second) {
      second = s;
      c.stateHash = stateHashText(rt);
    }
    return c;
  }
};

class Recorder final : public RuntimeModule {
 public:
  Recorder(const std::string& path, const Recording::Header& header, bool focused, int net)
      : mWriter(path, header), mFixedDelta(header.fixedDelta), mFocused(focused), mNet(net) {}
  bool ok() const { return mWriter.ok(); }
  const std::string& error() const { return mWriter.error(); }

  int order() const override { return kOrder; }
  void input(Runtime& rt) override {
    Recording::Frame f;
    f.index = rt.clock().frameCount();
    f.delta = rt.clock().realDelta();
    if (auto* in = rt.services().get<ui::Input>()) f.events = in->queued();
    // Focus and reachability are written only when they differ from the last known value, and the
    // same assignment updates that value.
    if (rt.focused() != mFocused) f.focus = mFocused = rt.focused();
    if (int net = reachabilityOf(rt); net != mNet) f.reachability = mNet = net;
    mWriter.frame(f, mFixedDelta);
  }
  void endFrame(Runtime& rt) override {
    Recording::Check c = mChecker.at(rt);
    // Frames with neither a new scene nor a hash add no check to the file.
    if (!c.scene.empty() || !c.stateHash.empty()) mWriter.check(c);
  }
  void finish(Runtime& rt) { mWriter.end(rt.clock().frameCount(), stateHashText(rt)); }

 private:
  RecordingWriter mWriter;
  double mFixedDelta;
  bool mFocused;
  int mNet;
  Checker mChecker;
};

class Replayer final : public RuntimeModule {
 public:
  // `net` and `clock` are the same objects installReplay() registers as services, so changes made
  // here are what the game reads.
  Replayer(Recording r, std::shared_ptr<services::FixedReachability> net,
           std::shared_ptr<services::ManualLocalClock> clock)
      : mRec(std::move(r)), mNet(std::move(net)), mClock(std::move(clock)) {}

  const Recording& recording() const { return mRec; }
  // The delta frame `index` was given when it was recorded.
  double deltaFor(uint64_t index) const {
    // A frame that has no entry, or an entry without a delta, ran at the fixed step.
    const Recording::Frame* f = frameAt(index);
    return f && f->delta ? *f->delta : mRec.header.fixedDelta;
  }
  int differences() const { return mDifferences; }

  int order() const override { return kOrder; }
  void input(Runtime& rt) override {
    // Local time moves with the replayed deltas and not with the machine's clock, so the game sees
    // the time of day it saw when recorded.
    mClock->advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(rt.clock().realDelta())));
    const Recording::Frame* f = frameAt(rt.clock().frameCount());
    if (!f) return;
    if (auto* in = rt.services().get<ui::Input>())
      for (const ui::InputEvent& e : f->events) in->post(e);
    if (f->focus) rt.setFocus(*f->focus);
    if (f->reachability) mNet->set(static_cast<services::Reachability>(*f->reachability));
  }
  void endFrame(Runtime& rt) override {
    Recording::Check c = mChecker.at(rt);
    while (mNextCheck < mRec.checks.size() && mRec.checks[mNextCheck].frame < c.frame) ++mNextCheck;
    // Older checks were skipped by the loop above, so this is the check of exactly this frame, or
    // null when the recording has none.
    const Recording::Check* want =
        mNextCheck < mRec.checks.size() && mRec.checks[mNextCheck].frame == c.frame
            ? &mRec.checks[mNextCheck]
            : nullptr;
    if (!c.stateHash.empty()) {
      // A hash taken here with none recorded for the frame compares against an empty string and so
      // counts as a difference.
      const std::string recorded = want ? want->stateHash : std::string();
      const bool same = recorded == c.stateHash;
      if (!same) ++mDifferences;
      logf("Replay {:>4} s (frame {}): state {} {}", mChecker.second, c.frame, c.stateHash,
           same ? "as recorded"
                : fmt::format("DIFFERS, recorded {}", recorded.empty() ? "none" : recorded));
    }
    if (!c.scene.empty() && (!want || want->scene != c.scene)) {
      ++mDifferences;
      warnf("Replay frame {}: scene \"{}\" became active, recorded {}", c.frame, c.scene,
            want && !want->scene.empty() ? "\"" + want->scene + "\"" : "no scene change");
    }
  }

 private:
  // The cursor only moves forward, so indexes must not decrease from call to call. Asking for the
  // same index twice is fine: runReplay() looks up the coming frame's delta, then input() finds
  // the same entry for its events.
  const Recording::Frame* frameAt(uint64_t index) const {
    while (mCursor < mRec.frames.size() && mRec.frames[mCursor].index < index) ++mCursor;
    return mCursor < mRec.frames.size() && mRec.frames[mCursor].index == index
               ? &mRec.frames[mCursor]
               : nullptr;
  }

  Recording mRec;
  std::shared_ptr<services::FixedReachability> mNet;
  std::shared_ptr<services::ManualLocalClock> mClock;
  mutable size_t mCursor = 0;
  size_t mNextCheck = 0;
  int mDifferences = 0;
  Checker mChecker;
};

}  // namespace

// Padded to 16 hex digits, so 255 becomes 00000000000000ff and hashes can be compared as text.
std::string stateHashText(Runtime& rt) { return fmt::format("{:016x}", stateHash(rt.world())); }

std::shared_ptr<RuntimeModule> startRecording(Runtime& rt, const Options& opts) {
  Recording::Header h;
  h.build = kVersion;
  h.seed = opts.seed;
  h.fixedDelta = opts.fixedDelta;
  h.timeScale = opts.timeScale;
  h.scene = opts.scene;
  h.sceneFile = opts.sceneFile;
  h.objective = opts.objective;
  h.light = opts.light;
  h.pose = opts.pose;
  h.touchUi = opts.touchUi;
  h.noClown = opts.noClown;
  if (auto* in = rt.services().get<ui::Input>()) {
    h.width = in->screen().width;
    h.height = in->screen().height;
    h.dpi = in->screen().dpi;
  }
  // The whole store as it is at the start; installReplay() writes these entries back before the
  // replay runs.
  if (auto* store = rt.services().get<store::SettingsStore>()) h.store = store->all();
  if (auto* info = rt.services().get<services::SystemInfo>()) h.memoryMb = info->systemMemoryMb();
  if (auto* clock = rt.services().get<services::LocalClock>())
    h.localTimeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock->now().time_since_epoch())
            .count();
  h.reachability = reachabilityOf(rt);
  auto recorder = std::make_shared<Recorder>(opts.record, h, rt.focused(), h.reachability);
  // Tested before the scene manager and the module list are touched, so a file that cannot be
  // written leaves the runtime as it was.
  if (!recorder->ok()) {
    errorf("--record {}: {}", opts.record, recorder->error());
    return nullptr;
  }
  // Loads take the same frames as in a headless run, so the replay's match.
  if (auto* scenes = rt.services().get<scene::SceneManager>()) scenes->setWaitForLoader(true);
  rt.addModule(recorder);
  logf("Recording this play into {}", opts.record);
  return recorder;
}

void finishRecording(Runtime& rt) {
  // Without a recorder this does nothing. The end frame and hash written here are what runReplay()
  // compares its own end with.
  if (auto* r = rt.findModule<Recorder>()) r->finish(rt);
}

// Overwrites the options with those of the recording, so it must run before anything is built from
// them. A recording from another build only draws a warning.
std::optional<Recording> prepareReplay(Options& opts) {
  std::string error;
  std::optional<Recording> r = readRecording(opts.replay, error);
  if (!r) {
    logError("--replay: " + error);
    return std::nullopt;
  }
  const Recording::Header& h = r->header;
  if (h.build != kVersion)
    warnf("--replay {}: recorded by grinhouse {}, this is {}", opts.replay, h.build, kVersion);
  opts.headless = true;
  // The recorder runs after the bots have posted, so their input is already in the file; letting
  // them play again would feed it twice.
  opts.autoplay = false;
  opts.adDrill.clear();
  opts.monkeyMinutes = 0;
  opts.map.clear();
  opts.screenshot.clear();
  // No frame limit from the command line: runReplay() stops at the recorded end frame.
  opts.frames = 0;
  opts.seed = h.seed;
  opts.fixedDelta = h.fixedDelta;
  opts.timeScale = h.timeScale;
  opts.scene = h.scene;
  opts.sceneFile = h.sceneFile;
  opts.objective = h.objective;
  opts.light = h.light;
  opts.pose = h.pose;
  opts.touchUi = h.touchUi;
  opts.noClown = h.noClown;
  opts.width = h.width;
  opts.height = h.height;
  return r;
}

void installReplay(Runtime& rt, Recording recording) {
  // `h` points into `recording`, which is moved away in the last statement, so it must not be used
  // after that.
  const Recording::Header& h = recording.header;
  Services& sv = rt.services();
  if (auto* store = sv.get<store::SettingsStore>())
    for (const store::StoreEntry& e : h.store) store->setInt(e.key, e.value);
  auto net = std::make_shared<services::FixedReachability>(
      static_cast<services::Reachability>(h.reachability));
  sv.provide<services::NetworkReachability>(net);
  sv.provide<services::SystemInfo>(std::make_shared<services::FixedSystemInfo>(h.memoryMb));
  auto clock = std::make_shared<services::ManualLocalClock>(
      services::LocalClock::TimePoint(std::chrono::milliseconds(h.localTimeMs)));
  sv.provide<services::LocalClock>(clock);
  if (auto* in = sv.get<ui::Input>()) {
    ui::Screen s = in->screen();
    // Only the dpi is set here; the recorded width and height have gone into the options in
    // prepareReplay().
    s.dpi = h.dpi;
    in->setScreen(s);
  }
  rt.addModule(std::make_shared<Replayer>(std::move(recording), net, clock));
}

int runReplay(Runtime& rt, const Options& opts, const GameHooks& hooks) {
  auto* replayer = rt.findModule<Replayer>();
  if (!replayer) return 1;
  const Recording& rec = replayer->recording();
  logf("Replaying {}: {} frames", opts.replay, rec.endFrame);
  while (!rt.quitRequested() && rt.clock().frameCount() < rec.endFrame) {
    // The clock still shows the previous frame, hence the + 1: at count 0 the delta of frame 1 is
    // looked up.
    rt.frame(replayer->deltaFor(rt.clock().frameCount() + 1));
    if (hooks.afterFrame) hooks.afterFrame(rt, opts);
  }
  const std::string end = stateHashText(rt);
  // All three must hold: a quit before the recorded end fails, and so does a difference along the
  // way even if the final hashes agree.
  const bool same =
      end == rec.endHash && rt.clock().frameCount() == rec.endFrame && replayer->differences() == 0;
  logf("Replay ended after {} frames: state {} {}", rt.clock().frameCount(), end,
       same ? "as recorded"
            : fmt::format("DIFFERS, recorded {} after {} frames", rec.endHash, rec.endFrame));
  return same ? 0 : 1;
}

}  // namespace engine
