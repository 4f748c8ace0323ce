// Folder, file and INI-entry routines on GBK paths, and the path code page.
//
// Paths are GBK texts with backslashes (slashes work too). The folder routines
// go through the platform's files layer, which converts paths with code page
// 936 whatever the system's ANSI code page is.
//
// Thread-safe. deleteIniKey is one INI write (ini_file.h): no other write to the
// file falls inside it.
#ifndef VANTOR_SERVICES_FILE_ROUTINES_H_
#define VANTOR_SERVICES_FILE_ROUTINES_H_

#include <string>
#include <string_view>

namespace vantor::services {

// Sets the path code page to 936. Run once when the library is loaded, before
// any entry point.
void initPathCodePage();

// Returns the path code page: 936 once initPathCodePage has run, 0 before.
unsigned pathCodePage();

// Returns `text`, read in the path code page (GBK until it is set), as UTF-16
// with a terminating zero character; the empty text gives no units. With `cut`
// the result ends before its first zero character.
std::u16string ansiToWide(std::string_view text, bool cut = false);

// True when `path` names an existing folder (not a file).
bool directoryExists(std::string_view path);

// Creates every missing level of `path` in order; a drive ("C:\"), a share
// ("\\server\share\") or a root separator at its start is taken as given.
// Returns true when the folder exists afterwards.
bool createDirectoryPath(std::string_view path);

// Deletes the file; a missing file is no error.
void deleteFile(std::string_view path);

// Removes the line of `key` in `section` of the INI file, leaving every other
// byte as it was. A missing file stays missing; a missing section is added as
// an empty section; a missing entry changes nothing.
void deleteIniKey(std::string_view file, std::string_view section, std::string_view key);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_FILE_ROUTINES_H_
