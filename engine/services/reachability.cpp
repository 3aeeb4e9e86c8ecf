/*
 * Decides whether a way out exists by joining two views of the system: the routing tables under
 * /proc name the interfaces with a default route, and getifaddrs() tells which interfaces are up
 * and running. An interface must be in both to count, and its name then decides between LAN and
 * carrier. The route parsers take plain text, so they can be run on any table.
 */
#include "engine/services/reachability.hpp"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace engine::services {

namespace {

// Route flags of <linux/route.h> and <linux/ipv6_route.h>.
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// A file that cannot be opened gives empty text, which the parsers turn into no routes.
std::string readFile(const char* path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> fields(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string f;
  while (in >> f) out.push_back(f);
  return out;
}

template <class Fn>
void forEachLine(std::string_view text, Fn fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    fn(text.substr(start, end - start));
    start = end + 1;
  }
}

// stoul throws on text that is not a number or does not fit; the 0 returned then has no kRouteUp
// bit, so the line is not taken as a route.
unsigned long hex(const std::string& s) {
  try {
    return std::stoul(s, nullptr, 16);
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::string_view toString(Reachability r) {
  switch (r) {
    case Reachability::NotReachable: return "not reachable";
    case Reachability::LocalArea: return "reachable via local area network";
    case Reachability::Carrier: return "reachable via carrier data network";
  }
  return "unknown";
}

std::set<std::string> defaultRouteInterfacesV4(std::string_view text) {
  // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
  std::set<std::string> out;
  forEachLine(text, [&](std::string_view line) {
    auto f = fields(line);
    if (f.size() < 8 || f[0] == "Iface" || f[0] == "lo") return;
    unsigned long flags = hex(f[3]);
    // Flags "0003" contain the up bit and pass; "0201" also contains the reject bit and is
    // skipped.
    if (f[1] == "00000000" && f[7] == "00000000" && (flags & kRouteUp) && !(flags & kRouteReject))
      out.insert(f[0]);
  });
  return out;
}

std::set<std::string> defaultRouteInterfacesV6(std::string_view text) {
  // dest prefixlen src srcprefixlen nexthop metric refcnt use flags iface
  std::set<std::string> out;
  forEachLine(text, [&](std::string_view line) {
    auto f = fields(line);
    if (f.size() < 10 || f[9] == "lo") return;
    unsigned long flags = hex(f[8]);
    if (f[0] == std::string(32, '0') && f[1] == "00" && (flags & kRouteUp) &&
        !(flags & kRouteReject))
      out.insert(f[9]);
  });
  return out;
}

// Matches by prefix: "wwan0" is Carrier, "wlan0" fits no prefix and is LocalArea.
Reachability kindOfInterface(std::string_view name) {
  for (std::string_view mobile : {"wwan", "wwp", "ppp", "rmnet", "ccmni"})
    if (name.substr(0, mobile.size()) == mobile) return Reachability::Carrier;
  return Reachability::LocalArea;
}

Reachability SystemReachability::reachability() {
  auto now = std::chrono::steady_clock::now();
  // mChecked keeps the initial mLast from passing for a real answer before the first check.
  if (mChecked && now - mCheckedAt < std::chrono::seconds(1)) return mLast;
  std::set<std::string> routed = defaultRouteInterfacesV4(readFile("/proc/net/route"));
  routed.merge(defaultRouteInterfacesV6(readFile("/proc/net/ipv6_route")));

  std::set<std::string> running;
  ifaddrs* list = nullptr;
  // On failure running stays empty, so the answer is NotReachable.
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* i = list; i; i = i->ifa_next)
      if (i->ifa_name && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) &&
          !(i->ifa_flags & IFF_LOOPBACK))
        running.insert(i->ifa_name);
    freeifaddrs(list);
  }
  // A LAN route wins over a carrier one, as phones prefer Wi-Fi.
  Reachability best = Reachability::NotReachable;
  for (const std::string& name : routed) {
    if (!running.count(name)) continue;
    Reachability kind = kindOfInterface(name);
    // Works in either order: with ppp0 then wlan0 the LAN replaces the carrier, with eth0 then
    // wwan0 the carrier is passed over.
    if (kind == Reachability::LocalArea || best == Reachability::NotReachable) best = kind;
  }
  mLast = best;
  mChecked = true;
  mCheckedAt = now;
  return best;
}

}  // namespace engine::services
