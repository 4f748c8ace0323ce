// Running an outside program to its end, with a time limit.
//
// The program gets no window and the null device as its standard input and
// output, so that it can neither show itself nor wait for an answer nobody
// gives; it runs in the working folder given. When it has not ended within the
// time limit it is killed together with every process it started.
//
// Windows: CreateProcessW with the application path as the program to run and
// the command-line text exactly as given; the program and its children are in
// a job object of their own. Natively: the command line is split into the
// arguments the program's C runtime would make of it on Windows, each argument
// is converted the way files.h converts a path (GBK to UTF-8, backslash to
// slash), and the program runs in a process group of its own.
//
// Thread-safe: each run has its own process and handles.
#ifndef VANTOR_PLATFORM_PROCESS_H_
#define VANTOR_PLATFORM_PROCESS_H_

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::platform {

struct ProgramLaunch {
  // The program file, a GBK path (absolute, so that no current folder counts).
  std::string applicationPath;
  // The command line as the program sees it on Windows, its own name first.
  std::string commandLine;
  // The folder the program runs in, a GBK path.
  std::string workingDirectory;
  std::chrono::milliseconds timeLimit{0};
};

enum class ProgramOutcome {
  kNotStarted,  // the program could not be started
  kExited,      // it ended by itself
  kTimedOut,    // it was killed at the time limit
};

struct ProgramResult {
  ProgramOutcome outcome = ProgramOutcome::kNotStarted;
  // The program's exit code when it ended by itself.
  int exitCode = 0;
};

// Starts the program and waits until it ends or the time limit has passed.
ProgramResult runProgram(const ProgramLaunch& launch);

// Returns the arguments that the C runtime of a Windows program makes of the
// UTF-16 `commandLine`: the program's name ends at the first blank or tab, or
// at the closing quote when it starts with one; the other arguments are
// separated by blanks and tabs outside quotes, where 2n backslashes before a
// quote give n backslashes and open or close a quoted stretch, 2n+1 give n and
// a literal quote, and "" inside a quoted stretch gives a literal quote.
std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_PROCESS_H_
