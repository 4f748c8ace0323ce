/*
 * Keeps group bindings in an INI file and holds nothing but its path. Every operation goes back to
 * the file, so a lookup sees bindings written through other objects.
 */
#include "core/group_binding_file.h"

#include "core/data_directory.h"
#include "platform/ini_file.h"
#include "services/file_routines.h"

namespace vantor::core {

GroupBindingFile::GroupBindingFile(std::string_view dataDirectory)
    : path_(dataFilePath(dataDirectory, kGroupBindingFileName)) {}

std::string GroupBindingFile::lookup(std::string_view appId, std::string_view group) const {
  return platform::IniFile(path_).read(appId, group);
}

bool GroupBindingFile::bind(std::string_view appId, std::string_view group,
                            std::string_view openid) const {
  // An empty value would read back just like a missing binding, since lookup returns the empty
  // text for both.
  if (openid.empty()) {
    return false;
  }
  return platform::IniFile(path_).write(appId, group, openid);
}

void GroupBindingFile::unbind(std::string_view appId, std::string_view group) const {
  services::deleteIniKey(path_, appId, group);
}

bool GroupBindingFile::mentions(std::string_view openid) const {
  // find reports an empty text at position 0, so without this check it would count as present.
  if (openid.empty()) {
    return false;
  }
  return platform::IniFile(path_).readText().find(openid) != std::string::npos;
}

}  // namespace vantor::core
