/*
 * Checks that the opening enemy phase yields to the player within 130 frames.
 */
#include <gtest/gtest.h>
#include "harness.h"
TEST(Smoke, FirstFrames) {
  startGame();
  runFrames(130);
  EXPECT_EQ(phase, PHASE_PLAYER);
}
