// Stops a benchmark program whose own set-up step failed (a fixture file not
// written, a task not posted): what it went on to time would be the error
// path, or a wait that never ends.
#ifndef VANTOR_BENCH_BENCH_CHECK_H_
#define VANTOR_BENCH_BENCH_CHECK_H_

#include <cstdio>
#include <cstdlib>

inline void benchCheck(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::exit(1);
  }
}

#endif  // VANTOR_BENCH_BENCH_CHECK_H_
