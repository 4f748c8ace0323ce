#include "support/voice_tools.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/codec.h"
#include "platform/files.h"

namespace vantor::testing {
namespace {

constexpr char kRecordVariable[] = "SILK_DOUBLE_RECORD";

void setRecordVariable(const std::string* gbkFile) {
#ifdef _WIN32
  if (gbkFile == nullptr) {
    SetEnvironmentVariableW(L"SILK_DOUBLE_RECORD", nullptr);
    return;
  }
  const std::u16string wide = platform::codePageToUtf16(*gbkFile);
  SetEnvironmentVariableW(L"SILK_DOUBLE_RECORD", std::wstring(wide.begin(), wide.end()).c_str());
#else
  if (gbkFile == nullptr) {
    unsetenv(kRecordVariable);
    return;
  }
  std::string native = platform::gbkToUtf8(*gbkFile);
  for (char& c : native) {
    if (c == '\\') {
      c = '/';
    }
  }
  setenv(kRecordVariable, native.c_str(), 1);
#endif
}

}  // namespace

std::string voiceToolsRunDirectory() {
  return platform::runDirectory();
}

SilkDoubleRecord::SilkDoubleRecord(std::string file) : file_(std::move(file)) {
  setRecordVariable(&file_);
}

SilkDoubleRecord::~SilkDoubleRecord() {
  setRecordVariable(nullptr);
}

bool SilkDoubleRecord::exists() const {
  return platform::fileExists(file_);
}

std::vector<std::string> SilkDoubleRecord::lines() const {
  const std::string text = platform::utf8ToGbk(platform::readFileBytes(file_));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string SilkDoubleRecord::folder() const {
  const std::vector<std::string> all = lines();
  return all.empty() ? std::string() : all.front();
}

std::vector<std::string> SilkDoubleRecord::commandLine() const {
  std::vector<std::string> all = lines();
  if (!all.empty()) {
    all.erase(all.begin());
  }
  return all;
}

}  // namespace vantor::testing
