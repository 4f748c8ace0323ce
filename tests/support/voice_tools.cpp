/*
 * Points the voice tools' doubles at files through environment variables and reads back the
 * records they write. Paths are GBK inside the tests and are converted on the way out to the
 * environment, while record text is converted from UTF-8 to GBK on the way in. A record holds the
 * folder on its first line and the command line after it; each query reads the file again, so it
 * sees the latest state.
 */
#include "support/voice_tools.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/codec.h"
#include "platform/files.h"

namespace vantor::testing {
namespace {

// A null gbkPath removes the variable.
void setVariable(const std::string& name, const std::string* gbkPath) {
#ifdef _WIN32
  const std::u16string wideName = platform::codePageToUtf16(name);
  const std::wstring variable(wideName.begin(), wideName.end());
  if (gbkPath == nullptr) {
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    return;
  }
  const std::u16string wide = platform::codePageToUtf16(*gbkPath);
  SetEnvironmentVariableW(variable.c_str(), std::wstring(wide.begin(), wide.end()).c_str());
#else
  if (gbkPath == nullptr) {
    unsetenv(name.c_str());
    return;
  }
  // Slashes are replaced after the conversion because the second byte of a GBK character can equal
  // a backslash, while UTF-8 uses that byte for the backslash alone.
  setenv(name.c_str(), withSlashes(platform::gbkToUtf8(*gbkPath)).c_str(), 1);
#endif
}

}  // namespace

std::string withSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') {
      c = '/';
    }
  }
  return path;
}

std::string voiceToolsRunDirectory() {
  return platform::runDirectory();
}

std::string recordingToolsRunDirectory() {
  return platform::runDirectory() + "\\recording-run";
}

std::string realFfmpeg() {
  return voiceToolsRunDirectory() + "\\main\\ffmpeg.exe";
}

ScopedPathVariable::ScopedPathVariable(std::string name, const std::string& path)
    : name_(std::move(name)) {
  setVariable(name_, &path);
}

// Removes the variable and does not bring back a value it had before.
ScopedPathVariable::~ScopedPathVariable() {
  setVariable(name_, nullptr);
}

// file_ must be declared before variable_, which is initialised from it after the argument has
// been moved away.
ToolRecord::ToolRecord(std::string variable, std::string file)
    : file_(std::move(file)), variable_(std::move(variable), file_) {}

bool ToolRecord::exists() const {
  return platform::fileExists(file_);
}

// Splits at line feeds; a final one adds no empty line, so "a\nb\n" gives two lines, while an
// empty line in the middle is kept.
std::vector<std::string> ToolRecord::lines() const {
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

std::string ToolRecord::folder() const {
  const std::vector<std::string> all = lines();
  return all.empty() ? std::string() : all.front();
}

std::vector<std::string> ToolRecord::commandLine() const {
  std::vector<std::string> all = lines();
  if (!all.empty()) {
    all.erase(all.begin());
  }
  return all;
}

}  // namespace vantor::testing
