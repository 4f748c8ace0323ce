// convertVoiceToMp3: a downloaded voice file (SILK or AMR) as MP3 bytes, made
// by the two outside tools in the folder "main" of the run directory
// (silk_v3_decoder.exe, ffmpeg.exe), with work files in the data directory's
// folder "voice".
//
// The tools are found and run by absolute path, in the run directory, so that
// no change of the host process's current folder misleads them. Each gets the
// null device as standard input and the time limit of the setting
// VoiceToolTimeoutSeconds; a tool that is still running then is killed and
// counts as having produced nothing.
//
// Thread-safe: every conversion has work files of its own.
#ifndef VANTOR_CORE_VOICE_CONVERSION_H_
#define VANTOR_CORE_VOICE_CONVERSION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::core {

inline constexpr std::string_view kVoiceToolMissingLog = "silk解码->缺少语音转码库，请自行下载";
inline constexpr std::string_view kVoiceInputMissingLog = "silk解码->音频文件不存在";
inline constexpr std::string_view kVoiceConvertedLog = "silk解码->解码成功";
inline constexpr std::string_view kVoiceNotConvertedLog = "silk解码->解码返回空，已返回原数据";

// Returns the MP3 bytes of the voice file `voicePath`; the file's own bytes
// when a tool produced nothing; the empty result when a tool or the file is
// missing. Each failure is logged.
std::string convertVoiceToMp3(std::string_view voicePath);

// The same with the tools of `runDirectory` (a GBK path without a trailing
// backslash) instead of the process's run directory.
std::string convertVoiceToMp3(std::string_view voicePath, std::string_view runDirectory);

// True when `voice` is AMR (begins with "#!AMR"); every other file is taken as
// SILK.
bool isAmrVoice(std::string_view voice);

// The work files' name without extension: `voiceFolder`, a backslash, `n` and
// the file name of `voicePath` (after its last backslash), cut before the last
// "." of the whole text.
std::string voiceWorkBase(std::string_view voiceFolder, int32_t n, std::string_view voicePath);

// The tools' command lines: SILK to PCM, PCM to MP3, AMR to MP3.
std::string silkToPcmCommandLine(std::string_view voicePath, std::string_view base);
std::string pcmToMp3CommandLine(std::string_view base);
std::string amrToMp3CommandLine(std::string_view voicePath, std::string_view base);

}  // namespace vantor::core

#endif  // VANTOR_CORE_VOICE_CONVERSION_H_
