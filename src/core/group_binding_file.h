// GroupBindingFile: "记录.txt", which binds the relay server's group numbers
// to chat groups, per bot: section = application id, key = group number,
// value = group openid.
//
// Thread-safe: each operation is one atomic INI operation (the presence test
// one read of the whole file).
#ifndef VANTOR_CORE_GROUP_BINDING_FILE_H_
#define VANTOR_CORE_GROUP_BINDING_FILE_H_

#include <string>
#include <string_view>

namespace vantor::core {

class GroupBindingFile {
 public:
  explicit GroupBindingFile(std::string_view dataDirectory);

  // The openid bound to [appId] group; the empty text when unbound.
  std::string lookup(std::string_view appId, std::string_view group) const;

  // Binds [appId] group to `openid`, replacing an earlier binding. False when
  // nothing was written (an empty openid, a name the INI layer refuses).
  bool bind(std::string_view appId, std::string_view group, std::string_view openid) const;

  // Removes the entry [appId] group; every other byte of the file stays.
  void unbind(std::string_view appId, std::string_view group) const;

  // True when `openid` occurs anywhere in the file's text (byte-wise). An
  // empty openid never does.
  bool mentions(std::string_view openid) const;

 private:
  std::string path_;
};

}  // namespace vantor::core

#endif  // VANTOR_CORE_GROUP_BINDING_FILE_H_
