// Services: the platform services a runtime offers (settings store, analytics,
// ads, reachability, scene manager, input...), found by their interface type.
// Every service is an interface with a real and a null or scripted
// implementation; the runtime or a test decides which one is provided.
#pragma once

#include <cassert>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace engine {

class Services {
 public:
  template <class T>
  void provide(std::shared_ptr<T> service) {
    mServices[typeid(T)] = std::static_pointer_cast<void>(std::move(service));
  }
  template <class T>
  T* get() const {
    auto it = mServices.find(typeid(T));
    return it == mServices.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // The service itself, for one that must outlive this table (a worker
  // thread's); null when not provided.
  template <class T>
  std::shared_ptr<T> share() const {
    auto it = mServices.find(typeid(T));
    return it == mServices.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  template <class T>
  T& require() const {
    T* s = get<T>();
    assert(s && "Service not provided: the runtime (or the test) must provide() it at start-up");
    return *s;
  }
  template <class T>
  void remove() {
    mServices.erase(typeid(T));
  }
  void clear() { mServices.clear(); }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> mServices;
};

}  // namespace engine
