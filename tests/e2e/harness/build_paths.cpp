/*
 * Turns the paths the build passes in as macros into file system paths, and spells a path as UTF-8
 * for the host's commands.
 */
#include "harness/build_paths.h"

#include <string_view>

#include "support/build_path.h"

namespace vantor::e2e {

std::filesystem::path simulatedHostProgram() {
  return testing::fromBuildPath(VANTOR_E2E_SIMULATED_HOST);
}

std::filesystem::path pluginLibrary() {
  return testing::fromBuildPath(VANTOR_E2E_PLUGIN);
}

std::filesystem::path testPluginLibrary() {
  return testing::fromBuildPath(VANTOR_E2E_TEST_PLUGIN);
}

std::filesystem::path voiceFfmpegProgram() {
  return testing::fromBuildPath(VANTOR_E2E_FFMPEG);
}

std::filesystem::path silkDecoderProgram() {
  return testing::fromBuildPath(VANTOR_E2E_SILK_DECODER);
}

std::string utf8Path(const std::filesystem::path& path) {
  // u8string gives UTF-8 on each platform, but its char8_t elements need copying into a char
  // string.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vantor::e2e
