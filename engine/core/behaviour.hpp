// Behaviour: a component with game logic. Every callback is optional; the
// frame calls them in the order the architecture map gives (see runtime/runtime.hpp):
//
//   awake()          once, when the object is first active in a loaded scene,
//                    before any start() of that scene
//   onEnable()       becomes active and enabled;  onDisable(): stops being so
//   onSceneLoaded()  once, after the awake pass of the scene it was loaded
//                    with, before any start() of that scene (level set-up)
//   start()          once, before the first update()
//   fixedUpdate()    every physics step (0.02 s of scaled time)
//   update()         every frame;  lateUpdate(): after all update()s
//   onTriggerEnter/Stay/Exit, onCollisionEnter   physics contacts
//   onApplicationFocus(bool)                     the window gains/loses focus
//   onDestroy()      the object or component is destroyed
//
// Callbacks are public virtuals: override them public in the derived class.
// Routines and scheduled calls of a behaviour live as long as its object is
// active (routines) or alive (scheduled calls); see routine.hpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"

namespace engine::physics {
class Collider;
struct Collision;
}  // namespace engine::physics

namespace engine {

class Clock;
template <class T>
class Ref;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  virtual void onSceneLoaded() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onTriggerEnter(physics::Collider&) {}
  virtual void onTriggerStay(physics::Collider&) {}
  virtual void onTriggerExit(physics::Collider&) {}
  virtual void onCollisionEnter(const physics::Collision&) {}
  virtual void onApplicationFocus(bool /*focused*/) {}

  bool started() const { return mStarted; }

  // Time --------------------------------------------------------------------
  Clock& time() const;

  // Routines (routine.hpp) ---------------------------------------------------
  // Runs the routine at once up to its first wait. Refused (invalid id, with a
  // log line) when the object is inactive: the routine would never run.
  RoutineId startRoutine(Routine routine);
  // Starts the registered routine method `name` (optionally with an argument);
  // it can then be stopped by that name.
  RoutineId startRoutine(std::string_view name);
  RoutineId startRoutine(std::string_view name, int arg);
  RoutineId startRoutine(std::string_view name, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();
  bool isRoutineRunning(RoutineId id) const;

  // Scheduled calls of a registered method by name, in scaled time ----------
  void invoke(std::string_view method, double delay);
  void invokeRepeating(std::string_view method, double delay, double rate);
  void cancelInvoke(std::string_view method);
  void cancelInvokes();
  bool isInvoking(std::string_view method) const;
  bool isInvoking() const;

  // Scene helpers (defined in scene.hpp) --------------------------------------
  template <class T>
  T* find() const;
  template <class T>
  std::vector<T*> findAll() const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  void destroy(SceneObject& object) const;
  void destroy(Component& component) const;

 private:
  friend class Scene;
  friend struct World;
  bool mStarted = false;
  bool mStartQueued = false;
  // Places in the scene's tick lists (-1: not listed).
  int mUpdateIndex = -1, mFixedIndex = -1, mLateIndex = -1;
};

}  // namespace engine
