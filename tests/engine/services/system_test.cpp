/*
 * Tests the small services that tell the game about its machine and link it to the main loop. The
 * parsers for routes and memory get fixed text in the format of the Linux /proc files, so their
 * results do not depend on the host, while the system-backed classes are held to loose checks that
 * suit differing machines. The quit and executor tests drive a real Runtime, where posted work
 * waits until frame() is called.
 */
#include <gtest/gtest.h>

#include "engine/runtime/runtime.hpp"
#include "engine/services/app_control.hpp"
#include "engine/services/local_clock.hpp"
#include "engine/services/main_thread.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/system_info.hpp"

#include <thread>

using namespace engine::services;

// /proc/net/route as this machine shows it: a default route on eth0.
constexpr const char* kRouteWithDefault =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";

// The first row counts because its destination and mask are zero and its flags, 0003, mean up and
// through a gateway. The second row has a non-zero destination, so it only reaches the local
// network.
TEST(Reachability, ADefaultIpv4RouteCounts) {
  EXPECT_EQ(defaultRouteInterfacesV4(kRouteWithDefault), (std::set<std::string>{"eth0"}));
}

// Flags are hexadecimal bits: 0001 is up and 0200 is reject. The wlan0 row has 0201, so testing
// the up bit alone would wrongly count it.
TEST(Reachability, LocalRoutesRejectRoutesAndLoopbackDoNot) {
  std::string text =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
      "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"   // a LAN only
      "wlan0\t00000000\t010200C0\t0201\t0\t0\t0\t00000000\n"  // a reject route
      "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n"
      "ppp0\t00000000\t00000000\t0000\t0\t0\t0\t00000000\n";  // not up
  EXPECT_TRUE(defaultRouteInterfacesV4(text).empty());
}

// The IPv6 table has no heading row and puts the interface name last. The eth0 flags end in 3, up
// and gateway; the lo and wlan0 rows both carry the reject bit 200, and wlan0 is refused although
// its up bit is set.
TEST(Reachability, ADefaultIpv6RouteCountsButTheUnreachableOneDoesNot) {
  std::string text =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00000201    wlan0\n";
  EXPECT_EQ(defaultRouteInterfacesV6(text), (std::set<std::string>{"eth0"}));
}

// The kind is judged from the interface name alone, so wwan0 and wlp3s0 must be told apart despite
// sharing their first letter.
TEST(Reachability, MobileInterfacesAreCarrierOthersLocalArea) {
  EXPECT_EQ(kindOfInterface("wwan0"), Reachability::Carrier);
  EXPECT_EQ(kindOfInterface("rmnet_data0"), Reachability::Carrier);
  EXPECT_EQ(kindOfInterface("ppp0"), Reachability::Carrier);
  EXPECT_EQ(kindOfInterface("wlp3s0"), Reachability::LocalArea);
  EXPECT_EQ(kindOfInterface("eth0"), Reachability::LocalArea);
}

TEST(Reachability, TheRealCheckAnswersWithoutTraffic) {
  // Whatever this machine's network is, the answer is one of the three, and
  // a second ask within the second is the cached one.
  SystemReachability r;
  Reachability first = r.reachability();
  EXPECT_EQ(r.reachability(), first);
}

// The label may stand on any line but must begin it, which is why XMemTotal does not match. A
// missing label or a value that is not a number gives nullopt, not zero.
TEST(SystemInfo, MemTotalIsReadInKilobytes) {
  EXPECT_EQ(parseMemTotalKb("MemTotal:       24680644 kB\nMemFree: 1 kB\n"), 24680644);
  EXPECT_EQ(parseMemTotalKb("MemFree: 1 kB\nMemTotal: 1048576 kB\n"), 1048576);
  EXPECT_EQ(parseMemTotalKb("MemFree: 1 kB\n"), std::nullopt);
  EXPECT_EQ(parseMemTotalKb("MemTotal: lots\n"), std::nullopt);
  EXPECT_EQ(parseMemTotalKb("XMemTotal: 5 kB\n"), std::nullopt);
}

TEST(SystemInfo, TheRealOneReportsThisMachinesMemoryInMegabytes) {
  ProcSystemInfo info;
  // 1 MB = 1024 kB; any machine that builds this has more than 256 MB.
  EXPECT_GT(info.systemMemoryMb(), 256);
  EXPECT_EQ(info.deviceKind(), DeviceKind::Desktop);
  info.setDeviceKind(DeviceKind::Handheld);
  EXPECT_EQ(info.deviceKind(), DeviceKind::Handheld);
}

// Only the difference is compared, so the clock's starting time does not matter.
TEST(LocalClock, TheManualClockMovesOnlyWhenTold) {
  ManualLocalClock c;
  auto t0 = c.now();
  c.advance(std::chrono::hours(4));
  EXPECT_EQ(c.now() - t0, std::chrono::hours(4));
}

TEST(AppControl, QuitAsksTheRuntimeToEndTheLoop) {
  engine::Runtime rt;
  RuntimeAppControl app(rt);
  app.quit(3);
  EXPECT_TRUE(rt.quitRequested());
  EXPECT_EQ(rt.exitCode(), 3);
}

TEST(MainThreadExecutor, WorkFromAnotherThreadRunsAtTheNextFrameInOrder) {
  engine::Runtime rt;
  auto exec = MainThreadExecutor::install(rt);
  std::vector<int> ran;
  std::thread t([&] {
    // The loop counter is captured by value because the work runs after the loop has ended; ran is
    // captured by reference and outlives the frame.
    for (int i = 0; i < 3; ++i) exec->post([&ran, i] { ran.push_back(i); });
  });
  // Joining first means all three posts are complete and no other thread is active when ran is
  // read.
  t.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs off the main thread";
  rt.frame(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(rt.services().get<MainThreadExecutor>(), exec.get());
}

// The first frame runs the outer job, which posts the inner one; frames then becomes 1 and the
// second frame stores it. Had the inner job run in the same frame, second would be 0. Work that
// posts itself again thus cannot keep one frame going for ever.
TEST(MainThreadExecutor, WorkPostedWhileTheQueueRunsWaitsForTheFrameAfter) {
  engine::Runtime rt;
  auto exec = MainThreadExecutor::install(rt);
  int frames = 0, second = -1;
  exec->post([&] { exec->post([&] { second = frames; }); });
  rt.frame(1.0 / 60);
  ++frames;
  EXPECT_EQ(second, -1);
  rt.frame(1.0 / 60);
  EXPECT_EQ(second, 1);
}
