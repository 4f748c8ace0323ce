// convertVoiceToMp3 with the SILK decoder's double and a real ffmpeg.
#include "core/voice_conversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/process.h"
#include "voice_fixture.h"

namespace vantor::core {
namespace {

using testing::amrVoice;
using testing::silkVoice;
using testing::VoiceFixture;
using vantor::testing::withSlashes;

// Exercises the conversion of a recorded voice file to MP3 at two levels. Plain TEST cases compare
// the pure helpers (format check, work file base, tool command lines) with literal results. The
// fixture tests then write a voice file, run the conversion against a run folder and check the
// returned bytes, the log texts and what stays in the work folder. The random number in the work
// file names is read back from the recorded command line, so the expected line can be rebuilt with
// the same helpers.
struct FormatCase {
  std::string bytes;
  bool amr;
};

// The table pins a case-sensitive match of the five bytes "#!AMR" at offset 0. Nothing need follow
// them, so "#!AMR-WB\n" counts as AMR too, while a leading blank or a missing "R" does not.
TEST(VoiceFormatTest, OnlyTheAmrMagicMakesAmr) {
  const FormatCase cases[] = {
      {"#!AMR\n\x04", true},    {"#!AMR", true},     {"#!AMR-WB\n", true}, {"#!AM", false},
      {"#!amr\n", false},       {" #!AMR\n", false}, {"", false},          {"#!SILK_V3", false},
      {"\x02#!SILK_V3", false}, {"ID3\x04", false},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(isAmrVoice(c.bytes), c.amr) << c.bytes;
  }
}

struct BaseCase {
  std::string folder;
  int32_t n;
  std::string voicePath;
  std::string base;
};

// The base is the folder, a backslash, the number and the file name run together, and then
// everything from the last dot on is dropped. So "F", 999999 and "C:\a\v.1.mp3" give
// "F\999999v.1": only ".mp3" goes.
TEST(VoiceWorkBaseTest, FolderNumberAndFileNameCutAtTheLastDot) {
  const BaseCase cases[] = {
      {"D\\\\voice", 4711, "D\\\\缓存\\qd_1718000000.mp3", "D\\\\voice\\4711qd_1718000000"},
      {"F", 1000, "qd.mp3", "F\\1000qd"},
      {"F", 999999, "C:\\a\\v.1.mp3", "F\\999999v.1"},
      {"F", 5, "C:\\a\\noext", "F\\5noext"},
      // The cut looks at the whole text, so a dot of the folder counts when the
      // name has none.
      {"C:\\x.y\\voice", 5, "C:\\a\\noext", "C:\\x"},
      // "誠" ends with the byte of a backslash, which is no separator.
      {"F", 7, "C:\\a\\誠b.mp3", "F\\7誠b"},
      {"F", 7, "C:\\a\\", "F\\7"},
  };
  for (const BaseCase& c : cases) {
    EXPECT_EQ(voiceWorkBase(c.folder, c.n, c.voicePath), c.base) << c.voicePath;
  }
}

// The blank in "qd_1 7" shows why the paths are quoted: unquoted, each would split into two
// arguments. Raw PCM has no header, so ffmpeg must be told format, rate and channels before -i; an
// AMR file describes itself and needs none of that.
TEST(VoiceCommandLineTest, TheToolsGetQuotedPathsAfterTheirOptions) {
  const std::string in = "D\\\\缓存\\qd_1 7.mp3";
  const std::string base = "D\\\\voice\\4711qd_1 7";
  EXPECT_EQ(silkToPcmCommandLine(in, base),
            "main\\silk_v3_decoder \"D\\\\缓存\\qd_1 7.mp3\" \"D\\\\voice\\4711qd_1 7.pcm\"");
  EXPECT_EQ(pcmToMp3CommandLine(base),
            "main\\ffmpeg -f s16le -ar 24000 -ac 1 -i \"D\\\\voice\\4711qd_1 7.pcm\" "
            "\"D\\\\voice\\4711qd_1 7.mp3\"");
  EXPECT_EQ(amrToMp3CommandLine(in, base),
            "main\\ffmpeg -i \"D\\\\缓存\\qd_1 7.mp3\" \"D\\\\voice\\4711qd_1 7.mp3\"");
}

class VoiceConversionTest : public VoiceFixture {
 protected:
  // A voice file in the cache folder, as the voice send leaves it.
  std::string voiceFile(std::string_view bytes) {
    // dataDirectory_ already ends with a backslash, so the path holds two in a row, the same shape
    // as "D\\voice" in the tables above.
    const std::string folder = dataDirectory_ + "\\缓存";
    platform::createDirectory(folder);
    const std::string path = folder + "\\qd_1718000000.mp3";
    // The name is fixed, so a later call in the same test replaces the earlier voice. EXPECT is
    // used because ASSERT cannot return from a function that yields a value.
    EXPECT_TRUE(platform::writeFileBytes(path, bytes));
    return path;
  }

  std::string convert(const std::string& path) { return convertVoiceToMp3(path, runDirectory_); }
};

struct ToolCase {
  bool ffmpeg;
  bool decoder;
};

TEST_F(VoiceConversionTest, AMissingToolRunsNothingAndGivesNoBytes) {
  const ToolCase cases[] = {{false, false}, {false, true}, {true, false}};
  // A valid SILK voice, so the absent tool is the one reason left for the conversion to refuse.
  const std::string voice = voiceFile(silkVoice(0.1, 440));
  for (const ToolCase& c : cases) {
    // A run folder with only some tools; the double would record a run.
    vantor::testing::ScratchDirectory run;
    ASSERT_TRUE(platform::createDirectory(run.join("main")));
    if (c.ffmpeg) {
      ASSERT_TRUE(platform::writeFileBytes(run.join("main\\ffmpeg.exe"), "not run"));
    }
    if (c.decoder) {
      ASSERT_TRUE(platform::writeFileBytes(run.join("main\\silk_v3_decoder.exe"), "not run"));
    }
    // Drops the requests of the previous round; logs() would otherwise return their texts as well
    // and the one-element comparison would fail.
    host_.clearRequests();
    EXPECT_EQ(convertVoiceToMp3(voice, run.path()), "");
    EXPECT_EQ(logs(), std::vector<std::string>{std::string(kVoiceToolMissingLog)});
    // entryCount gives -1 for a folder that does not exist and 0 for an empty one, so this also
    // proves the work folder was not created.
    EXPECT_EQ(testing::entryCount(voiceFolder()), -1) << "no conversion began";
  }
  // No run directory found: no tool path is made up from nothing.
  host_.clearRequests();
  EXPECT_EQ(convertVoiceToMp3(voice, ""), "");
  EXPECT_EQ(logs(), std::vector<std::string>{std::string(kVoiceToolMissingLog)});
}

TEST_F(VoiceConversionTest, AMissingVoiceFileGivesNoBytes) {
  EXPECT_EQ(convert(dataDirectory_ + "\\缓存\\qd_1.mp3"), "");
  EXPECT_EQ(logs(), std::vector<std::string>{std::string(kVoiceInputMissingLog)});
  EXPECT_FALSE(record_.exists());
  EXPECT_EQ(testing::entryCount(voiceFolder()), -1);
}

TEST_F(VoiceConversionTest, SilkIsDecodedAndEncodedToMp3) {
  ASSERT_EQ(testing::entryCount(voiceFolder()), -1) << "made by the first conversion";
  for (const std::string& voice : {silkVoice(0.3, 440), "\x02" + silkVoice(0.3, 660)}) {
    host_.clearRequests();
    const std::string path = voiceFile(voice);
    const std::string mp3 = convert(path);
    EXPECT_TRUE(testing::isMp3(mp3)) << mp3.substr(0, 16);
    // A lone ID3 tag would satisfy isMp3, so a minimum size is asked for as well.
    EXPECT_GT(mp3.size(), 500u);
    EXPECT_EQ(logs(), std::vector<std::string>{std::string(kVoiceConvertedLog)});
    EXPECT_EQ(platform::readFileBytes(path), voice) << "the voice file itself stays";
    // Zero entries means the intermediate .pcm and the finished .mp3 are both gone once the bytes
    // have been returned.
    EXPECT_EQ(testing::entryCount(voiceFolder()), 0) << "made, reused, and left empty";

    // The decoder ran in the run folder with the command line of its table.
    ASSERT_TRUE(record_.exists());
    const std::vector<std::string> line = record_.commandLine();
#ifdef _WIN32
    // The text exactly, with the random number the conversion drew.
    ASSERT_EQ(line.size(), 1u);
    const std::string folder = voiceFolder() + "\\";
    const size_t at = line[0].find(folder);
    ASSERT_NE(at, std::string::npos) << line[0];
    // stoi stops at the first character that is no digit: "4711qd_1718000000" yields 4711. This
    // relies on the voice file's name starting with a letter.
    const int32_t n = std::stoi(line[0].substr(at + folder.size()));
    EXPECT_EQ(line[0], silkToPcmCommandLine(path, voiceWorkBase(voiceFolder(), n, path)));
    EXPECT_EQ(platform::pathIdentity(record_.folder()), platform::pathIdentity(runDirectory_));
#else
    // Natively the same pieces as arguments, each read as a path.
    ASSERT_EQ(line.size(), 3u);
    const std::string folder = withSlashes(voiceFolder() + "\\");
    ASSERT_TRUE(line[2].starts_with(folder)) << line[2];
    const int32_t n = std::stoi(line[2].substr(folder.size()));
    EXPECT_EQ(line, (std::vector<std::string>{
                        "main/silk_v3_decoder", withSlashes(path),
                        withSlashes(voiceWorkBase(voiceFolder(), n, path) + ".pcm")}));
    EXPECT_EQ(platform::pathIdentity(record_.folder()), platform::pathIdentity(runDirectory_));
#endif
  }
}

TEST_F(VoiceConversionTest, AmrIsEncodedToMp3InOneStep) {
  // 25 frames of 20 ms make half a second of sound.
  const std::string path = voiceFile(amrVoice(25, 7));
  const std::string mp3 = convert(path);
  EXPECT_TRUE(testing::isMp3(mp3)) << mp3.substr(0, 16);
  EXPECT_EQ(logs(), std::vector<std::string>{std::string(kVoiceConvertedLog)});
  EXPECT_FALSE(record_.exists()) << "the SILK decoder is not run for AMR";
  EXPECT_EQ(testing::entryCount(voiceFolder()), 0);
}

TEST_F(VoiceConversionTest, NothingProducedGivesTheInputBack) {
  // The decoder writes nothing, fails on what is no SILK, or reads an empty file.
  for (const std::string voice : {"SILK-DOUBLE:NOTHING", "not a voice at all", ""}) {
    host_.clearRequests();
    const std::string path = voiceFile(voice);
    EXPECT_EQ(convert(path), voice);
    // For the empty voice the returned "" looks just like the result of a missing tool or file;
    // the log text tells them apart.
    EXPECT_EQ(logs(), std::vector<std::string>{std::string(kVoiceNotConvertedLog)});
    EXPECT_EQ(testing::entryCount(voiceFolder()), 0);
  }
}

TEST_F(VoiceConversionTest, ATimedOutToolIsKilledAndTheInputComesBack) {
  // Written to the settings file before the conversion starts, so the hanging decoder is given one
  // second.
  setToolTimeLimit(1);
  const std::string voice = "SILK-DOUBLE:HANG";
  const std::string path = voiceFile(voice);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(convert(path), voice);
  // Leaves one second beyond the limit for starting, killing and cleaning up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(logs(), std::vector<std::string>{std::string(kVoiceNotConvertedLog)});
  EXPECT_EQ(testing::entryCount(voiceFolder()), 0);
  // On Windows a file still held open without delete sharing cannot be removed.
  EXPECT_TRUE(platform::removeFile(path)) << "the killed decoder holds no file";
}

// The same conversions with ffmpeg's recording wrapper in the real one's
// place: ffmpeg gets exactly the command lines of its table.
class RecordedFfmpegTest : public VoiceConversionTest {
 protected:
  // Converts with the recording wrapper as ffmpeg.
  std::string convertRecorded(const std::string& path) {
    return convertVoiceToMp3(path, vantor::testing::recordingToolsRunDirectory());
  }

  // The number the conversion drew, read from the recorded output path.
  int32_t drawnNumber() const {
    const std::vector<std::string> line = ffmpeg_.commandLine();
    // The output path comes last in both shapes of the record: at the end of the single Windows
    // text, or as the final argument elsewhere.
    const std::string text = line.empty() ? std::string() : line.back();
#ifdef _WIN32
    const std::string folder = voiceFolder() + "\\";
#else
    const std::string folder = withSlashes(voiceFolder() + "\\");
#endif
    // Searches from the end because the SILK line names the work folder twice on Windows, first
    // for the .pcm input and then for the .mp3 output. With no record the text is empty and the
    // result is -1, which makes the comparison fail rather than throw.
    const size_t at = text.rfind(folder);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + folder.size()));
  }

  // What the wrapper saw for the command line `expected`.
  std::vector<std::string> asRecorded(const std::string& expected) const {
#ifdef _WIN32
    return {expected};
#else
    std::vector<std::string> pieces;
    // Splitting happens in UTF-16 because a GBK character may end with the backslash byte, which
    // the quoting rules would misread.
    for (const std::u16string& piece :
         platform::splitCommandLine(platform::codePageToUtf16(expected))) {
      pieces.push_back(withSlashes(platform::utf16ToCodePage(piece)));
    }
    return pieces;
#endif
  }

  // Base classes are constructed first, so scratch_ is ready for use here.
  vantor::testing::ToolRecord ffmpeg_{"FFMPEG_RECORD", scratch_.join("ffmpeg record.txt")};
  vantor::testing::ScopedPathVariable real_{"FFMPEG_REAL", vantor::testing::realFfmpeg()};
};

TEST_F(RecordedFfmpegTest, SilkRoadGivesFfmpegThePcmLine) {
  const std::string path = voiceFile(silkVoice(0.3, 440));
  EXPECT_TRUE(testing::isMp3(convertRecorded(path)));
  ASSERT_TRUE(ffmpeg_.exists());
  // The number is known only after the conversion has run, so the expected base is built from the
  // record.
  const std::string base = voiceWorkBase(voiceFolder(), drawnNumber(), path);
  EXPECT_EQ(ffmpeg_.commandLine(), asRecorded(pcmToMp3CommandLine(base)));
  EXPECT_EQ(platform::pathIdentity(ffmpeg_.folder()),
            platform::pathIdentity(vantor::testing::recordingToolsRunDirectory()));
}

TEST_F(RecordedFfmpegTest, AmrRoadGivesFfmpegTheAmrLine) {
  const std::string path = voiceFile(amrVoice(25, 5));
  EXPECT_TRUE(testing::isMp3(convertRecorded(path)));
  ASSERT_TRUE(ffmpeg_.exists());
  const std::string base = voiceWorkBase(voiceFolder(), drawnNumber(), path);
  // The input here is the voice file itself, not a .pcm in the work folder.
  EXPECT_EQ(ffmpeg_.commandLine(), asRecorded(amrToMp3CommandLine(path, base)));
}

}  // namespace
}  // namespace vantor::core
