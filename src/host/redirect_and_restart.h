// Two local operations that both host bindings offer and that call no host:
// finding where a URL redirects to, and ending the host process by force and
// starting its executable again.
//
// resolveRedirect requests the URL once without following redirects and
// returns the value of the response's Location header (the header line whose
// name is Location, in any letter case; Content-Location and the like do not
// count), else the URL itself, in both cases without line ends and without
// leading and trailing blanks. A relative target is returned as given.
//
// restartHost runs, hidden and without waiting, "cmd /c " and the command
// that restartCommand builds, which kills the process and starts the host's
// executable again; it returns at once, and the process ends when the command
// has run. Natively it builds the same command but runs nothing (the command
// interpreter and taskkill are Windows programs) and returns false.
//
// Thread-safe: resolveRedirect blocks its caller for the request and keeps
// everything on that thread (its COM use included); restartHost ends the whole
// process whatever other threads do.
#ifndef VANTOR_HOST_REDIRECT_AND_RESTART_H_
#define VANTOR_HOST_REDIRECT_AND_RESTART_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::host {

// Returns the redirect target of `url`, or `url`; both cleaned as above.
std::string resolveRedirect(std::string_view url);

// Returns the redirect target that the response header text gives, or
// `fallback` when it gives none; cleaned as above.
std::string redirectTargetFromHeaders(std::string_view headers, std::string_view fallback);

// Returns `text` without blanks (0x20) at its start and end; tabs, line ends
// and full-width blanks stay.
std::string trimBlanks(std::string_view text);

// The command that kills process `processId` (by executable name when the id
// is 0) and starts the executable again; `runDirectory` has no trailing
// backslash.
std::string restartCommand(uint32_t processId, std::string_view runDirectory,
                           std::string_view executableName);

// Starts "cmd /c " + restartCommand for this process. Returns true when the
// command was started (Windows build only).
bool restartHost();

}  // namespace vantor::host

#endif  // VANTOR_HOST_REDIRECT_AND_RESTART_H_
