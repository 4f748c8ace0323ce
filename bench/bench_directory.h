// A data folder for one benchmark program, removed with everything in it at
// exit: a test scratch folder, named natively with slashes, since the peers
// open its files with their own file calls and the plugin's side should take
// the same path.
//
// Not thread-safe to create; its paths may be used from any thread.
#ifndef VANTOR_BENCH_BENCH_DIRECTORY_H_
#define VANTOR_BENCH_BENCH_DIRECTORY_H_

#include <string>

#include "bench_check.h"
#include "platform/files.h"
#include "support/files_scratch.h"

class BenchDirectory {
 public:
  // The folder as the plugin names a data folder, with a trailing separator.
  std::string directory() const { return scratch_.native().string() + "/"; }

  // Writes `bytes` to the file `name` (GBK) and returns its path.
  std::string put(const std::string& name, const std::string& bytes) const {
    const std::string path = directory() + name;
    benchCheck(vantor::platform::writeFileBytes(path, bytes), "write a data file");
    return path;
  }

 private:
  vantor::testing::ScratchDirectory scratch_;
};

#endif  // VANTOR_BENCH_BENCH_DIRECTORY_H_
