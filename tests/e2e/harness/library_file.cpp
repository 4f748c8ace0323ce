/*
 * Extracts the exported names and the imported libraries from a library's bytes, without loading
 * it. readLibraryTables takes the whole file into a Bytes, picks the PE or the ELF reader by the
 * leading bytes, and that reader follows the offsets it finds there. A read outside the data
 * yields zero or empty text and sets the shared `bad` flag, which both readers test at their end,
 * so a partly read table is dropped.
 */
#include "harness/library_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vantor::e2e {
namespace {

// Little-endian fields, bounds-checked: a damaged file reads as zeros and
// fails one of the checks below.
struct Bytes {
  std::string data;
  bool bad = false;

  template <typename T>
  T at(uint64_t offset) {
    T value{};
    // Comparing the offset first keeps the subtraction from wrapping. In 10 bytes, a 4-byte read
    // at 8 fails because only 2 remain.
    if (offset > data.size() || data.size() - offset < sizeof(T)) {
      bad = true;
      return value;
    }
    // Copied rather than cast, since an offset from the file need not be aligned for T.
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return value;
  }
  std::string textAt(uint64_t offset) {
    if (offset >= data.size()) {
      bad = true;
      return {};
    }
    const size_t end = data.find('\0', offset);
    if (end == std::string::npos) {
      bad = true;
      return {};
    }
    return data.substr(offset, end - offset);
  }
};

std::optional<LibraryTables> readPe(Bytes& file) {
  const uint32_t peAt = file.at<uint32_t>(0x3c);
  if (file.at<uint32_t>(peAt) != 0x00004550)  // "PE\0\0"
    return std::nullopt;
  const uint16_t sectionCount = file.at<uint16_t>(peAt + 6);
  const uint16_t optionalSize = file.at<uint16_t>(peAt + 20);
  const uint64_t optional = peAt + 24;
  const uint16_t magic = file.at<uint16_t>(optional);
  // The data directories start 112 bytes into a PE32+ optional header (magic 0x20b) and 96 into a
  // PE32 one, so 64-bit and 32-bit DLLs both work.
  const uint64_t directories = optional + (magic == 0x20b ? 112 : 96);
  const uint64_t sections = optional + optionalSize;

  // Maps an address in the loaded image to a file offset through the section that covers it. With
  // a section at 0x2000 whose raw data starts at 0x600, rva 0x2010 gives 0x610.
  auto fileOffset = [&](uint32_t rva) -> uint64_t {
    for (uint16_t i = 0; i < sectionCount; ++i) {
      const uint64_t header = sections + 40ull * i;
      const uint32_t virtualAddress = file.at<uint32_t>(header + 12);
      const uint32_t size = std::max(file.at<uint32_t>(header + 8), file.at<uint32_t>(header + 16));
      if (rva >= virtualAddress && rva < virtualAddress + size)
        return uint64_t{file.at<uint32_t>(header + 20)} + (rva - virtualAddress);
    }
    file.bad = true;
    return 0;
  };

  LibraryTables tables;
  const uint32_t exportRva = file.at<uint32_t>(directories);
  if (exportRva != 0) {
    const uint64_t exportAt = fileOffset(exportRva);
    tables.moduleName = file.textAt(fileOffset(file.at<uint32_t>(exportAt + 12)));
    const uint32_t nameCount = file.at<uint32_t>(exportAt + 24);
    const uint64_t names = fileOffset(file.at<uint32_t>(exportAt + 32));
    // Walks the name table, so functions exported by ordinal alone are not listed.
    for (uint32_t i = 0; i < nameCount && !file.bad; ++i)
      tables.exports.push_back(file.textAt(fileOffset(file.at<uint32_t>(names + 4ull * i))));
  }
  // The second directory entry, 8 bytes after the export one; a zero address means no import
  // table, not damage.
  const uint32_t importRva = file.at<uint32_t>(directories + 8);
  if (importRva != 0) {
    // Descriptors are 20 bytes each and carry no count: one without a name ends the list.
    for (uint64_t descriptor = fileOffset(importRva); !file.bad; descriptor += 20) {
      const uint32_t nameRva = file.at<uint32_t>(descriptor + 12);
      if (nameRva == 0)
        break;
      tables.imports.push_back(file.textAt(fileOffset(nameRva)));
    }
  }
  if (file.bad)
    return std::nullopt;
  return tables;
}

std::optional<LibraryTables> readElf64(Bytes& file) {
  const uint64_t sectionsAt = file.at<uint64_t>(0x28);
  const uint16_t sectionSize = file.at<uint16_t>(0x3a);
  const uint16_t sectionCount = file.at<uint16_t>(0x3c);
  struct Section {
    uint32_t type;
    uint64_t offset, size, entrySize;
    uint32_t link;
  };
  auto section = [&](uint32_t index) {
    const uint64_t header = sectionsAt + uint64_t{sectionSize} * index;
    return Section{file.at<uint32_t>(header + 4), file.at<uint64_t>(header + 24),
                   file.at<uint64_t>(header + 32), file.at<uint64_t>(header + 56),
                   file.at<uint32_t>(header + 40)};
  };
  constexpr uint32_t kDynamicSymbols = 11;
  constexpr uint32_t kDynamic = 6;
  constexpr uint16_t kUndefined = 0;
  constexpr uint16_t kAbsolute = 0xfff1;
  LibraryTables tables;
  for (uint32_t i = 0; i < sectionCount && !file.bad; ++i) {
    const Section s = section(i);
    if (s.type == kDynamicSymbols && s.entrySize != 0) {
      const Section strings = section(s.link);
      // Skips entry 0, which ELF reserves as an empty symbol.
      for (uint64_t at = s.offset + s.entrySize; at + s.entrySize <= s.offset + s.size;
           at += s.entrySize) {
        const uint8_t info = file.at<uint8_t>(at + 4);
        const uint16_t index = file.at<uint16_t>(at + 6);
        const int binding = info >> 4;
        const int type = info & 15;
        // Keeps global or weak symbols that are data objects or functions defined here. For
        // example, info 0x12 splits into binding 1 and type 2, a global function; an undefined
        // index marks a symbol that another library must supply.
        if ((binding == 1 || binding == 2) && index != kUndefined && index != kAbsolute &&
            (type == 1 || type == 2))
          tables.exports.push_back(file.textAt(strings.offset + file.at<uint32_t>(at)));
      }
    }
    if (s.type == kDynamic && s.entrySize != 0) {
      const Section strings = section(s.link);
      for (uint64_t at = s.offset; at + s.entrySize <= s.offset + s.size; at += s.entrySize) {
        const int64_t tag = file.at<int64_t>(at);
        if (tag == 0)
          break;
        if (tag == 1)  // DT_NEEDED
          tables.imports.push_back(file.textAt(strings.offset + file.at<uint64_t>(at + 8)));
      }
    }
  }
  if (file.bad)
    return std::nullopt;
  return tables;
}

}  // namespace

std::optional<LibraryTables> readLibraryTables(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream)
    return std::nullopt;
  Bytes file{std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>())};
  if (file.data.rfind("MZ", 0) == 0)
    return readPe(file);
  // The literal is split because "\x7fE" would read the E as another hexadecimal digit. The bytes
  // 2 and 1 admit 64-bit little-endian files only.
  if (file.data.rfind("\x7f"
                      "ELF\x02\x01",
                      0) == 0)
    return readElf64(file);
  return std::nullopt;
}

}  // namespace vantor::e2e
