#include <benchmark/benchmark.h>

#include "platform/system/HugePages.h"

// The frames measured here are the game's: they get the heap the game gets.
int main(int argc, char** argv) {
  kp::RestartWithHugePages(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
