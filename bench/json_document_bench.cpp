// The native JSON model against RapidJSON and nlohmann::json on the sample
// documents: parse from UTF-8 and UTF-16, compact and indented writes, getText
// by path, memory of a parsed document, and parse time on 1x, 4x and 16x
// inputs. After the runs a table gives each ratio to the peers.
//
// The sample folder: $VANTOR_DATA_DIR, else the folder the build names (the
// shared data beside the checkout); the documents are in its json/ folder.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "json/json_document.h"
#include "platform/codec.h"

// --- Allocation counting, for the memory figures ---
//
// The benchmark's own malloc family forwards to glibc's and, while counting,
// keeps the bytes in use and their peak.
extern "C" {
// glibc's own entry points, declared by hand because the wrappers below take over the public
// names. A wrapper that called malloc or free by its usual name would call itself without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {
// Plain variables without a lock: counting is switched on only in the memory and edit reports,
// which main finishes before the benchmarks run. They start as constants, so allocations made
// before main already find counting off.
bool gCounting = false;
// Signed, because a block allocated before counting began and freed during it is subtracted
// without ever having been added.
long long gInUse = 0;
long long gPeak = 0;

// Adds or subtracts the block's usable size, which may exceed the size asked for, so that an
// allocation and its later free cancel exactly. The block must be live when this runs: after an
// allocation, but before a free. Null is ignored, which covers failed allocations and
// free(nullptr).
void counted(void* block, bool allocated) {
  if (!gCounting || block == nullptr) {
    return;
  }
  const auto size = static_cast<long long>(malloc_usable_size(block));
  gInUse += allocated ? size : -size;
  if (gInUse > gPeak) {
    gPeak = gInUse;
  }
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  counted(block, true);
  return block;
}
void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  counted(block, true);
  return block;
}
void* realloc(void* old, size_t size) {
  // The old block has to be measured and subtracted before the call, since glibc may move it and
  // release the old place. A moving realloc thus counts as a change of size, and the moment when
  // both copies exist does not show in the peak.
  counted(old, false);
  void* block = __libc_realloc(old, size);
  counted(block != nullptr ? block : old, true);
  return block;
}
void free(void* block) {
  // Must precede the real free: the size is read from the block itself.
  counted(block, false);
  __libc_free(block);
}
// Aligned blocks (the model's arena chunks come from aligned operator new).
void* aligned_alloc(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  counted(block, true);
  return block;
}
void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  counted(block, true);
  return block;
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  // This function reports failure through its return value rather than a null result, and `out` is
  // then left untouched.
  if (block == nullptr) {
    return 12;  // ENOMEM
  }
  counted(block, true);
  *out = block;
  return 0;
}
}

namespace {

using vantor::json::JsonDocument;

std::filesystem::path dataFolder() {
  // A variable that is set but empty counts as unset, so the build's folder still applies.
  if (const char* folder = std::getenv("VANTOR_DATA_DIR"); folder != nullptr && *folder != 0) {
    return folder;
  }
#ifdef VANTOR_DATA_DIR
  return VANTOR_DATA_DIR;
#else
  // With neither source, the empty path makes loadSamples look in a json folder under the working
  // directory.
  return {};
#endif
}

// A file that cannot be opened gives an empty string rather than an error; loadSamples relies on
// that to notice a missing sample. Binary mode keeps the bytes, and so the sizes behind the
// throughput figures, as they are on disk.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Sample {
  std::string name;
  std::string utf8;
  std::u16string utf16;
  std::string gbk;      // the same text in GBK ('?' for what GBK cannot hold)
  std::string path;     // a string or number deep inside, in the model's path form
  std::string pointer;  // the same as a JSON pointer, for the peers
};

// Filled once by loadSamples. registerAll hands out pointers to the elements, so nothing may be
// added or removed after it has run.
std::vector<Sample>& samples() {
  static std::vector<Sample> all;
  return all;
}

bool loadSamples() {
  // The order is part of the contract: registerAll takes entry 1 for the scaled inputs and
  // reportEdits takes entry 2 for the edits. A new sample belongs at the end.
  const struct {
    const char* name;
    const char* path;
    const char* pointer;
  } files[] = {
      {"canada", "features[0].geometry.coordinates[100][10][1]",
       "/features/0/geometry/coordinates/100/10/1"},
      {"citm_catalog", "performances[100].seatCategories[0].areas[0].areaId",
       "/performances/100/seatCategories/0/areas/0/areaId"},
      {"twitter", "statuses[50].user.screen_name", "/statuses/50/user/screen_name"},
  };
  const std::filesystem::path folder = dataFolder() / "json";
  for (const auto& file : files) {
    Sample sample{file.name,
                  readFile(folder / (std::string(file.name) + ".json")),
                  {},
                  file.path,
                  file.pointer};
    // Stopping here also keeps zero out of the memory report, which divides by the input size.
    if (sample.utf8.empty()) {
      std::fprintf(stderr, "missing sample %s in %s\n", file.name, folder.c_str());
      return false;
    }
    // The GBK text is made from the UTF-16 text, so this conversion has to come first.
    sample.utf16 =
        vantor::platform::codePageToUtf16(sample.utf8, vantor::platform::CodePage::kUtf8);
    sample.gbk = vantor::platform::utf16ToCodePage(sample.utf16);
    samples().push_back(std::move(sample));
  }
  return true;
}

// Sets the total for the whole run, so it is called after the timing loop, when the iteration
// count is final. Callers pass the UTF-8 size even when they parse UTF-16 or GBK, so throughput
// means the same document per second whatever the encoding.
void setBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// --- Parsing ---

void parseVantorUtf8(benchmark::State& state, const Sample* s) {
  for (auto _ : state) {
    // Declared inside the loop, so each iteration parses into a new document and its destruction
    // is timed as well. The peers' parse benchmarks do the same; parseOnlyVantorUtf8 and
    // freeVantor split the two costs.
    JsonDocument document;
    benchmark::DoNotOptimize(document.parseUtf8(s->utf8));
  }
  setBytes(state, s->utf8.size());
}

void parseVantorUtf16(benchmark::State& state, const Sample* s) {
  for (auto _ : state) {
    JsonDocument document;
    benchmark::DoNotOptimize(document.parseW(s->utf16));
  }
  setBytes(state, s->utf8.size());
}

void parseVantorGbk(benchmark::State& state, const Sample* s) {
  for (auto _ : state) {
    JsonDocument document;
    benchmark::DoNotOptimize(document.parse(s->gbk));
  }
  setBytes(state, s->utf8.size());
}

// Parsing alone and freeing alone, to tell the two apart.
void parseOnlyVantorUtf8(benchmark::State& state, const Sample* s) {
  std::vector<JsonDocument> documents;
  for (auto _ : state) {
    state.PauseTiming();
    // Destroys the previous iteration's document while the clock is stopped; the resize then
    // supplies an unused one. The document lives outside the loop body, so no destructor falls
    // into the timed part.
    documents.clear();
    documents.resize(1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(documents[0].parseUtf8(s->utf8));
  }
  setBytes(state, s->utf8.size());
}

void freeVantor(benchmark::State& state, const Sample* s) {
  for (auto _ : state) {
    state.PauseTiming();
    // Held by pointer so that reset() can run the destructor at a chosen point, as the only work
    // in the timed part.
    auto document = std::make_unique<JsonDocument>();
    document->parseUtf8(s->utf8);
    state.ResumeTiming();
    document.reset();
  }
  setBytes(state, s->utf8.size());
}

void parseRapidUtf8(benchmark::State& state, const Sample* s) {
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(s->utf8.c_str());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  setBytes(state, s->utf8.size());
}

// The tree is UTF-16 too, so this measures parsing without a conversion to UTF-8. char16_t is
// named because RapidJSON's default wide character is wchar_t, which is 32 bits on Linux.
void parseRapidUtf16(benchmark::State& state, const Sample* s) {
  using Utf16Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
  for (auto _ : state) {
    Utf16Document document;
    document.Parse(s->utf16.c_str());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  setBytes(state, s->utf8.size());
}

void parseNlohmannUtf8(benchmark::State& state, const Sample* s) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(nlohmann::json::parse(s->utf8));
  }
  setBytes(state, s->utf8.size());
}

void parseNlohmannUtf16(benchmark::State& state, const Sample* s) {
  for (auto _ : state) {
    // nlohmann::json keeps its strings in UTF-8, so this time includes converting the 16-bit
    // units, unlike the RapidJSON UTF-16 run.
    benchmark::DoNotOptimize(nlohmann::json::parse(s->utf16.begin(), s->utf16.end()));
  }
  setBytes(state, s->utf8.size());
}

// --- Writing ---

void writeVantor(benchmark::State& state, const Sample* s, bool pretty) {
  JsonDocument document;
  // Parsed once before the loop, so the write benchmarks time the writer alone.
  document.parseUtf8(s->utf8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.toJsonW(u"", pretty));
  }
  setBytes(state, s->utf8.size());
}

void writeVantorUtf8(benchmark::State& state, const Sample* s) {
  JsonDocument document;
  document.parseUtf8(s->utf8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.toJsonUtf8());
  }
  setBytes(state, s->utf8.size());
}

void writeVantorGbk(benchmark::State& state, const Sample* s) {
  JsonDocument document;
  document.parseUtf8(s->utf8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.toJson());
  }
  setBytes(state, s->utf8.size());
}

void writeRapid(benchmark::State& state, const Sample* s, bool pretty) {
  rapidjson::Document document;
  document.Parse(s->utf8.c_str());
  for (auto _ : state) {
    // A new buffer for each iteration, so the cost of growing the output from empty is timed, as
    // it is for a peer that returns a new string.
    rapidjson::StringBuffer buffer;
    if (pretty) {
      rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
      // One tab per level, matching dump(1, '\t') in writeNlohmann, so that both peers produce the
      // same indentation.
      writer.SetIndent('\t', 1);
      document.Accept(writer);
    } else {
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      document.Accept(writer);
    }
    benchmark::DoNotOptimize(buffer.GetString());
  }
  setBytes(state, s->utf8.size());
}

void writeNlohmann(benchmark::State& state, const Sample* s, bool pretty) {
  const nlohmann::json document = nlohmann::json::parse(s->utf8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pretty ? document.dump(1, '\t') : document.dump());
  }
  setBytes(state, s->utf8.size());
}

// --- Reading by path ---

void getTextVantor(benchmark::State& state, const Sample* s) {
  JsonDocument document;
  document.parseUtf8(s->utf8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.getText(s->path));
  }
  state.SetItemsProcessed(state.iterations());
}

void getTextRapid(benchmark::State& state, const Sample* s) {
  rapidjson::Document document;
  document.Parse(s->utf8.c_str());
  for (auto _ : state) {
    // The Pointer is built inside the loop, so reading the pointer text is timed together with the
    // walk. The nlohmann version does likewise, and both stop at the value without turning it into
    // text.
    const rapidjson::Value* value = rapidjson::Pointer(s->pointer.c_str()).Get(document);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void getTextNlohmann(benchmark::State& state, const Sample* s) {
  const nlohmann::json document = nlohmann::json::parse(s->utf8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.at(nlohmann::json::json_pointer(s->pointer)));
  }
  state.SetItemsProcessed(state.iterations());
}

// --- Linear time: one document repeated 1, 4 and 16 times in an array ---

std::map<int, std::string>& scaledInputs() {
  static std::map<int, std::string> inputs;
  return inputs;
}

void parseScaled(benchmark::State& state, int factor) {
  // The factor must be one that registerAll has stored, because operator[] would insert an empty
  // text for any other. Map entries do not move, so the reference holds for the whole run.
  const std::string& text = scaledInputs()[factor];
  for (auto _ : state) {
    JsonDocument document;
    benchmark::DoNotOptimize(document.parseUtf8(text));
  }
  setBytes(state, text.size());
}

// --- Memory of one parsed document ---

template <typename Parse>
void measure(const char* library, const Sample& s, Parse parse) {
  // The counters are cleared before counting starts, so each library is measured from zero and
  // earlier live blocks are left out.
  gInUse = 0;
  gPeak = 0;
  gCounting = true;
  long long retained = 0;
  {
    auto document = parse();
    // Read while the document is still alive: what remains is the tree itself, while the peak also
    // includes the parser's temporary blocks. For a 1,000,000-byte input, 2,500,000 retained bytes
    // print as 2.50x.
    retained = gInUse;
    benchmark::DoNotOptimize(document);
  }
  // Off before printing, so that stdio's own allocations stay out of the figures.
  gCounting = false;
  std::printf("%-14s %-10s input %8zu  retained %9lld (%5.2fx)  peak %9lld (%5.2fx)\n",
              s.name.c_str(), library, s.utf8.size(), retained,
              static_cast<double>(retained) / static_cast<double>(s.utf8.size()), gPeak,
              static_cast<double>(gPeak) / static_cast<double>(s.utf8.size()));
}

void reportMemory() {
  std::printf("Memory of a parsed document (bytes from malloc, and the ratio to the input):\n");
  for (const Sample& s : samples()) {
    measure("vantor", s, [&] {
      // On the heap so that the document object itself is counted too; the peers below are held
      // the same way.
      auto document = std::make_unique<JsonDocument>();
      document->parseUtf8(s.utf8);
      return document;
    });
    measure("rapidjson", s, [&] {
      auto document = std::make_unique<rapidjson::Document>();
      document->Parse(s.utf8.c_str());
      return document;
    });
    measure("nlohmann", s,
            [&] { return std::make_unique<nlohmann::json>(nlohmann::json::parse(s.utf8)); });
  }
  std::printf("\n");
}

// --- A long-edited document: one million set/remove edits on a parsed one ---

void reportEdits() {
  const Sample& s = samples()[2];  // twitter
  gInUse = 0;
  gPeak = 0;
  gCounting = true;
  {
    JsonDocument document;
    document.parseUtf8(s.utf8);
    // Taken right after the parse, as the starting point that the figure after the edits is to be
    // read against.
    const long long parsed = gInUse;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000000; ++i) {
      // The numbers wrap at 1,000, so the edits name at most 1,000 different keys however long the
      // loop runs. Memory that keeps growing would therefore come from space not reused, not from
      // a larger tree.
      const std::string key = "edits.k" + std::to_string(i % 1000);
      // Two sets, then a remove, with the types changing between rounds: k0 is set to a string at
      // i = 0, to an integer at i = 1000, and removed at i = 2000, since 2000 * 7 % 1000 is 0.
      // Early removes name keys not set yet, such as k14 at i = 2.
      if (i % 3 == 2) {
        document.removeMember("edits", "k" + std::to_string((i * 7) % 1000));
      } else if (i % 3 == 1) {
        document.setInt64(key, i);
      } else {
        document.setString(key, "value " + std::to_string(i));
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Must be read before the fresh document exists. The fresh one's share is then the difference:
    // with 5,000,000 bytes here and 9,000,000 for both, it takes 4,000,000 and the ratio prints as
    // 1.25.
    const long long edited = gInUse;
    JsonDocument fresh;
    fresh.parseUtf8(document.toJsonUtf8());
    // The JSON text passed to the parse was a temporary and is already freed, so only the two
    // documents add to this figure.
    const long long both = gInUse;
    std::printf(
        "1M set/remove edits on %s: %.0f edits/s; in use after parse %lld, after the "
        "edits %lld, a fresh parse of the edited tree %lld (edited / fresh %.2f)\n\n",
        s.name.c_str(), 1e6 / seconds, parsed, edited, both - edited,
        static_cast<double>(edited) / static_cast<double>(both - edited));
  }
  gCounting = false;
}

// --- Ratios after the run ---

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Prints the usual console lines through the base class and keeps each time for printRatios. If
  // a name is reported more than once, the last run wins.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Time per iteration in the run's own time unit. The unit cancels out because the values are
      // only divided by each other.
      seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  void printRatios() const {
    std::printf("\nRatios (peer time / vantor time; above 1 means vantor is faster):\n");
    // These words and the library names below are joined into the keys under which registerAll
    // registers the benchmarks. A name changed in one place only would print as 0.00.
    const char* operations[] = {"parse_utf8", "parse_utf16", "write_compact", "write_pretty",
                                "get_text"};
    for (const char* op : operations) {
      for (const Sample& s : samples()) {
        const double own = find(std::string(op) + "/vantor/" + s.name);
        std::printf("%-14s %-13s", op, s.name.c_str());
        for (const char* peer : {"rapidjson", "nlohmann"}) {
          const double other = find(std::string(op) + "/" + peer + "/" + s.name);
          // For example, a peer at 300 against 100 here prints 3.00. A benchmark left out by a
          // filter has time 0 and prints 0.00 instead of dividing by zero.
          std::printf("  %s %6.2f", peer, own > 0 && other > 0 ? other / own : 0.0);
        }
        std::printf("\n");
      }
    }
    std::printf("\nAgainst RapidJSON's UTF-8 DOM parse and Writer (peer time / vantor time):\n");
    for (const Sample& s : samples()) {
      // One baseline per direction: the UTF-16 and GBK figures are also set against RapidJSON's
      // plain UTF-8 time, so they include the price of the other encoding.
      const double parse = find("parse_utf8/rapidjson/" + s.name);
      const double write = find("write_compact/rapidjson/" + s.name);
      // The last column of this table passes the GBK parse as `peer` and the UTF-8 parse as `own`,
      // so there a value above 1 means that GBK is slower.
      const auto ratio = [](double peer, double own) { return own > 0 ? peer / own : 0.0; };
      std::printf(
          "%-13s parseUtf8 %5.2f  parseW %5.2f  parse(GBK) %5.2f  toJsonUtf8 %5.2f"
          "  toJson(GBK) %5.2f  toJsonW %5.2f  GBK/UTF-8 parse time %4.2f\n",
          s.name.c_str(), ratio(parse, find("parse_utf8/vantor/" + s.name)),
          ratio(parse, find("parse_utf16/vantor/" + s.name)),
          ratio(parse, find("parse_gbk/vantor/" + s.name)),
          ratio(write, find("write_compact_utf8/vantor/" + s.name)),
          ratio(write, find("write_compact_gbk/vantor/" + s.name)),
          ratio(write, find("write_compact/vantor/" + s.name)),
          ratio(find("parse_gbk/vantor/" + s.name), find("parse_utf8/vantor/" + s.name)));
    }
    const double one = find("parse_scaled/1x");
    std::printf("\nLinear time: time per byte against 1x:");
    for (const char* scale : {"4x", "16x"}) {
      const int factor = scale[0] == '4' ? 4 : 16;
      const double time = find(std::string("parse_scaled/") + scale);
      // Near 1 means linear: if 1x takes 2 and 16x takes 32, this prints 1.00, and 64 would print
      // 2.00. The factor stands in for the byte count, as the added brackets and commas are
      // negligible.
      std::printf("  %s %.2f", scale, one > 0 ? time / (one * factor) : 0.0);
    }
    std::printf("\n");
  }

 private:
  // A lookup that adds nothing; 0 means the benchmark did not run, and the callers test for it
  // before dividing.
  double find(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

  std::map<std::string, double> seconds_;
};

void registerAll() {
  for (const Sample& s : samples()) {
    // Points into the vector behind samples() and is used only when the benchmarks run, long after
    // this loop has ended.
    const Sample* p = &s;
    const std::string& n = s.name;
    benchmark::RegisterBenchmark(("parse_utf8/vantor/" + n).c_str(), parseVantorUtf8, p);
    benchmark::RegisterBenchmark(("parse_utf8/rapidjson/" + n).c_str(), parseRapidUtf8, p);
    benchmark::RegisterBenchmark(("parse_utf8/nlohmann/" + n).c_str(), parseNlohmannUtf8, p);
    benchmark::RegisterBenchmark(("parse_utf16/vantor/" + n).c_str(), parseVantorUtf16, p);
    benchmark::RegisterBenchmark(("parse_gbk/vantor/" + n).c_str(), parseVantorGbk, p);
    benchmark::RegisterBenchmark(("parse_only_utf8/vantor/" + n).c_str(), parseOnlyVantorUtf8, p);
    benchmark::RegisterBenchmark(("free/vantor/" + n).c_str(), freeVantor, p);
    benchmark::RegisterBenchmark(("parse_utf16/rapidjson/" + n).c_str(), parseRapidUtf16, p);
    benchmark::RegisterBenchmark(("parse_utf16/nlohmann/" + n).c_str(), parseNlohmannUtf16, p);
    // The trailing flag chooses compact (false) or indented (true) output, so one function serves
    // both groups of names.
    benchmark::RegisterBenchmark(("write_compact/vantor/" + n).c_str(), writeVantor, p, false);
    benchmark::RegisterBenchmark(("write_compact_utf8/vantor/" + n).c_str(), writeVantorUtf8, p);
    benchmark::RegisterBenchmark(("write_compact_gbk/vantor/" + n).c_str(), writeVantorGbk, p);
    benchmark::RegisterBenchmark(("write_compact/rapidjson/" + n).c_str(), writeRapid, p, false);
    benchmark::RegisterBenchmark(("write_compact/nlohmann/" + n).c_str(), writeNlohmann, p, false);
    benchmark::RegisterBenchmark(("write_pretty/vantor/" + n).c_str(), writeVantor, p, true);
    benchmark::RegisterBenchmark(("write_pretty/rapidjson/" + n).c_str(), writeRapid, p, true);
    benchmark::RegisterBenchmark(("write_pretty/nlohmann/" + n).c_str(), writeNlohmann, p, true);
    benchmark::RegisterBenchmark(("get_text/vantor/" + n).c_str(), getTextVantor, p);
    benchmark::RegisterBenchmark(("get_text/rapidjson/" + n).c_str(), getTextRapid, p);
    benchmark::RegisterBenchmark(("get_text/nlohmann/" + n).c_str(), getTextNlohmann, p);
  }
  const std::string& base = samples()[1].utf8;  // citm_catalog
  for (int factor : {1, 4, 16}) {
    std::string text = "[";
    for (int i = 0; i < factor; ++i) {
      // Factor 4 gives [d,d,d,d], where d is the whole document: valid JSON whose size grows with
      // the factor while its content stays alike.
      text += (i == 0 ? "" : ",") + base;
    }
    scaledInputs()[factor] = text + "]";
    benchmark::RegisterBenchmark(("parse_scaled/" + std::to_string(factor) + "x").c_str(),
                                 parseScaled, factor);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!loadSamples()) {
    return 1;
  }
  // Both reports run before the library reads its flags, so they appear whatever filter is given.
  // Counting is off again before the first benchmark, which leaves the malloc wrappers only a flag
  // test there.
  reportMemory();
  reportEdits();
  // The benchmarks depend on the loaded samples, and must be registered before the run below looks
  // for them.
  registerAll();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Only now are the reporter's times complete.
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
