// ShareNoteService: the cloud-share note service of the end-to-end tests, an
// HTTPS server on localhost (a plain tests/support HttpTestServer behind a
// TlsFront, with a test authority made when it starts) that answers the relay
// address lookup in one of several modes, and the checks of the requests it
// received.
//
// The plugin's `shareNoteHost` is host() ("localhost:<port>"); the service's
// authority must be trusted (TrustedAuthority) by the host process.
//
// Thread-safe: every method may be called from any thread, except that stop()
// must not run while another thread uses the object.
#ifndef VANTOR_TESTS_E2E_HARNESS_SHARE_NOTE_SERVICE_H_
#define VANTOR_TESTS_E2E_HARNESS_SHARE_NOTE_SERVICE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/http_test_server.h"
#include "support/tls_front.h"

namespace vantor::e2e {

class ShareNoteService {
 public:
  enum class Mode {
    kNormal,       // JSON whose html_content holds the address among tags and entities
    kNotJson,      // 200 with a body that is not JSON
    kPathMissing,  // JSON without the html_content path
    kStatus500,    // status 500
    kSlow,         // the normal reply after `slowMs`
  };
  static constexpr std::string_view kPath = "/webapp/json/weiyunShareNoLogin/WeiyunShareView";

  ShareNoteService();
  ~ShareNoteService();
  ShareNoteService(const ShareNoteService&) = delete;
  ShareNoteService& operator=(const ShareNoteService&) = delete;

  bool ready() const { return front_ && front_->ready(); }
  // "localhost:<port>", the value for `shareNoteHost`.
  std::string host() const;
  const testing::TlsFront& front() const { return *front_; }

  // The relay address that the normal reply carries (ASCII).
  void setAddress(std::string address);
  void setMode(Mode mode, int slowMs = 0);
  // Stops answering: connections are refused from now on.
  void stop();

  std::vector<testing::RecordedRequest> requests() const;
  // Returns what is wrong with `request` as the plugin's lookup for
  // `shareKey` (POST to kPath with the "g_tk=0&_" + 13 digits query, cookie
  // "wyctoken=0", content-type "application/json;charset=UTF-8", the body the
  // template with a 17-digit seq and the key); empty when nothing is.
  static std::vector<std::string> requestFaults(const testing::RecordedRequest& request,
                                                std::string_view shareKey);
  // The normal reply's body for `address`.
  static std::string normalReply(std::string_view address);

 private:
  void apply();

  std::unique_ptr<testing::HttpTestServer> server_;
  std::unique_ptr<testing::TlsFront> front_;
  std::string address_;
  Mode mode_ = Mode::kNormal;
  int slowMs_ = 0;
};

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_HARNESS_SHARE_NOTE_SERVICE_H_
