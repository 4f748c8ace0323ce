/*
 * Pins down how IniFile reads, writes and removes entries in GBK files, byte for byte. Two tables
 * carry most of the rules: read cases pair a file's content with a lookup, and edit cases pair the
 * file before a change with the file after it. Each test works in its own scratch directory and
 * goes through the real file system. On Windows the read cases are also compared with the system's
 * profile functions, and each known difference is listed with its reason. The last test has
 * threads write one file at the same time.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/number_text.h"
#include "support/files_scratch.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/codec.h"
#endif

namespace vantor::platform {
namespace {

// Characters whose second GBK byte is an ASCII character that means something
// in the format or differs from another only in letter case.
constexpr const char* kTrailBracketOpen = "腫";   // C4 5B: second byte "["
constexpr const char* kTrailBracketClose = "癩";  // B0 5D: second byte "]"
// The second bytes 41 and 61 are "A" and "a", so a comparison that folds case byte by byte would
// take this character and the next for the same one.
constexpr const char* kTrailUpperA = "癆";        // B0 41: second byte "A"
constexpr const char* kTrailLowerA = "癮";        // B0 61: second byte "a"

#ifdef _WIN32
// The system's own reading of the same file, for comparison. The system reads a
// file without a byte-order mark in the ANSI code page, which is not GBK in the
// test prefix, so it is given the file's text as UTF-16 with a byte-order mark.
std::string systemProfileRead(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
  // Copies unit by unit, which works because wchar_t has 16 bits on Windows.
  auto wide = [](const std::string& gbk) {
    const std::u16string units = codePageToUtf16(gbk);
    return std::wstring(units.begin(), units.end());
  };
  const std::u16string text = codePageToUtf16(readFileBytes(file));
  // FF FE marks little-endian UTF-16, so the loop below writes the low byte of each unit first.
  std::string utf16 = "\xFF\xFE";
  for (char16_t unit : text) {
    utf16.push_back(static_cast<char>(unit & 0xFF));
    utf16.push_back(static_cast<char>(unit >> 8));
  }
  // The copy has its own name, so the file under test keeps its GBK bytes.
  const std::string copy = file + ".utf16";
  EXPECT_TRUE(writeFileBytes(copy, utf16));
  // 10240 units hold a value of 10239 and the terminator, in line with the length at which IniFile
  // cuts.
  std::wstring buffer(10240, L'\0');
  const DWORD length = GetPrivateProfileStringW(
      wide(section).c_str(), wide(key).c_str(), wide(defaultValue).c_str(), buffer.data(),
      static_cast<DWORD>(buffer.size()), wide(copy).c_str());
  // The returned length leaves out the terminator, so this drops it along with the unused rest of
  // the buffer.
  buffer.resize(length);
  return utf16ToCodePage(std::u16string(buffer.begin(), buffer.end()));
}
#endif

class IniFileTest : public ::testing::Test {
 protected:
  // The name is not ASCII, so every test of this fixture also passes a GBK path to the file
  // functions.
  std::string file() const { return scratch_.join("配置.ini"); }
  void put(const std::string& bytes) { ASSERT_TRUE(writeFileBytes(file(), bytes)); }
  std::string bytes() const { return readFileBytes(file()); }

  testing::ScratchDirectory scratch_;
};

// One lookup in one file. With systemDiffers left null, the Windows build expects the system to
// read the same value; with a reason given, it expects a different one.
struct ReadCase {
  const char* what;
  std::string content;
  std::string section;
  std::string key;
  const char* defaultValue;
  std::string expected;
  // Why the system's profile functions read this differently, when they do.
  const char* systemDiffers = nullptr;
};

constexpr const char* kSystemSkipsOnlySpaces =
    "the system skips white space only, not every byte up to 0x20";
// Kept as named constants because several rows can share a reason, and the text appears in the
// failure message and the test report.
constexpr const char* kSystemUsesDefault = "the system gives the default for an empty name";
constexpr const char* kSystemCutsCharacters =
    "the system cuts at 10239 UTF-16 units, not GBK bytes";
constexpr const char* kSystemTakesInjectedKey = "the system finds a key that begins with [";
constexpr const char* kSystemRemovesSingleQuotes =
    "the system removes single quotes too; a value the plugin writes reads back as written "
    "unless it is in double quotes";

TEST_F(IniFileTest, ReadRules) {
  const std::string longValue(12000, 'x');
  // 10238 bytes followed by two characters of two bytes each. A cut at 10239 would keep half of
  // the first character, so the value must end at 10238.
  const std::string gbkLong = std::string(10238, 'y') + "中文";
  // Three outcomes are kept apart. A missing or refused name gives the default, an entry with an
  // empty value gives the empty value, and an empty or blank name gives nothing even when a
  // default is passed. Only the first section of a name is searched: in "[a] j=1 [a] k=2" the key
  // k is not found. Brackets and letter case are judged by whole GBK characters, so a second byte
  // that looks like "]" does not end a section name.
  const ReadCase cases[] = {
      {"plain entry", "[a]\r\nk=v\r\n", "a", "k", "d", "v"},
      {"second section", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "b", "k", "", "2"},
      {"entry of another section is not found", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", "b", "k", "d", "d"},
      {"missing section gives the default", "[a]\r\nk=v\r\n", "z", "k", "d", "d"},
      {"missing key gives the default", "[a]\r\nk=v\r\n", "a", "z", "0", "0"},
      {"missing key without default", "[a]\r\nk=v\r\n", "a", "z", "", ""},
      {"empty value is no default", "[a]\r\n不接at=\r\n", "a", "不接at", "0", ""},
      {"ASCII case ignored in names", "[AbC]\r\nKey=v\r\n", "aBc", "kEY", "", "v"},
      {"GBK names", "[机器人]\r\n记录时间=2025年6月8日\r\n", "机器人", "记录时间", "",
       "2025年6月8日"},
      {"second bytes are not folded", std::string("[s]\r\n") + kTrailUpperA + "=1\r\n", "s",
       kTrailLowerA, "d", "d"},
      {"second byte ] inside a section name",
       std::string("[") + kTrailBracketClose + "x]\r\nk=v\r\n",
       std::string(kTrailBracketClose) + "x", "k", "", "v"},
      {"second byte [ starts a key", std::string("[s]\r\n") + kTrailBracketOpen + "=v\r\n", "s",
       kTrailBracketOpen, "", "v"},
      {"leading blanks of names skipped", "[a]\r\nk=v\r\n", " \t a", "\x01 k", "", "v",
       kSystemSkipsOnlySpaces},
      {"blanks around names in the file", "  [ a ]  \r\n  k  = v\r\n", "a", "k", "", "v"},
      {"blanks around the value skipped", "[a]\r\nk=  v w \t\r\n", "a", "k", "", "v w"},
      {"double quotes removed", "[a]\r\nk=\" v \"\r\n", "a", "k", "", " v "},
      {"one quote stays", "[a]\r\nk=\"v\r\n", "a", "k", "", "\"v"},
      {"single quotes stay", "[a]\r\nk='s'\r\n", "a", "k", "", "'s'", kSystemRemovesSingleQuotes},
      {"lone CR ends a line", "[a]\r\nk=v\r[b]", "a", "k", "", "v"},
      {"section after a lone CR", "[a]\r\nk=v\r[b]\rj=2\r", "b", "j", "", "2"},
      {"LF-only lines", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "", "2"},
      {"first of duplicate keys", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "", "1"},
      {"first of duplicate sections", "[a]\r\nj=1\r\n[a]\r\nk=2\r\n", "a", "k", "d", "d"},
      {"LF-only lines", "[a]\nk=v\n[b]\nk=w", "b", "k", "", "w"},
      {"key line without = is no entry", "[a]\r\nk\r\n", "a", "k", "d", "d"},
      {"value holds =", "[a]\r\nk=x=y\r\n", "a", "k", "", "x=y"},
      {"empty section name ignores the default", "[a]\r\nk=v\r\n", "", "k", "d", "",
       kSystemUsesDefault},
      {"blank section name ignores the default", "[a]\r\nk=v\r\n", "  ", "k", "d", "",
       kSystemUsesDefault},
      {"empty key ignores the default", "[a]\r\nk=v\r\n", "a", "", "d", "", kSystemUsesDefault},
      {"entries before any section are unreachable", "k=v\r\n[a]\r\n", "a", "k", "d", "d"},
      {"value cut to 10239 bytes", "[a]\r\nk=" + longValue + "\r\n", "a", "k", "",
       longValue.substr(0, 10239)},
      {"cut never splits a GBK character", "[a]\r\nk=" + gbkLong + "\r\n", "a", "k", "",
       gbkLong.substr(0, 10238), kSystemCutsCharacters},
      {"refused key ] finds nothing", "[a]\r\nk=v\r\n", "a]", "k", "d", "d"},
      {"refused key = finds nothing", "[a]\r\nk=v\r\n", "a", "k=v", "d", "d"},
      {"refused key [ finds nothing", "[a]\r\n[k=v\r\n", "a", "[k", "d", "d",
       kSystemTakesInjectedKey},
      {"refused key CR LF finds nothing", "[a]\r\nk=v\r\n", "a", "x\r\nk", "d", "d"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the whole file anew, so no row sees the content of the row before.
    put(c.content);
    const std::string value = IniFile(file()).read(c.section, c.key, c.defaultValue);
    EXPECT_EQ(value, c.expected);
#ifdef _WIN32
    // The same file read by the system's own profile functions: equal except
    // where the difference is known and listed.
    const std::string system = systemProfileRead(file(), c.section, c.key, c.defaultValue);
    if (c.systemDiffers == nullptr) {
      EXPECT_EQ(system, value) << "read by the system's profile functions";
    } else {
      // A listed difference must really exist. If the system ever reads the same value, the row
      // fails and its reason has to be removed.
      EXPECT_NE(system, value) << "no longer differs: " << c.systemDiffers;
      // Puts the known difference into the test report even though the row passes.
      RecordProperty(c.what, c.systemDiffers);
    }
#endif
  }
}

TEST_F(IniFileTest, ReadOfMissingFileOrEmptyFileName) {
  // A missing file behaves like a missing key and gives the default, while an empty or blank file
  // name gives an empty string whatever the default.
  EXPECT_EQ(IniFile(file()).read("a", "k", "d"), "d");
  EXPECT_EQ(IniFile("").read("a", "k", "d"), "");
  EXPECT_EQ(IniFile("  ").read("a", "k", "d"), "");
  put("[a]\r\nk=v\r\n");
  // Leading blanks of the file name are skipped, as they are for section and key names.
  EXPECT_EQ(IniFile("  " + file()).read("a", "k"), "v");
}

// One change to one file. The three nullable fields choose the case: no file beforehand, a removal
// in place of a write, and no file afterwards.
struct EditCase {
  const char* what;
  const char* before;  // null: no file
  const char* section;
  const char* key;
  const char* value;  // null: removeEntry instead of write
  bool result;
  const char* after;  // null: no file
};

TEST_F(IniFileTest, EditRules) {
  // Edits touch as little as possible. New lines take the line break the file already uses, and a
  // new entry goes after the last entry of its section, ahead of blank lines. A changed entry
  // keeps the spelling of its key but loses the blanks around it: "  Key = old  " becomes
  // "Key=new". CR and LF in a value become one blank each, so "x\r\ny\nz" is stored as "x  y z"
  // and cannot start a line of its own. Names that would break the format are refused and the file
  // stays as it was.
  const EditCase cases[] = {
      {"new file", nullptr, "a", "k", "v", true, "[a]\r\nk=v\r\n"},
      {"new section at the end", "[a]\r\nk=v\r\n", "b", "k", "w", true,
       "[a]\r\nk=v\r\n[b]\r\nk=w\r\n"},
      {"new section after a last line without break", "[a]\r\nk=v", "b", "k", "w", true,
       "[a]\r\nk=v\r\n[b]\r\nk=w\r\n"},
      {"new entry is the last line of its section", "[a]\r\nk=v\r\n\r\n[b]\r\nj=1\r\n", "a", "n",
       "2", true, "[a]\r\nk=v\r\nn=2\r\n\r\n[b]\r\nj=1\r\n"},
      {"new entry under a bare header", "[a]\r\n[b]\r\n", "A", "k", "v", true,
       "[a]\r\nk=v\r\n[b]\r\n"},
      {"new entry in an LF-only file keeps LF", "[a]\nk=v\n[b]\nj=1\n", "a", "n", "w", true,
       "[a]\nk=v\nn=w\n[b]\nj=1\n"},
      {"new section in an LF-only file keeps LF", "[a]\nk=v", "b", "k", "w", true,
       "[a]\nk=v\n[b]\nk=w\n"},
      {"new entry in a CR-only file keeps CR", "[a]\rk=v\r", "a", "n", "w", true,
       "[a]\rk=v\rn=w\r"},
      {"entry before a lone CR changes in its own line", "[a]\r\nk=v\r[b]\r\n", "a", "k", "x", true,
       "[a]\r\nk=x\r[b]\r\n"},
      {"remove from a missing section of an LF-only file", "[a]\nk=1\n", "b", "k", nullptr, true,
       "[a]\nk=1\n[b]\n"},
      {"new entry where the section ends the file unbroken", "[a]\r\nk=v", "a", "n", "w", true,
       "[a]\r\nk=v\r\nn=w\r\n"},
      {"existing entry changes in its own line", "[a]\r\nx=1\r\nk=old\r\ny=2\r\n", "a", "k", "new",
       true, "[a]\r\nx=1\r\nk=new\r\ny=2\r\n"},
      {"existing entry keeps its spelling", "[a]\r\n  Key = old  \r\n", "A", "KEY", "new", true,
       "[a]\r\nKey=new\r\n"},
      {"empty value keeps the entry", "[a]\r\nk=v\r\n", "a", "k", "", true, "[a]\r\nk=\r\n"},
      {"LF-only file keeps its other lines", "[a]\nk=v\nj=w\n", "a", "k", "x", true,
       "[a]\nk=x\nj=w\n"},
      {"CR and LF in a value become blanks", nullptr, "a", "k", "x\r\ny\nz", true,
       "[a]\r\nk=x  y z\r\n"},
      {"value written unchanged", nullptr, "a", "k", " \"q\" ", true, "[a]\r\nk= \"q\" \r\n"},
      {"names written without leading blanks", nullptr, " a", "\tk", "v", true, "[a]\r\nk=v\r\n"},
      {"empty section refused", "[a]\r\n", "", "k", "v", false, "[a]\r\n"},
      {"empty key refused", "[a]\r\n", "a", " ", "v", false, "[a]\r\n"},
      {"section with ] refused", "[a]\r\n", "a]\r\n[b", "k", "v", false, "[a]\r\n"},
      {"section with LF refused", nullptr, "a\nb", "k", "v", false, nullptr},
      {"key with = refused", "[a]\r\nk=v\r\n", "a", "k=x", "v", false, "[a]\r\nk=v\r\n"},
      {"key with CR LF refused", "[a]\r\n", "a", "k\r\n[b]\r\nj", "v", false, "[a]\r\n"},
      {"key beginning with [ refused", "[a]\r\n", "a", "  [b]", "v", false, "[a]\r\n"},
      {"section ending inside a character refused", nullptr, "a\xB0", "k", "v", false, nullptr},
      {"GBK second byte ] is no bracket", nullptr, kTrailBracketClose, kTrailBracketOpen, "v", true,
       "[癩]\r\n腫=v\r\n"},
      // Removal.
      {"remove the middle entry", "[a]\r\nk1=1\r\nk2=2\r\nk3=3\r\n", "a", "k2", nullptr, true,
       "[a]\r\nk1=1\r\nk3=3\r\n"},
      {"remove the last entry of the file", "[a]\r\nk1=1\r\nk2=2\r\n", "a", "k2", nullptr, true,
       "[a]\r\nk1=1\r\n"},
      {"remove from the first of two sections", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "a", "K", nullptr,
       true, "[a]\r\n[b]\r\nk=2\r\n"},
      {"remove on an LF-only file", "[a]\nk1=1\nk2=2\nk3=3\n", "a", "k2", nullptr, true,
       "[a]\nk1=1\nk3=3\n"},
      {"remove an entry whose value looks like a marker",
       "[a]\r\nk1=Mark2928198601074334\r\nk2=2\r\n", "a", "k2", nullptr, true,
       "[a]\r\nk1=Mark2928198601074334\r\n"},
      {"remove a missing key changes nothing", "[a]\r\nk=1\r\n", "a", "z", nullptr, false,
       "[a]\r\nk=1\r\n"},
      {"remove from a missing section adds the section", "[a]\r\nk=1\r\n", "b", "k", nullptr, true,
       "[a]\r\nk=1\r\n[b]\r\n"},
      {"remove from a missing file creates nothing", nullptr, "a", "k", nullptr, false, nullptr},
      {"remove with a refused key changes nothing", "[a]\r\nk=1\r\n", "a", "k=1", nullptr, false,
       "[a]\r\nk=1\r\n"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows without a starting file need it gone, and the row before may have left one.
    removeFile(file());
    if (c.before != nullptr) {
      put(c.before);
    }
    const IniFile ini(file());
    // A null value selects removal; an empty string is a real value and is written as "k=".
    const bool result = c.value != nullptr ? ini.write(c.section, c.key, c.value)
                                           : ini.removeEntry(c.section, c.key);
    EXPECT_EQ(result, c.result);
    // Checked before the content, so a refused write or removal that still creates an empty file
    // is caught.
    EXPECT_EQ(fileExists(file()), c.after != nullptr);
    if (c.after != nullptr) {
      EXPECT_EQ(bytes(), c.after);
    }
  }
}

TEST_F(IniFileTest, WrittenValuesReadBack) {
  const IniFile ini(file());
  // 23 bytes before the sevens, 11000 sevens and 2 bytes after them make 11025, more than the
  // 10239 bytes a read returns.
  const std::string robotKey = "{\"api\":\"123\",\"msg_id\":\"" + std::string(11000, '7') + "\"}";
  ASSERT_TRUE(ini.write("群", "机器人", robotKey));
  ASSERT_TRUE(ini.write("群", "记录时间", "2025年6月8日10时5分3秒"));
  // Writing an empty value keeps the entry, so the read below gives the empty value and not the
  // default "d".
  ASSERT_TRUE(ini.write("群", "机器人", ""));
  EXPECT_EQ(ini.read("群", "机器人", "d"), "");
  ASSERT_TRUE(ini.write("群", "机器人", robotKey));
  // The write succeeds at full length and the limit shows on reading: the value comes back as its
  // first 10239 bytes.
  EXPECT_EQ(ini.read("群", "机器人"), robotKey.substr(0, 10239));
  EXPECT_EQ(ini.read("群", "记录时间"), "2025年6月8日10时5分3秒");
  // The first CR LF ends the section header, so two bytes further the first entry begins.
  // Rewriting the value three times must not move it behind the entry added in between.
  EXPECT_EQ(bytes().find("机器人"), bytes().find("\r\n") + 2) << "first entry stays first";
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails) {
  // The folder is never created, so the write has nowhere to put its file and must report that.
  // Reading the same path still gives the default.
  const IniFile ini(scratch_.join("无此目录\\x.ini"));
  EXPECT_FALSE(ini.write("a", "k", "v"));
  EXPECT_EQ(ini.read("a", "k", "d"), "d");
}

TEST_F(IniFileTest, ReplaceLeavesNoTemporaryFile) {
  const IniFile ini(file());
  ASSERT_TRUE(ini.write("a", "k", "1"));
  ASSERT_TRUE(ini.write("a", "k", "2"));
  // The first write creates the file and the second replaces it; a temporary file left by either
  // would raise the count above one.
  EXPECT_EQ(scratch_.entryCount(), 1u);
}

// Many threads write their own keys of one file through different spellings of
// its path: with a lock per file and whole-file rewrites, no write may be lost.
TEST_F(IniFileTest, ConcurrentWritesToOneFileAreNeverLost) {
  constexpr int kThreads = 4;
  constexpr int kWrites = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // Threads 0 and 2 use the plain path, 1 and 3 one with "/./" in it. Both name the same file,
      // so a lock chosen by the path's text would let the two groups overwrite each other's
      // entries.
      const std::string spelling = t % 2 == 0 ? file() : scratch_.path() + "/./" + "配置.ini";
      // Each thread has its own object, so the protection cannot rest on a lock kept inside one
      // IniFile.
      const IniFile ini(spelling);
      for (int i = 0; i < kWrites; ++i) {
        // Thread 2 writes "2-0" to "2-24", so no two threads share a key and each of the 100
        // entries must survive.
        const std::string key = formatInteger(t) + "-" + formatInteger(i);
        EXPECT_TRUE(ini.write("s", key, key));
        EXPECT_EQ(ini.read("s", key), key);
      }
    });
  }
  // All writers must be done before the final check, and a std::thread destroyed without a join
  // would end the process.
  for (auto& thread : threads) {
    thread.join();
  }
  const IniFile ini(file());
  // The reads inside the threads see an entry just after it is written. Only this pass finds one
  // that a later rewrite by another thread dropped.
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string key = formatInteger(t) + "-" + formatInteger(i);
      EXPECT_EQ(ini.read("s", key), key);
    }
  }
}

}  // namespace
}  // namespace vantor::platform
