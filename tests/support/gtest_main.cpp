#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests that care about log lines capture them; the rest stay quiet.
  eng::Log::instance().set_console(false);
  return RUN_ALL_TESTS();
}
