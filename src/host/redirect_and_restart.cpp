#include "host/redirect_and_restart.h"

#include "platform/detached_program.h"
#include "platform/files.h"
#include "platform/number_text.h"
#include "services/http_request.h"
#include "services/regex_matcher.h"
#include "services/text_replace.h"

namespace vantor::host {
namespace {

// Anchored to the start of a line, so that Content-Location (or any header
// whose name merely ends in Location) is never taken for the target; only
// blanks and tabs may follow the colon, so an empty value never reaches into
// the next header line.
constexpr std::string_view kLocationPattern = "^Location:[ \\t]*(.+)";

// Line ends go first, then the blanks around what is left.
std::string cleaned(std::string_view text) {
  services::ReplaceOptions options;
  options.caseSensitive = true;
  return trimBlanks(services::replacePairs(text, {{"\n", ""}, {"\r", ""}}, options));
}

}  // namespace

std::string trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string redirectTargetFromHeaders(std::string_view headers, std::string_view fallback) {
  // The matcher holds the thread's COM use for as long as it lives.
  services::RegexMatcher matcher;
  matcher.executeRegex(kLocationPattern, headers);
  if (matcher.getMatchCount() <= 0) {
    return cleaned(fallback);
  }
  return cleaned(matcher.getSubMatchText(1, 1));
}

std::string resolveRedirect(std::string_view url) {
  std::string headers;
  services::HttpRequestOptions options;
  options.form = services::HttpRequestForm::kHostAdapter;
  options.noRedirects = true;
  options.responseHeaders = &headers;
  services::httpRequest(std::string(url), options);
  return redirectTargetFromHeaders(headers, url);
}

std::string restartCommand(uint32_t processId, std::string_view runDirectory,
                           std::string_view executableName) {
  std::string command;
  if (processId != 0) {
    command = "taskkill /f /pid " + platform::formatUnsigned(processId) + " &start \"\" \"";
    command += runDirectory;
    command += '\\';
    command += executableName;
    command += "\" &exit";
  } else {
    command = "taskkill /f /im \"";
    command += executableName;
    command += "\" &start \"\" \"";
    command += executableName;
    command += "\" &exit";
  }
  return command;
}

bool restartHost() {
  const std::string command = restartCommand(platform::currentProcessId(), platform::runDirectory(),
                                             platform::executableFileName());
  return platform::startHiddenProgram("cmd /c " + command);
}

}  // namespace vantor::host
