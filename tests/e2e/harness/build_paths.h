// Where the build put the programs and libraries the end-to-end tests run.
// In the Windows build the paths are Wine's (drive Z: is the Linux root).
//
// Thread-safe: values.
#ifndef VANTOR_TESTS_E2E_HARNESS_BUILD_PATHS_H_
#define VANTOR_TESTS_E2E_HARNESS_BUILD_PATHS_H_

#include <filesystem>
#include <string>

namespace vantor::e2e {

// The simulated host program (tools/simulated_host).
std::filesystem::path simulatedHostProgram();
// The plugin library as the hosts load it: "Qd·Vantor·后端.dll" in the Windows
// build, the shared object natively. Empty when this build has none yet.
std::filesystem::path pluginLibrary();
// The small library of tools/test_plugin, for the harness's own tests.
std::filesystem::path testPluginLibrary();

// The voice tools a run folder's "main" gets: the ffmpeg the voice tests run
// (Debian's natively, the 32-bit Windows one in the Windows build) and the
// SILK decoder's test double (tools/silk_decoder_double).
std::filesystem::path voiceFfmpegProgram();
std::filesystem::path silkDecoderProgram();

// Returns `path` as UTF-8 bytes.
std::string utf8Path(const std::filesystem::path& path);

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_HARNESS_BUILD_PATHS_H_
