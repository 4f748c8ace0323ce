/*
 * Splits a command line by the rules of the Windows C runtime. The program's name is read first
 * with rules of its own, then one loop skips blanks and gathers each further argument, counting
 * backslashes before it judges a quote.
 */
#include "platform/process.h"

namespace vantor::platform {
namespace {

bool isBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

}  // namespace

std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine) {
  std::vector<std::u16string> arguments;
  const std::u16string_view line = commandLine.substr(0, commandLine.find(u'\0'));
  size_t at = 0;

  // The program's name knows no backslash rules: quotes only group.
  std::u16string name;
  bool quoted = false;
  while (at < line.size() && (quoted || !isBlank(line[at]))) {
    if (line[at] == u'"') {
      quoted = !quoted;
    } else {
      name.push_back(line[at]);
    }
    ++at;
  }
  arguments.push_back(std::move(name));

  quoted = false;
  while (true) {
    while (at < line.size() && isBlank(line[at])) {
      ++at;
    }
    if (at == line.size()) {
      break;
    }
    std::u16string argument;
    while (at < line.size()) {
      size_t backslashes = 0;
      while (at < line.size() && line[at] == u'\\') {
        ++backslashes;
        ++at;
      }
      bool literal = true;
      if (at < line.size() && line[at] == u'"') {
        if (backslashes % 2 == 0) {
          // Inside quotes a doubled quote stands for one: "a""b" gives a"b, and the stretch stays
          // open.
          if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
            ++at;
          } else {
            literal = false;
            quoted = !quoted;
          }
        }
        // Three backslashes and a quote give one backslash and a literal quote; two give one and
        // normally toggle quoting.
        backslashes /= 2;
      }
      argument.append(backslashes, u'\\');
      if (at == line.size() || (!quoted && isBlank(line[at]))) {
        break;
      }
      if (literal) {
        argument.push_back(line[at]);
      }
      ++at;
    }
    // Pushed even when empty, so "" is an argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace vantor::platform
