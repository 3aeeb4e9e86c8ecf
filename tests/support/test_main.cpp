// gtest main for every test executable: quiet logs unless GRINHOUSE_TEST_LOG is set.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::configureLog(false, std::getenv("GRINHOUSE_TEST_LOG") == nullptr);
  return RUN_ALL_TESTS();
}
