// NetworkReachability: whether the device could reach a network at all — the
// check the game makes before asking for an ad ("No Internet"). It reads the
// routing table and the interfaces only: no packet is ever sent, so it says
// "a route out exists", not "the internet answers".
//
// Threading: main thread (the real one caches its answer for a second).
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <string_view>

namespace engine::services {

enum class Reachability {
  NotReachable,
  LocalArea,  // a default route over a wired or wireless LAN interface
  Carrier,    // a default route over a mobile-data interface (wwan, ppp, rmnet)
};
std::string_view toString(Reachability r);

class NetworkReachability {
 public:
  virtual ~NetworkReachability() = default;
  virtual Reachability reachability() = 0;
  bool reachable() { return reachability() != Reachability::NotReachable; }
};

// Interfaces with a usable default route in /proc/net/route (IPv4) or
// /proc/net/ipv6_route text: up, not rejecting, not loopback.
std::set<std::string> defaultRouteInterfacesV4(std::string_view procNetRoute);
std::set<std::string> defaultRouteInterfacesV6(std::string_view procNetIpv6Route);
// Carrier for mobile-data interface names, else LocalArea.
Reachability kindOfInterface(std::string_view name);

// The real one: a default route (IPv4 or IPv6) through an interface that is
// up and running.
class SystemReachability : public NetworkReachability {
 public:
  Reachability reachability() override;

 private:
  std::chrono::steady_clock::time_point mCheckedAt{};
  Reachability mLast = Reachability::NotReachable;
  bool mChecked = false;
};

// Tests: whatever the test sets.
class FixedReachability : public NetworkReachability {
 public:
  explicit FixedReachability(Reachability r = Reachability::LocalArea) : mValue(r) {}
  Reachability reachability() override { return mValue; }
  void set(Reachability r) { mValue = r; }

 private:
  Reachability mValue;
};

}  // namespace engine::services
