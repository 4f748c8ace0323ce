#include "core/voice_send.h"

#include <optional>

#include "core/data_directory.h"
#include "core/group_binding_file.h"
#include "core/program_globals.h"
#include "core/relay_resend.h"
#include "core/voice_conversion.h"
#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "host/host_context.h"
#include "platform/files.h"
#include "platform/http_download.h"
#include "services/time_stamp.h"

namespace vantor::core {
namespace {

constexpr std::string_view kVoiceSendFailedLog = "发送语音消息失败!正在补发~\r\n";
constexpr std::string_view kVoiceFilePrefix = "qd_";
constexpr std::string_view kVoiceFileExtension = ".mp3";
// More voice requests than this in one second are beyond any relay server.
constexpr int kMostVoiceFilesPerSecond = 10000;

// The voice's cache file, made for this request alone and deleted with it.
// The first request of a second gets "qd_<stamp>.mp3", later ones
// "qd_<stamp>_1.mp3", "_2" and so on; each name is taken by creating the file
// exclusively, so that two requests never share one and a leftover is never
// reused.
class VoiceCacheFile {
 public:
  explicit VoiceCacheFile(const std::string& folder) {
    const std::string stem =
        folder + "\\" + std::string(kVoiceFilePrefix) + services::unixTimeStamp(true);
    path_ = stem + std::string(kVoiceFileExtension);
    for (int index = 0; index < kMostVoiceFilesPerSecond; ++index) {
      const std::string candidate =
          index == 0 ? path_
                     : stem + "_" + std::to_string(index) + std::string(kVoiceFileExtension);
      if (platform::createNewFile(candidate)) {
        path_ = candidate;
        owned_ = true;
        return;
      }
      if (!platform::fileExists(candidate)) {
        return;  // not a clash: the folder cannot take files
      }
    }
  }
  VoiceCacheFile(const VoiceCacheFile&) = delete;
  VoiceCacheFile& operator=(const VoiceCacheFile&) = delete;
  ~VoiceCacheFile() {
    if (owned_) {
      platform::removeFile(path_);
    }
  }

  const std::string& path() const { return path_; }
  // False when no file could be made; the send then goes without a voice.
  bool owned() const { return owned_; }

 private:
  std::string path_;
  bool owned_ = false;
};

}  // namespace

void sendVoice(json::ScriptJson& request, const std::string& appId, const std::string& robot) {
  const std::string directory = dataDirectory();
  // dataDirectory ends with a backslash: the folder's path holds two before
  // "缓存", which the hosts have always been given.
  const std::string folder = directory + "\\" + std::string(kVoiceCacheFolderName);
  if (!platform::isDirectory(folder)) {
    platform::createDirectory(folder);
  }
  const VoiceCacheFile file(folder);
  if (file.owned()) {
    // A failed write leaves the file short or empty: the send goes on and the
    // host finds no playable voice, as after a failed download.
    (void)platform::writeFileBytes(file.path(),
                                   platform::httpDownload(request.getText("Audio_url")));
    (void)platform::writeFileBytes(file.path(), convertVoiceToMp3(file.path()));
  }

  const std::string group = request.getText("Group");
  const GroupBindingFile bindings(directory);
  sendWithOneResend(robot, kVoiceSendFailedLog, FailureLogOrder::kLogThenPause,
                    [&]() -> std::optional<std::string> {
                      const std::string openid = bindings.lookup(appId, group);
                      switch (host::hostContext().hostKind()) {
                        case host::HostKind::kBee:
                          return host::BeeHostApi().sendGroupVoice(robot, openid, file.path(), true,
                                                                   false);
                        case host::HostKind::kCz:
                          return host::CzHostApi().sendGroupVoice(
                              robot, openid, platform::readFileBytes(file.path()), false, false);
                        case host::HostKind::kNone:
                          break;
                      }
                      return std::string();
                    });
}

}  // namespace vantor::core
