// Paths of this build's own programs, which CMake hands the tests as Linux
// paths. A Windows test under Wine sees the Linux file system through drive
// Z:, so there the path is rewritten to that form.
#ifndef VANTOR_TESTS_SUPPORT_BUILD_PATH_H_
#define VANTOR_TESTS_SUPPORT_BUILD_PATH_H_

#include <filesystem>
#include <string_view>

namespace vantor::testing {

// `linuxPath` as this build opens it; the empty path for an empty text.
std::filesystem::path fromBuildPath(std::u8string_view linuxPath);

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_BUILD_PATH_H_
