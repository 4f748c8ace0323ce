// Files and folders named by GBK paths.
//
// Every path is a GBK text, with backslashes or slashes between its levels. The
// Windows build converts it with code page 936 and calls the wide-character
// functions, so the system's ANSI code page never matters; the native build
// turns it into a UTF-8 path with slashes. No operation throws or reports more
// than its result: a failure leaves the file system as it was where it can.
//
// Thread-safe: nothing here keeps state. Operations on one file from several
// threads are not ordered here; the INI layer orders its own (ini_file.h).
#ifndef VANTOR_PLATFORM_FILES_H_
#define VANTOR_PLATFORM_FILES_H_

#include <string>
#include <string_view>

namespace vantor::platform {

// Reads the whole file into `bytes`. Returns false, with `bytes` empty, when the
// file is missing or cannot be read.
bool readFileBytes(std::string_view path, std::string* bytes);

// Returns the whole file; no bytes when it is missing or cannot be read.
std::string readFileBytes(std::string_view path);

// Creates or truncates the file and writes `bytes`. Returns true on success.
[[nodiscard]] bool writeFileBytes(std::string_view path, std::string_view bytes);

// Replaces the file's content with `bytes` so that it is either wholly old or
// wholly new, also after a crash: the bytes go to a temporary file beside it,
// are flushed to the disk, and the temporary file is renamed over the file.
// Creates the file when missing. On Windows a file that another process holds
// open without delete sharing is waited for, about a second at most. Returns
// true on success; on failure the file is unchanged and no temporary file is
// left.
[[nodiscard]] bool replaceFileBytes(std::string_view path, std::string_view bytes);

// Creates the file, empty, only when nothing of that name exists (no other
// caller can create it at the same moment). Returns true when this call
// created it.
bool createNewFile(std::string_view path);

// True when the path names an existing file (not a folder).
bool fileExists(std::string_view path);

// True when the path names an existing folder.
bool isDirectory(std::string_view path);

// Deletes the file. Returns false when it could not (a missing file included).
bool removeFile(std::string_view path);

// Creates one folder level; its parent must exist. Returns true when this call
// created it.
bool createDirectory(std::string_view path);

// Returns one text per file: equal for two spellings of the same path (relative
// or absolute, either separator, and on Windows either letter case), so that it
// can key a per-file lock. It does not resolve links.
std::string pathIdentity(std::string_view path);

// Returns the full path of the process's executable as GBK; the empty text
// when it cannot be found.
std::string executablePath();

// Returns the folder of the process's executable as GBK, without a trailing
// separator. The empty text when it cannot be found.
std::string runDirectory();

// Makes runDirectory() the process's current folder, so that relative paths and
// command lines resolve against it. Returns true on success.
bool enterRunDirectory();

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_FILES_H_
