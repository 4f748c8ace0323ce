// Reads the built plugin library's own tables (PE in the Windows build, ELF
// natively) to check what a host can find in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace {

// GBK in this build, as the hosts look the names up.
const std::set<std::string> kEntryPointNames = {
    "Bee_初始化",       "Bee_插件被启用",   "Bee_插件被禁用", "Bee_插件被卸载", "Bee_插件设置",
    "Bee_收到通常事件", "Bee_收到群聊消息", "cz_初始化",      "cz_插件启用",    "cz_插件禁用",
    "cz_插件卸载",      "cz_插件设置",      "cz_私聊消息",    "cz_群聊消息",    "cz_通常事件",
};

// Holds the file's bytes and decodes numbers and texts from them. A request that fails its bounds
// test returns 0 or empty text and clears ok_, which nothing sets again, so one check after all
// reads covers the whole parse. An empty file is not ok even before the first read.
class Image {
 public:
  explicit Image(std::string bytes) : bytes_(std::move(bytes)) {}

  // Little-endian unsigned value of `size` bytes at `offset`; 0 beyond the end.
  uint64_t read(uint64_t offset, int size) const {
    if (offset + size > bytes_.size()) {
      ok_ = false;
      return 0;
    }
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      // Starts at the highest byte, so the bytes 50 45 00 00 come out as 0x4550. The cast keeps
      // bytes from 0x80 up from being sign-extended over the rest.
      value = value << 8 | static_cast<unsigned char>(bytes_[offset + i]);
    }
    return value;
  }

  std::string text(uint64_t offset) const {
    if (offset >= bytes_.size()) {
      ok_ = false;
      return {};
    }
    // Copies up to the first zero byte; a text running to the end of the file stops at the
    // string's own terminator.
    return std::string(bytes_.c_str() + offset);
  }

  bool ok() const { return ok_ && !bytes_.empty(); }

 private:
  std::string bytes_;
  // Mutable so that the const readers can note a failure.
  mutable bool ok_ = true;
};

#if defined(_WIN32)

struct PeTables {
  std::string moduleName;
  std::set<std::string> exports;
  std::vector<std::string> imports;
};

// Follows the headers to the section table first, because the directories give memory addresses
// and the sections are needed to turn those into file offsets. A file without the PE signature
// returns empty tables.
PeTables readPe(const Image& image) {
  PeTables tables;
  const uint64_t pe = image.read(0x3C, 4);
  if (image.read(pe, 4) != 0x4550) {  // "PE\0\0"
    return tables;
  }
  const uint64_t sections = image.read(pe + 6, 2);
  const uint64_t optional = pe + 24;
  const uint64_t sectionTable = optional + image.read(pe + 20, 2);
  // Finds the section whose memory range covers the address and moves it to the section's place in
  // the file. With a section at 0x1000, size 0x500 and file offset 0x400, address 0x1010 becomes
  // 0x410.
  const auto offsetOf = [&](uint64_t rva) -> uint64_t {
    for (uint64_t i = 0; i < sections; ++i) {
      const uint64_t section = sectionTable + 40 * i;
      const uint64_t start = image.read(section + 12, 4);
      const uint64_t size = image.read(section + 8, 4);
      if (rva >= start && rva < start + size) {
        return rva - start + image.read(section + 20, 4);
      }
    }
    return UINT64_MAX;
  };
  // The directory offsets 96 and 104 used below fit the 32-bit optional header only; a 64-bit
  // image keeps them elsewhere.
  EXPECT_EQ(image.read(optional, 2), 0x10Bu) << "a 32-bit image";
  const uint64_t exportDirectory = offsetOf(image.read(optional + 96, 4));
  tables.moduleName = image.text(offsetOf(image.read(exportDirectory + 12, 4)));
  const uint64_t names = image.read(exportDirectory + 24, 4);
  const uint64_t nameTable = offsetOf(image.read(exportDirectory + 32, 4));
  for (uint64_t i = 0; i < names; ++i) {
    // Two steps: the table holds 4-byte addresses, and each of those leads to a name.
    tables.exports.insert(image.text(offsetOf(image.read(nameTable + 4 * i, 4))));
  }
  const uint64_t importTable = offsetOf(image.read(optional + 104, 4));
  // Entries are 20 bytes long, and one with a zero name address closes the table. The 0 returned
  // for a read past the end stops the loop as well.
  for (uint64_t entry = importTable; image.read(entry + 12, 4) != 0; entry += 20) {
    tables.imports.push_back(image.text(offsetOf(image.read(entry + 12, 4))));
  }
  return tables;
}

TEST(PluginLibrary, ExportsExactlyTheEntryPointsAndImportsOnlySystemLibraries) {
  const Image image(vantor::platform::readFileBytes(VANTOR_PLUGIN_FILE));
  const PeTables tables = readPe(image);
  // Asked after the parse, since only the reads can clear it. A file that is no PE image may still
  // pass here, but its empty module name fails the next check.
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(tables.moduleName, "Qd·Vantor·后端.dll");
  EXPECT_EQ(tables.exports, kEntryPointNames);
  const std::set<std::string> system = {
      "KERNEL32.DLL", "USER32.DLL", "MSVCRT.DLL",   "WINHTTP.DLL", "BCRYPT.DLL",
      "ADVAPI32.DLL", "OLE32.DLL",  "OLEAUT32.DLL", "WS2_32.DLL",  "MSWSOCK.DLL",
      "CRYPT32.DLL",  "GDI32.DLL",  "SHELL32.DLL",  "COMCTL32.DLL"};
  // Taken by copy because it is put in upper case in place; the listed names are upper case, so
  // "kernel32.dll" has to become "KERNEL32.DLL" to match.
  for (std::string name : tables.imports) {
    for (char& c : name) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(system.count(name) == 1 || name.starts_with("API-MS-WIN-")) << name;
  }
}

#else

// Collects the names the dynamic symbol table offers to others. Anything but a 64-bit ELF file
// gives an empty set, which then fails against the expected names.
std::set<std::string> readElfExports(const Image& image) {
  std::set<std::string> exports;
  // The magic bytes 7F 45 4C 46 read as a little-endian number, hence the reversed order.
  if (image.read(0, 4) != 0x464C457F || image.read(4, 1) != 2) {  // ELF, 64-bit
    return exports;
  }
  const uint64_t sectionTable = image.read(0x28, 8);
  const uint64_t entrySize = image.read(0x3A, 2);
  const uint64_t sections = image.read(0x3C, 2);
  for (uint64_t i = 0; i < sections; ++i) {
    const uint64_t section = sectionTable + entrySize * i;
    if (image.read(section + 4, 4) != 11) {  // SHT_DYNSYM
      continue;
    }
    // The symbol section names its string table by section index, so that index leads to another
    // section header, and the file offset is taken from there.
    const uint64_t strings =
        image.read(sectionTable + entrySize * image.read(section + 0x28, 4) + 0x18, 8);
    const uint64_t symbols = image.read(section + 0x18, 8);
    const uint64_t count = image.read(section + 0x20, 8) / 24;
    // Entry 0 is the reserved null symbol, so counting starts at 1.
    for (uint64_t s = 1; s < count; ++s) {
      const uint64_t symbol = symbols + 24 * s;
      // The upper four bits hold the binding and the lower four the type: 0x12 gives 1, a global
      // symbol.
      const uint64_t binding = image.read(symbol + 4, 1) >> 4;
      // Section index 0 marks a symbol the library needs from elsewhere; such names are imports
      // and must stay out of the set.
      const bool defined = image.read(symbol + 6, 2) != 0;
      if (defined && (binding == 1 || binding == 2)) {  // global or weak
        exports.insert(image.text(strings + image.read(symbol, 4)));
      }
    }
  }
  return exports;
}

TEST(PluginLibrary, ExportsExactlyTheEntryPoints) {
  const Image image(vantor::platform::readFileBytes(VANTOR_PLUGIN_FILE));
  const std::set<std::string> exports = readElfExports(image);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(exports, kEntryPointNames);
}

#endif

}  // namespace
