// The paced loop never runs faster than its target: the real executable at
// a high rate, its frames counted by the benchmark's preloaded counter (one
// per frame's quit check), against the time it ran. Only an upper bound is
// checked, which a loaded machine cannot break (it can only make frames
// late); how closely each rate is held is the benchmark's to measure
// (tools/bench_pacing.cpp, in tools/benchmark.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game_process.h"
#include "harness.h"

namespace fs = std::filesystem;

class PacedProcess : public ::testing::TestWithParam<double> {};

static uint64_t framesCounted(const fs::path& file) {
  uint64_t frames = 0;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return 0;
  if (std::fread(&frames, sizeof frames, 1, in) != 1) frames = 0;
  std::fclose(in);
  return frames;
}

// From the first frame shown to SIGTERM (a second of frames), the frames
// are at most that time over the budget, with one per cent and three frames
// to spare (the frame the signal comes during, the one that takes the quit,
// the first's part before it was shown): every frame lasts its budget at
// least. The design's whole-millisecond sleep alone ran 144 at 164 a second,
// 500 at 930 and 1000 at 14,163.
TEST_P(PacedProcess, RunsNoMoreFramesThanItsRateAllows) {
  double rate = GetParam();
  TempDir dir;
  copyResources(dir.path);
  const fs::path counter = dir.path / "frames", shown = dir.path / "first-present";
  const Environment environment = {
      {"LD_PRELOAD", KESTRUNE_FRAME_COUNTER},
      {"BENCH_FRAME_COUNT_FILE", counter.string()},
      {"BENCH_FIRST_PRESENT_FILE", shown.string()},
      // The counter is preloaded before a sanitizer build's runtime.
      {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  char argument[32];
  std::snprintf(argument, sizeof argument, "%g", rate);
  GameRun run = runGameProcess(KESTRUNE_EXE, dir.path, dir.path, {argument}, true, environment);
  auto end = std::chrono::system_clock::now();
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  ASSERT_EQ(run.status, 0) << run.err;
  long long firstShownNs = std::stoll(readFile(shown));
  long long endNs = std::chrono::duration_cast<std::chrono::nanoseconds>(end.time_since_epoch()).count();
  // The signal came no later than this before the end.
  double seconds = static_cast<double>(endNs - firstShownNs) / 1e9 - run.secondsAfterSigterm;
  uint64_t frames = framesCounted(counter);
  ASSERT_GE(seconds, 0.5) << "about a second of frames ran before SIGTERM";
  EXPECT_GT(frames, 0u);
  EXPECT_LE(static_cast<double>(frames), seconds * rate * 1.01 + 3.0)
      << frames << " frames in " << seconds << " s at " << rate << " a second";
  std::printf("[ measured ] %g fps asked: %llu frames in the %.3f s from the first frame shown "
              "to SIGTERM\n",
              rate, static_cast<unsigned long long>(frames), seconds);
}

INSTANTIATE_TEST_SUITE_P(Rates, PacedProcess, ::testing::Values(144.0, 500.0, 999.0, 1000.0),
                         triedRateName);
