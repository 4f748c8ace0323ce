// The names inside the plugin's data directory, and the check that keeps a
// name taken from outside (a relay request's AppID, a bot's application id)
// inside it.
//
// `dataDirectory` is the folder "plugin_data\Qd·Vantor·后端\" of the host's
// run directory and always ends with a backslash; every name below is joined
// to it directly.
//
// Thread-safe: pure functions.
#ifndef VANTOR_CORE_DATA_DIRECTORY_H_
#define VANTOR_CORE_DATA_DIRECTORY_H_

#include <string>
#include <string_view>

namespace vantor::core {

inline constexpr std::string_view kPluginConfigFileName = "配置.ini";
inline constexpr std::string_view kGroupBindingFileName = "记录.txt";
inline constexpr std::string_view kPendingGroupListFileName = "待记录.txt";
inline constexpr std::string_view kReplyWindowRecordExtension = ".txt";
inline constexpr std::string_view kVoiceCacheFolderName = "缓存";
inline constexpr std::string_view kVoiceWorkFolderName = "voice";

// Returns `dataDirectory` followed by `name`.
std::string dataFilePath(std::string_view dataDirectory, std::string_view name);

// True when `name` may name a file of its own inside the data directory: 1 to
// 64 bytes, no byte below 0x20, none of \ / : * ? " < > |, not "." or "..", not
// ending in "." or a blank, and not a reserved device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, in any case, with or without an extension).
bool isSafeDataFileName(std::string_view name);

}  // namespace vantor::core

#endif  // VANTOR_CORE_DATA_DIRECTORY_H_
