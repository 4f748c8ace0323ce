// A fixture for the voice tests: a data directory of its own (with a blank and
// GBK characters in its path), the Bee or cz host simulated and current, the
// SILK decoder double's record, and voice files to convert.
#ifndef VANTOR_TESTS_CORE_VOICE_FIXTURE_H_
#define VANTOR_TESTS_CORE_VOICE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_globals.h"
#include "host/bee_call_table.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/files_scratch.h"
#include "support/simulated_host.h"
#include "support/voice_tools.h"

namespace vantor::core::testing {

// `seconds` of a tone as raw PCM: s16le, one channel, 24000 samples a second,
// the format the decoder writes. `pitch` tells two voices apart.
inline std::string pcmTone(double seconds, double pitch) {
  std::string pcm;
  const int samples = static_cast<int>(seconds * 24000);
  for (int i = 0; i < samples; ++i) {
    const auto value = static_cast<int16_t>(8000 * std::sin(i * pitch * 6.283185307 / 24000));
    pcm.push_back(static_cast<char>(value & 0xFF));
    pcm.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  return pcm;
}

// A SILK file as the decoder double reads it: the magic, then the PCM.
inline std::string silkVoice(double seconds, double pitch) {
  return "#!SILK_V3" + pcmTone(seconds, pitch);
}

// An AMR-NB file of `frames` 4.75 kbit/s frames (20 ms each) with arbitrary
// bits, which every AMR decoder accepts; `seed` tells two voices apart.
inline std::string amrVoice(int frames, uint32_t seed) {
  std::string amr = "#!AMR\n";
  for (int f = 0; f < frames; ++f) {
    amr.push_back('\x04');
    for (int i = 0; i < 12; ++i) {
      seed = seed * 1103515245u + 12345u;
      amr.push_back(static_cast<char>(seed >> 24));
    }
  }
  return amr;
}

// True when `bytes` look like an MP3 file: an ID3 tag or a frame sync.
inline bool isMp3(std::string_view bytes) {
  return bytes.starts_with("ID3") ||
         (bytes.size() > 1 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
          (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0);
}

class VoiceFixture : public ::testing::Test {
 protected:
  explicit VoiceFixture(host::HostKind kind = host::HostKind::kBee)
      : host_(kind == host::HostKind::kCz ? host::kCzSeparator : host::kBeeSeparator), kind_(kind) {
    host::hostContext().trustRoutineAddress(host_.routineAddress());
    host::hostContext().setHostKind(kind);
    host::hostContext().setCurrentRobotKey(robotKey());
    host_.setDefaultReply(std::string("ROBOT1.0 ok"));
    EXPECT_TRUE(platform::createDirectory(scratch_.join("plugin data")));
    EXPECT_TRUE(platform::createDirectory(dataDirectory_.substr(0, dataDirectory_.size() - 1)));
    setDataDirectory(dataDirectory_);
  }
  ~VoiceFixture() override {
    setDataDirectory("");
    host::hostContext().setHostKind(host::HostKind::kNone);
  }

  std::string robotKey() const {
    return vantor::testing::robotKeyJson({{"api", host_.apiText()},
                                          {"plugin_id", "p1"},
                                          {"msg_id", "m1"},
                                          {"event_id", "e1"},
                                          {"app_id", "app-1"}});
  }

  // The texts of every log call the host received, in order.
  std::vector<std::string> logs() const {
    std::vector<std::string> texts;
    for (const std::vector<std::string>& fields : host_.callsOf(1)) {
      if (fields.size() > 2) {
        texts.push_back(fields[2]);
      }
    }
    return texts;
  }

  // The fields of every request of call `number`.
  std::vector<std::vector<std::string>> calls(int number) const { return host_.callsOf(number); }

  void setToolTimeLimit(int seconds) const {
    ASSERT_TRUE(platform::IniFile(dataDirectory_ + "配置.ini")
                    .write("Limits", "VoiceToolTimeoutSeconds", std::to_string(seconds)));
  }

  // The work folder, as the conversion names it.
  std::string voiceFolder() const { return dataDirectory_ + "\\voice"; }

  vantor::testing::ScratchDirectory scratch_;
  const std::string dataDirectory_ = scratch_.join("plugin data\\Qd·Vantor·后端\\");
  vantor::testing::SimulatedHost host_;
  host::HostKind kind_;
  vantor::testing::ToolRecord record_{"SILK_DOUBLE_RECORD", scratch_.join("silk record.txt")};
  const std::string runDirectory_ = vantor::testing::voiceToolsRunDirectory();
};

// How many entries the folder holds; -1 when it is missing.
inline int entryCount(const std::string& gbkFolder) {
  std::string native = gbkFolder;
  if (!platform::isDirectory(native)) {
    return -1;
  }
  std::error_code error;
#ifdef _WIN32
  const std::u16string wide = platform::codePageToUtf16(native);
  const std::filesystem::path path(std::wstring(wide.begin(), wide.end()));
#else
  for (char& c : native) {
    if (c == '\\') {
      c = '/';
    }
  }
  const std::filesystem::path path(platform::gbkToUtf8(native));
#endif
  int count = 0;
  for (auto it = std::filesystem::directory_iterator(path, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

}  // namespace vantor::core::testing

#endif  // VANTOR_TESTS_CORE_VOICE_FIXTURE_H_
