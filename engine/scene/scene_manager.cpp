/*
 * Loads one scene at a time and hands it to the world once it is complete. A request becomes a Job
 * that goes through reading, building and load steps; advance() moves it on, in one call for a
 * synchronous load or once per frame from endFrame() for an async one. Reading and each step's
 * work may run on a worker thread, while objects are created and steps finished on the calling
 * thread. The caller follows the load through a shared SceneLoad handle, which outlives the job.
 * On failure no scene is handed over, so the current one stays.
 */
#include "engine/scene/scene_manager.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/load_step.hpp"
#include "engine/scene/scene_reader.hpp"

namespace engine::scene {

namespace {
// Shares of a load's progress: reading, building objects, the load steps.
constexpr float kReadEnd = 0.35f, kBuildEnd = 0.65f, kStepsEnd = 0.99f;

// A local static is created on first use, so steps can register from static initialisers of other
// modules whatever order those run in.
std::vector<std::shared_ptr<SceneLoadStep>>& stepList() {
  static std::vector<std::shared_ptr<SceneLoadStep>> steps;
  return steps;
}
}  // namespace

void registerSceneLoadStep(std::shared_ptr<SceneLoadStep> step) {
  stepList().push_back(std::move(step));
}
const std::vector<std::shared_ptr<SceneLoadStep>>& sceneLoadSteps() { return stepList(); }

// Progress only goes up, even with the worker and the main thread both reporting. A failed
// exchange reloads `cur`, so the loop ends as soon as another thread has stored a value at least
// as high.
void SceneLoad::raise(float p) {
  float cur = mProgress.load();
  while (p > cur && !mProgress.compare_exchange_weak(cur, p)) {
  }
}

struct SceneManager::Job {
  enum class Phase { Reading, Building, Steps, Done };
  std::shared_ptr<SceneLoad> handle;
  std::string file;
  std::string text;  // given text, or empty: read the file
  Source source = Source::Assets;
  bool async = false;
  Phase phase = Phase::Reading;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  std::thread worker;
  std::atomic<bool> workerDone{false};
  LoadErrors readErrors;  // the worker's until workerDone
  SceneDesc desc;

  std::unique_ptr<Scene> scene;
  LoadErrors buildErrors;
  std::unique_ptr<Instantiator> builder;

  std::vector<SceneLoadStep::Job> steps;
  std::vector<float> stepWeights;
  size_t stepIndex = 0;
  bool stepStarted = false;

  // The worker uses this job's members through a raw pointer, so it must end before they are
  // destroyed. Dropping a job can therefore block until its current work is done.
  ~Job() {
    if (worker.joinable()) worker.join();
  }
  void runInWorker(std::function<void()> fn) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (worker.joinable()) worker.join();
    workerDone = false;
    if (!async) {
      fn();
      workerDone = true;
      return;
    }
    worker = std::thread([this, fn = std::move(fn)] {
      fn();
      workerDone = true;
    });
  }
  // Once this returns true the thread has been joined, so the caller may read what it wrote, such
  // as `desc` and `readErrors`. Work that ran inline has no thread to join and counts as done at
  // once.
  bool workerFinished(bool wait) {
    if (wait && worker.joinable()) worker.join();
    if (!workerDone) return false;
    if (worker.joinable()) worker.join();
    return true;
  }
};

SceneManager::SceneManager(Runtime& runtime)
    : mRuntime(runtime),
      mAssets(runtime.services().share<AssetLibrary>()),
      mProject(std::make_shared<Project>()) {
  runtime.services().provide(mProject);
  // Prefabs are assets too: a field can name one ("footprint") and code can
  // instantiate it.
  usePrefabsOf(mProject, *mAssets);
}

SceneManager::~SceneManager() = default;

bool SceneManager::loadBuildList(const std::string& buildFile) {
  LoadErrors errors;
  if (!mProject->load(*mAssets, buildFile, errors)) {
    errorf("build list refused:\n{}", errors.text());
    return false;
  }
  // Prefabs cached from the old templates must not outlive the new build list. After a refusal the
  // old project stays, and so does the cache.
  mAssets->clearCache();
  return true;
}

int SceneManager::sceneCount() const { return static_cast<int>(mProject->scenes().size()); }

int SceneManager::buildIndexOf(std::string_view name) const { return mProject->buildIndexOf(name); }

int SceneManager::activeBuildIndex() const {
  Scene* s = mRuntime.world().activeScene();
  return s ? s->buildIndex() : -1;
}

// A refusal returns a handle that is already Failed, never null, and leaves a load in progress
// alone.
std::shared_ptr<SceneLoad> SceneManager::loadScene(int buildIndex) {
  const auto& scenes = mProject->scenes();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) {
    auto h = std::make_shared<SceneLoad>();
    h->mBuildIndex = buildIndex;
    h->mError = "build index " + std::to_string(buildIndex) +
                " is out of range (the build list has " + std::to_string(scenes.size()) +
                " scenes)";
    h->mStatus = LoadStatus::Failed;
    errorf("scene load refused: {}", h->mError);
    return h;
  }
  return start(buildIndex, scenes[static_cast<size_t>(buildIndex)].file, {}, false);
}

std::shared_ptr<SceneLoad> SceneManager::loadScene(std::string_view name) {
  int index = buildIndexOf(name);
  if (index < 0) {
    auto h = std::make_shared<SceneLoad>();
    h->mError = "no scene named \"" + std::string(name) + "\" in the build list";
    h->mStatus = LoadStatus::Failed;
    errorf("scene load refused: {}", h->mError);
    return h;
  }
  return loadScene(index);
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(int buildIndex) {
  const auto& scenes = mProject->scenes();
  // The synchronous call is used here only for its refusal, which starts no job.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) return loadScene(buildIndex);
  return start(buildIndex, scenes[static_cast<size_t>(buildIndex)].file, {}, true);
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(std::string_view name) {
  int index = buildIndexOf(name);
  return index < 0 ? loadScene(name) : loadSceneAsync(index);
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneFile(const std::string& file, int buildIndex) {
  return start(buildIndex, file, {}, false);
}

// A file that exists at the path as given is read from there; otherwise the path is taken as
// relative to the asset folder.
std::shared_ptr<SceneLoad> SceneManager::loadNamedSceneFile(const std::string& path) {
  std::error_code ec;
  const bool own = std::filesystem::exists(path, ec);
  return start(-1, path, {}, false, own ? Source::OwnPath : Source::Assets);
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneText(std::string_view text,
                                                       const std::string& fileName,
                                                       int buildIndex) {
  // start() takes an empty text to mean "read the file", so an empty text is passed as one space
  // to keep it from opening `fileName`.
  return start(buildIndex, fileName, std::string(text.empty() ? " " : text), false);
}

std::shared_ptr<SceneLoad> SceneManager::start(int buildIndex, const std::string& file,
                                               std::string text, bool async, Source source) {
  if (mJob) {
    // The newest request wins; the older one's work is dropped.
    mJob->handle->mStatus = LoadStatus::Superseded;
    // Waits for the old worker in the Job destructor, so two loads never run side by side.
    mJob.reset();
  }
  auto job = std::make_unique<Job>();
  job->handle = std::make_shared<SceneLoad>();
  job->handle->mBuildIndex = buildIndex;
  const auto& scenes = mProject->scenes();
  job->handle->mName = buildIndex >= 0 && buildIndex < static_cast<int>(scenes.size())
                           ? scenes[static_cast<size_t>(buildIndex)].name
                           : file;
  job->file = file;
  job->text = std::move(text);
  job->async = async;
  job->source = source;
  std::shared_ptr<SceneLoad> handle = job->handle;
  Job* j = job.get();
  // The raw pointer stays valid when the job moves into mJob, since only the unique_ptr moves. A
  // failed read just returns: its reason is in `readErrors`, which advance() checks.
  j->runInWorker([j, assets = mAssets.get(), project = mProject.get()] {
    std::string text = j->text;
    const bool read = !text.empty() || (j->source == Source::OwnPath
                                            ? readFileText(j->file, text, j->readErrors)
                                            : readAssetText(*assets, j->file, text, j->readErrors));
    if (!read) return;
    SceneReader(*project, *assets).readScene(text, j->file, j->desc, j->readErrors, [j](float p) {
      j->handle->raise(p * kReadEnd);
    });
  });
  mJob = std::move(job);
  if (!async) finishSync(*mJob);
  return handle;
}

void SceneManager::fail(Job& job, const LoadErrors& errors) {
  job.handle->mError = errors.text();
  job.handle->mStatus = LoadStatus::Failed;
  errorf("scene \"{}\" refused; the current scene stays:\n{}", job.handle->mName,
         job.handle->mError);
  job.phase = Job::Phase::Done;
}

// Moves the job on as far as it can go now; async jobs come back each frame.
void SceneManager::advance(Job& job) {
  using Phase = Job::Phase;
  if (job.phase == Phase::Reading) {
    // The phases below are separate ifs, not a switch, so a job runs through as many as it can in
    // one call. Returning keeps the phase, and the next call resumes here.
    if (!job.workerFinished(mWaitForLoader || !job.async)) return;
    if (!job.readErrors.ok()) return fail(job, job.readErrors);
    // Only a scene outside the build list takes the name written in its file; a listed one keeps
    // its build-list name.
    if (job.handle->mBuildIndex < 0 && !job.desc.name.empty()) job.handle->mName = job.desc.name;
    job.scene = std::make_unique<Scene>(mRuntime.ctx(), job.handle->mName, job.handle->mBuildIndex);
    job.builder =
        std::make_unique<Instantiator>(job.desc.roots, *job.scene, nullptr, job.buildErrors);
    job.phase = Phase::Building;
    job.handle->raise(kReadEnd);
  }
  if (job.phase == Phase::Building) {
    bool built = job.async ? job.builder->step(kObjectsPerFrame) : (job.builder->run(), true);
    // Maps the builder's own 0 to 1 onto this phase's share: at 0.5 the load shows 0.35 + 0.30 *
    // 0.5 = 0.5.
    job.handle->raise(kReadEnd + (kBuildEnd - kReadEnd) * job.builder->progress());
    if (!built) return;
    if (job.builder->failed()) return fail(job, job.buildErrors);
    // All steps are prepared before the first one works, so no prepare() sees what another step's
    // finish() has changed.
    for (auto& step : sceneLoadSteps()) {
      job.steps.push_back(step->prepare(*job.scene));
      job.stepWeights.push_back(std::max(0.0f, step->weight()));
    }
    job.phase = Phase::Steps;
    job.handle->raise(kBuildEnd);
  }
  if (job.phase == Phase::Steps) {
    float total = 0;
    for (float w : job.stepWeights) total += w;
    while (job.stepIndex < job.steps.size()) {
      SceneLoadStep::Job& s = job.steps[job.stepIndex];
      if (!job.stepStarted) {
        job.stepStarted = true;
        if (s.work)
          job.runInWorker(s.work);
        else
          job.workerDone = true;
      }
      if (!job.workerFinished(mWaitForLoader || !job.async)) return;
      if (s.finish) s.finish();
      ++job.stepIndex;
      job.stepStarted = false;
      float done = 0;
      for (size_t i = 0; i < job.stepIndex; ++i) done += job.stepWeights[i];
      // With weights 1 and 3, the first step brings the load to 0.65 + 0.34 * 0.25 = 0.735. If all
      // weights are zero, the first finished step fills the whole share.
      job.handle->raise(kBuildEnd + (kStepsEnd - kBuildEnd) * (total > 0 ? done / total : 1));
    }
    job.phase = Phase::Done;
    std::vector<Ref<SceneObject>> kept;
    // Collected now because the builder goes away with the job, which may happen before `after`
    // runs. Refs are used since an object may be destroyed in between.
    for (SceneObject* o : job.builder->keptRoots()) kept.emplace_back(*o);
    std::shared_ptr<SceneLoad> handle = job.handle;
    World& world = mRuntime.world();
    auto started = job.started;
    auto after = [kept, handle, &world, started](Scene&) {
      for (auto& o : kept)
        if (o) world.keepAcrossLoads(*o);
      handle->raise(1);
      handle->mStatus = LoadStatus::Ready;
      logDebug(fmt::format(
          "Scene \"{}\" is in, {:.0f} ms after it was asked for", handle->sceneName(),
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
              .count()));
    };
    // Within a frame the switch is queued, so even a synchronous load can return a handle that is
    // not Ready yet. Progress stays at 0.99 at most until `after` runs.
    if (mRuntime.inFrame()) {
      world.queueActiveScene(std::move(job.scene), after);
    } else {
      world.setActiveScene(std::move(job.scene), after);
    }
  }
}

void SceneManager::finishNow() {
  if (!mJob) return;
  // With the flag off, advance() waits for a running worker, builds all remaining objects and runs
  // the remaining steps inline.
  mJob->async = false;  // what is left runs here and now
  finishSync(*mJob);
}

// Needs a job that is not async: only then is advance() sure to reach Done in one call, so that
// the job can be dropped.
void SceneManager::finishSync(Job& job) {
  advance(job);
  mJob.reset();
}

void SceneManager::endFrame(Runtime&) {
  if (!mJob) return;
  advance(*mJob);
  if (mJob->phase == Job::Phase::Done) mJob.reset();
}

}  // namespace engine::scene
