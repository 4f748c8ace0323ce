// The texts the fast-path comparisons run on: the sample documents beside the
// checkout and the parse fuzzer's seeds.
#ifndef VANTOR_TESTS_JSON_SAMPLE_TEXTS_H_
#define VANTOR_TESTS_JSON_SAMPLE_TEXTS_H_

#include <filesystem>
#include <string>
#include <vector>

namespace vantor::json::samples {

// The whole file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// The sample documents (canada, citm_catalog, twitter, UTF-8) from
// $VANTOR_DATA_DIR or the shared data beside the checkout; empty when there
// are none.
std::vector<std::string> sampleTexts();

// The seed files of the parse fuzzer, whole (their first byte is the option
// byte the fuzzer reads).
std::vector<std::string> fuzzSeedFiles();

}  // namespace vantor::json::samples

#endif  // VANTOR_TESTS_JSON_SAMPLE_TEXTS_H_
