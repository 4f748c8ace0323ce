// convertVoiceToMp3: a downloaded voice file (SILK or AMR) as MP3 bytes, made
// by the two outside tools in the folder "main" of the run directory
// (silk_v3_decoder.exe, ffmpeg.exe), with work files in the data directory's
// folder "voice".
//
// Thread-safe: every conversion has work files of its own.
#ifndef VANTOR_CORE_VOICE_CONVERSION_H_
#define VANTOR_CORE_VOICE_CONVERSION_H_

#include <string>
#include <string_view>

namespace vantor::core {

// Returns the MP3 bytes of the voice file `voicePath`; the file's own bytes
// when a tool produced nothing; the empty result when a tool or the file is
// missing. Each failure is logged.
std::string convertVoiceToMp3(std::string_view voicePath);

}  // namespace vantor::core

#endif  // VANTOR_CORE_VOICE_CONVERSION_H_
