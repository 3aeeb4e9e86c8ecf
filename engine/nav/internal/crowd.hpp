// The library side of NavWorld's agents: the Detour crowd and which NavAgent
// sits in each of its slots. Only engine/nav's own sources include this.
#pragma once

#include <DetourCrowd.h>

#include <vector>

#include "engine/nav/nav_world.hpp"

namespace engine::nav {

// Largest agent radius the crowd is set up for (its neighbour grid and
// placement search scale with it).
inline constexpr float kMaxAgentRadius = 2.0f;

struct NavWorld::Crowd {
  dtCrowd* crowd = nullptr;
  std::vector<NavAgent*> slots;  // crowd index -> agent, nullptr when free

  Crowd() = default;
  ~Crowd() { dtFreeCrowd(crowd); }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;
  int capacity() const { return static_cast<int>(slots.size()); }
};

}  // namespace engine::nav
