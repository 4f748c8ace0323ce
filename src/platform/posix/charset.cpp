// iconv, asked again after every unit it cannot convert, so that one bad unit
// costs only itself.
#include <errno.h>
#include <iconv.h>

#include <algorithm>

#include "platform/charset_table.h"

namespace vantor::platform {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok())
      iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `input`; `onBad` is called with the output so far and the
  // rest of the input at every unit iconv rejects, and returns how many input
  // bytes that unit spans.
  template <typename OnBad>
  std::string run(std::string_view input, OnBad onBad) {
    std::string output;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
      char* out = buffer;
      size_t outLeft = sizeof(buffer);
      const size_t done = iconv(cd_, &in, &inLeft, &out, &outLeft);
      output.append(buffer, sizeof(buffer) - outLeft);
      if (done != static_cast<size_t>(-1) || errno == E2BIG)
        continue;
      const size_t skip = std::min(inLeft, onBad(output, std::string_view(in, inLeft)));
      in += skip;
      inLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd_, nullptr, nullptr, &out, &outLeft);  // any closing shift sequence
    output.append(buffer, sizeof(buffer) - outLeft);
    return output;
  }

 private:
  iconv_t cd_;
};

std::u16string fromLittleEndian(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

}  // namespace

std::u16string backendToUtf16(std::string_view bytes, const CharsetInfo& charset) {
  const std::string name(charset.iconvName);
  Converter converter("UTF-16LE", name.c_str());
  if (!converter.ok())
    return std::u16string(bytes.size(), u'\uFFFD');
  return fromLittleEndian(converter.run(bytes, [](std::string& output, std::string_view) {
    output.append("\xFD\xFF", 2);  // U+FFFD, little-endian
    return size_t{1};
  }));
}

std::string backendFromUtf16(std::u16string_view text, const CharsetInfo& charset) {
  const std::string name(charset.iconvName);
  Converter converter(name.c_str(), "UTF-16LE");
  if (!converter.ok())
    return std::string(text.size(), '?');
  std::string units;
  units.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    units.push_back(static_cast<char>(unit & 0xFF));
    units.push_back(static_cast<char>(unit >> 8));
  }
  // One '?' per UTF-16 unit, as the Windows conversion writes.
  return converter.run(units, [](std::string& output, std::string_view) {
    output.push_back('?');
    return size_t{2};
  });
}

}  // namespace vantor::platform
