/*
 * Loads test input from disk as whole byte strings. sampleTexts tries its candidate folders in
 * order and stops at the first that yields any text, while fuzzSeedFiles takes the entries of a
 * single folder. Both go through readFile and drop empty results, so a file that cannot be read
 * and a file without bytes look alike to the tests.
 */
#include "sample_texts.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vantor::json::samples {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> sampleTexts() {
  std::vector<std::filesystem::path> folders;
  // A variable set to nothing counts as unset; otherwise the search would start at "json" relative
  // to the working directory.
  if (const char* folder = std::getenv("VANTOR_DATA_DIR"); folder != nullptr && *folder != 0) {
    folders.emplace_back(folder);
  }
  folders.emplace_back(VANTOR_JSON_SAMPLE_DATA);
  folders.emplace_back(VANTOR_JSON_WORKTREE_SAMPLE_DATA);
  std::vector<std::string> texts;
  for (const auto& folder : folders) {
    for (const char* name : {"canada", "citm_catalog", "twitter"}) {
      std::string text = readFile(folder / "json" / (std::string(name) + ".json"));
      if (!text.empty()) {
        texts.push_back(std::move(text));
      }
    }
    // Later folders are fallbacks, not additions, so the same document is not returned from two
    // places.
    if (!texts.empty()) {
      break;
    }
  }
  return texts;
}

std::vector<std::string> fuzzSeedFiles() {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(VANTOR_JSON_FUZZ_SEEDS, error)) {
    std::string bytes = readFile(entry.path());
    if (!bytes.empty()) {
      files.push_back(std::move(bytes));
    }
  }
  return files;
}

}  // namespace vantor::json::samples
