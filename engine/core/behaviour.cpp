/*
 * Forwards a behaviour's requests to the services of its context: routines, scheduled calls, the
 * clock and the world. Every way of starting a routine ends in the overload taking a name and a
 * Routine, which decides whether it may run. Requests made by name pass the behaviour along, so
 * they concern its own routines and calls, while a RoutineId is passed on alone.
 */
#include "engine/core/behaviour.hpp"

#include <cassert>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace engine {

Behaviour::~Behaviour() {
  // The scene's tick lists are tied to these indices, so each must be back at -1 by now. The check
  // disappears when NDEBUG is defined.
  assert(mUpdateIndex < 0 && mFixedIndex < 0 && mLateIndex < 0 &&
         "A behaviour was deleted while still listed; destroy it through the world");
}

Clock& Behaviour::time() const { return ctx().clock; }

RoutineId Behaviour::startRoutine(Routine routine) {
  // The empty name marks the routine as unnamed; the log below prints "(unnamed)" for it.
  return startRoutine(std::string_view{}, std::move(routine));
}

RoutineId Behaviour::startRoutine(std::string_view name, Routine routine) {
  // An invalid routine is dropped without a log line, an inactive object with one; both return a
  // default id.
  if (!routine.valid()) return {};
  if (!object().activeInHierarchy()) {
    warnf("{}: routine {} not started: the object is inactive", object().path(),
          name.empty() ? "(unnamed)" : std::string(name));
    return {};
  }
  return ctx().routines.start(*this, std::move(routine), std::string(name));
}

RoutineId Behaviour::startRoutine(std::string_view name) {
  const MethodInfo* m = type().findMethod(name);
  // A method that exists but is not a routine is refused just like an unknown name.
  if (!m || !m->isRoutine) {
    errorf("{}: {} has no routine named \"{}\"", object().path(), typeName(), name);
    return {};
  }
  // The empty Value stands for "no argument". The routine is built before the activity check, so
  // on an inactive object it is made and then discarded.
  return startRoutine(name, m->makeRoutine(*this, Value{}));
}

RoutineId Behaviour::startRoutine(std::string_view name, int arg) {
  const MethodInfo* m = type().findMethod(name);
  if (!m || !m->isRoutine) {
    errorf("{}: {} has no routine named \"{}\"", object().path(), typeName(), name);
    return {};
  }
  return startRoutine(name, m->makeRoutine(*this, Value(static_cast<int64_t>(arg))));
}

void startRegisteredRoutine(Component& c, const MethodInfo& m, const Value& arg) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  // Components that are not behaviours are ignored without a message.
  if (!b) return;
  b->startRoutine(m.name, m.makeRoutine(c, arg));
}

void Behaviour::stopRoutine(RoutineId id) { ctx().routines.stop(id); }
void Behaviour::stopRoutine(std::string_view name) { ctx().routines.stop(*this, name); }
void Behaviour::stopAllRoutines() { ctx().routines.stopAll(*this); }
bool Behaviour::isRoutineRunning(RoutineId id) const { return ctx().routines.isRunning(id); }

void Behaviour::invoke(std::string_view method, double delay) {
  ctx().invokes.invoke(*this, method, delay);
}
void Behaviour::invokeRepeating(std::string_view method, double delay, double rate) {
  // The same scheduler call as invoke(), with the rate added to make it repeat.
  ctx().invokes.invoke(*this, method, delay, rate);
}
void Behaviour::cancelInvoke(std::string_view method) { ctx().invokes.cancel(*this, method); }
void Behaviour::cancelInvokes() { ctx().invokes.cancelAll(*this); }
bool Behaviour::isInvoking(std::string_view method) const {
  return ctx().invokes.isInvoking(*this, method);
}
bool Behaviour::isInvoking() const { return ctx().invokes.isInvoking(*this); }

SceneObject* Behaviour::findWithTag(std::string_view tag) const {
  return ctx().world.findWithTag(tag);
}
std::vector<SceneObject*> Behaviour::findAllWithTag(std::string_view tag) const {
  return ctx().world.findAllWithTag(tag);
}
void Behaviour::destroy(SceneObject& o) const { ctx().world.destroy(o); }
void Behaviour::destroy(Component& c) const { ctx().world.destroy(c); }

}  // namespace engine
