// Task: work moved to another thread's queue runs once, in its own captures,
// and lets them go exactly once — whether it sits inside the Task or, too big
// for it, on the heap.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/task.hpp"

using engine::Task;

namespace {

// Counts the live copies of what a task captured.
struct Held {
  std::shared_ptr<int> count;
};

template <size_t Pad>
Task countingTask(const std::shared_ptr<int>& runs) {
  return [held = Held{runs}, pad = std::array<char, Pad>{}] { *held.count += 1 + pad[0]; };
}

TEST(Task, RunsMovesAndLetsGoOfItsCapturesOnceInsideOrOnTheHeap) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "on the heap" : "inside");
    auto runs = std::make_shared<int>(0);
    std::vector<Task> queue;
    queue.push_back(big ? countingTask<2 * Task::kInline>(runs) : countingTask<8>(runs));
    queue.reserve(64);  // the task moves with the vector's storage
    EXPECT_EQ(runs.use_count(), 2);
    Task moved = std::move(queue.front());
    EXPECT_FALSE(queue.front());
    ASSERT_TRUE(moved);
    moved();
    moved();
    EXPECT_EQ(*runs, 2);
    EXPECT_EQ(runs.use_count(), 2) << "only the task holds a copy";
    queue.clear();
    moved = Task();
    EXPECT_EQ(runs.use_count(), 1) << "let go with the task";
  }
}

TEST(Task, AnEmptyFunctionIsNoWork) {
  EXPECT_FALSE(Task(std::function<void()>()));
  EXPECT_FALSE(Task());
  int ran = 0;
  Task t(std::function<void()>([&] { ++ran; }));
  ASSERT_TRUE(t);
  t();
  EXPECT_EQ(ran, 1);
}

}  // namespace
