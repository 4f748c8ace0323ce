#include "harness/build_paths.h"

#include <string_view>

namespace vantor::e2e {
namespace {

// The build's Linux path; in the Windows build seen through drive Z:.
std::filesystem::path fromBuild(std::u8string_view linuxPath) {
  if (linuxPath.empty())
    return {};
#if defined(_WIN32)
  std::u8string windows = u8"Z:";
  for (char8_t c : linuxPath)
    windows += c == u8'/' ? u8'\\' : c;
  return std::filesystem::path(windows);
#else
  return std::filesystem::path(linuxPath);
#endif
}

}  // namespace

std::filesystem::path simulatedHostProgram() {
  return fromBuild(VANTOR_E2E_SIMULATED_HOST);
}

std::filesystem::path pluginLibrary() {
  return fromBuild(VANTOR_E2E_PLUGIN);
}

std::filesystem::path testPluginLibrary() {
  return fromBuild(VANTOR_E2E_TEST_PLUGIN);
}

std::filesystem::path voiceFfmpegProgram() {
  return fromBuild(VANTOR_E2E_FFMPEG);
}

std::filesystem::path silkDecoderProgram() {
  return fromBuild(VANTOR_E2E_SILK_DECODER);
}

std::string utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vantor::e2e
