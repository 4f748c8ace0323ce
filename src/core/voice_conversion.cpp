#include "core/voice_conversion.h"

#include <chrono>

#include "core/data_directory.h"
#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "host/host_adapter.h"
#include "host/host_context.h"
#include "platform/files.h"
#include "platform/process.h"
#include "services/random_numbers.h"
#include "services/text_find.h"

namespace vantor::core {
namespace {

constexpr std::string_view kFfmpegTool = "\\main\\ffmpeg.exe";
constexpr std::string_view kSilkDecoderTool = "\\main\\silk_v3_decoder.exe";
constexpr std::string_view kAmrMagic = "#!AMR";
constexpr int32_t kLeastWorkNumber = 1000;
constexpr int32_t kGreatestWorkNumber = 999999;

void logVoice(std::string_view line) {
  std::string text(line);
  host::hostLog(host::hostContext().currentRobotKey(), text);
}

std::string quoted(std::string_view path) {
  return "\"" + std::string(path) + "\"";
}

// One tool run; false when it had to be killed at the time limit.
bool runTool(const std::string& tool, const std::string& commandLine, std::string_view runDirectory,
             std::chrono::seconds limit) {
  const platform::ProgramResult result =
      platform::runProgram({tool, commandLine, std::string(runDirectory), limit});
  return result.outcome != platform::ProgramOutcome::kTimedOut;
}

}  // namespace

bool isAmrVoice(std::string_view voice) {
  return voice.starts_with(kAmrMagic);
}

std::string voiceWorkBase(std::string_view voiceFolder, int32_t n, std::string_view voicePath) {
  // The search walks GBK characters: a backslash that ends a two-byte
  // character is no separator.
  const int64_t slash =
      services::findLastText(voicePath, "\\", static_cast<int64_t>(voicePath.size()));
  const std::string_view name =
      slash == services::kNotFound ? voicePath : voicePath.substr(static_cast<size_t>(slash));
  std::string base = std::string(voiceFolder) + "\\" + std::to_string(n) + std::string(name);
  // A "." is never part of a two-byte character.
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    base.resize(dot);
  }
  return base;
}

std::string silkToPcmCommandLine(std::string_view voicePath, std::string_view base) {
  return "main\\silk_v3_decoder " + quoted(voicePath) + " " + quoted(std::string(base) + ".pcm");
}

std::string pcmToMp3CommandLine(std::string_view base) {
  return "main\\ffmpeg -f s16le -ar 24000 -ac 1 -i " + quoted(std::string(base) + ".pcm") + " " +
         quoted(std::string(base) + ".mp3");
}

std::string amrToMp3CommandLine(std::string_view voicePath, std::string_view base) {
  return "main\\ffmpeg -i " + quoted(voicePath) + " " + quoted(std::string(base) + ".mp3");
}

std::string convertVoiceToMp3(std::string_view voicePath) {
  return convertVoiceToMp3(voicePath, platform::runDirectory());
}

std::string convertVoiceToMp3(std::string_view voicePath, std::string_view runDirectory) {
  const std::string ffmpeg = std::string(runDirectory) + std::string(kFfmpegTool);
  const std::string decoder = std::string(runDirectory) + std::string(kSilkDecoderTool);
  // Without a run directory the paths would name the root of the current drive.
  if (runDirectory.empty() || !platform::fileExists(ffmpeg) || !platform::fileExists(decoder)) {
    logVoice(kVoiceToolMissingLog);
    return {};
  }
  if (!platform::fileExists(voicePath)) {
    logVoice(kVoiceInputMissingLog);
    return {};
  }

  const std::string directory = dataDirectory();
  const std::string voiceFolder = directory + "\\" + std::string(kVoiceWorkFolderName);
  const std::string base = voiceWorkBase(
      voiceFolder, services::randomInRange(kLeastWorkNumber, kGreatestWorkNumber), voicePath);
  if (!platform::isDirectory(voiceFolder)) {
    platform::createDirectory(voiceFolder);
  }
  const std::string pcm = base + ".pcm";
  const std::string mp3 = base + ".mp3";
  // A leftover of an earlier run under the same name would be taken for this
  // run's result (ffmpeg, told nothing on its standard input, keeps an
  // existing file).
  platform::removeFile(pcm);
  platform::removeFile(mp3);

  const std::string input = platform::readFileBytes(voicePath);
  const std::chrono::seconds limit(PluginConfig(directory).voiceToolTimeoutSeconds());
  bool finished = false;
  if (!isAmrVoice(input)) {
    finished = runTool(decoder, silkToPcmCommandLine(voicePath, base), runDirectory, limit) &&
               runTool(ffmpeg, pcmToMp3CommandLine(base), runDirectory, limit);
  } else {
    finished = runTool(ffmpeg, amrToMp3CommandLine(voicePath, base), runDirectory, limit);
  }

  // What a killed tool left is no result.
  std::string out = finished ? platform::readFileBytes(mp3) : std::string();
  platform::removeFile(mp3);
  platform::removeFile(pcm);
  if (!out.empty()) {
    logVoice(kVoiceConvertedLog);
    return out;
  }
  logVoice(kVoiceNotConvertedLog);
  return input;
}

}  // namespace vantor::core
