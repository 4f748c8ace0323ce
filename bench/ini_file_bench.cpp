// INI reads and writes in the shape of a busy bot's reply-window file (one
// section per group, one ~1 KB value each), against libinih parsing the same
// file once. A read is to cost no more than that parse; the counters of
// BM_ReadAgainstInih give both in the same run and their ratio.
#include <benchmark/benchmark.h>
#include <ini.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "bench_check.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/number_text.h"

namespace {

using vantor::platform::IniFile;

constexpr const char* kKey = "机器人";

std::string sectionName(int index) {
  std::string name = "group";
  return name.append(vantor::platform::formatInteger(index));
}

// A file of `sections` sections, written once per size and removed at exit.
class ReplyWindowFile {
 public:
  explicit ReplyWindowFile(int sections) {
    char folder[] = "/tmp/vantor-ini-bench-XXXXXX";
    folder_ = mkdtemp(folder) != nullptr ? folder : "/tmp";
    path_ = folder_ + "/" + vantor::platform::formatInteger(sections) + ".txt";
    const std::string value = "{\"api\":\"1234567\",\"msg_id\":\"" + std::string(960, 'm') + "\"}";
    std::string text;
    for (int i = 0; i < sections; ++i) {
      text.append("[").append(sectionName(i)).append("]\r\n");
      text.append(kKey).append("=").append(value).append("\r\n");
    }
    benchCheck(vantor::platform::writeFileBytes(path_, text), "write the settings file");
  }
  ReplyWindowFile(const ReplyWindowFile&) = delete;
  ReplyWindowFile& operator=(const ReplyWindowFile&) = delete;
  ~ReplyWindowFile() {
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }

  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

const ReplyWindowFile& fileOf(int sections) {
  static ReplyWindowFile small(100), medium(1000), large(10000);
  return sections <= 100 ? small : sections <= 1000 ? medium : large;
}

struct InihLookup {
  const char* section;
  const char* key;
  std::string value;
};

int inihHandler(void* user, const char* section, const char* name, const char* value) {
  auto* lookup = static_cast<InihLookup*>(user);
  if (std::strcmp(section, lookup->section) == 0 && std::strcmp(name, lookup->key) == 0) {
    lookup->value = value;
  }
  return 1;
}

std::string inihRead(const std::string& path, const std::string& section) {
  InihLookup lookup{section.c_str(), kKey, {}};
  ini_parse(path.c_str(), inihHandler, &lookup);
  return lookup.value;
}

// The last section: the lookup walks the whole file, as inih's parse does.
void BM_IniRead(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const IniFile ini(fileOf(sections).path());
  const std::string section = sectionName(sections - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ini.read(section, kKey));
  }
}

void BM_InihParse(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string section = sectionName(sections - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(inihRead(fileOf(sections).path(), section));
  }
}

void BM_IniWrite(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const IniFile ini(fileOf(sections).path());
  const std::string section = sectionName(sections / 2);
  std::string value(1000, 'a');
  for (auto _ : state) {
    value[0] = value[0] == 'a' ? 'b' : 'a';
    benchmark::DoNotOptimize(ini.write(section, kKey, value));
  }
}

double seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both in one loop, so that the ratio compares like with like.
void BM_ReadAgainstInih(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const IniFile ini(fileOf(sections).path());
  const std::string section = sectionName(sections - 1);
  double ours = 0;
  double inih = 0;
  for (auto _ : state) {
    const double start = seconds();
    benchmark::DoNotOptimize(ini.read(section, kKey));
    const double middle = seconds();
    benchmark::DoNotOptimize(inihRead(fileOf(sections).path(), section));
    ours += middle - start;
    inih += seconds() - middle;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["vantor_us"] = ours / runs * 1e6;
  state.counters["inih_us"] = inih / runs * 1e6;
  state.counters["ratio"] = inih > 0 ? ours / inih : 0;
}

BENCHMARK(BM_IniRead)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InihParse)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IniWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAgainstInih)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
