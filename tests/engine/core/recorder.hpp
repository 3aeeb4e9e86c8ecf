// A behaviour that writes every callback it gets into a shared journal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.hpp"

namespace coretest {

struct Journal {
  std::vector<std::string> lines;
  void add(const std::string& s) { lines.push_back(s); }
  void clear() { lines.clear(); }
};

class Recorder : public engine::Behaviour {
 public:
  Journal* journal = nullptr;
  std::string label;
  std::function<void(Recorder&)> onUpdate;  // extra work in update()
  std::function<void(Recorder&)> onAwake;   // extra work in awake()
  bool logFixed = false;                    // fixed steps fall on some frames only

  void note(const char* what) {
    if (journal) journal->add(label + "." + what);
  }
  void awake() override {
    note("awake");
    if (onAwake) onAwake(*this);
  }
  void onEnable() override { note("onEnable"); }
  void onDisable() override { note("onDisable"); }
  void start() override { note("start"); }
  void fixedUpdate() override {
    if (logFixed) note("fixedUpdate");
  }
  void update() override {
    note("update");
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override { note("lateUpdate"); }
  void onDestroy() override { note("onDestroy"); }
};

// Configured before its awake runs, as a loaded component would be.
inline Recorder& addRecorder(engine::SceneObject& o, Journal& j, std::string label) {
  Recorder* r;
  {
    engine::Scene::Suspend quiet(o.scene());
    r = &o.addComponent<Recorder>();
    r->journal = &j;
    r->label = std::move(label);
  }
  o.scene().activateSubtree(o);
  return *r;
}

}  // namespace coretest
