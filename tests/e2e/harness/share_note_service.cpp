/*
 * Serves a canned reply to the note lookup through a TLS front and checks recorded requests
 * against the exact form expected. Each setter stores its value and calls apply(), which builds
 * the whole response again from mode_, address_ and slowMs_ and hands it to the plain server
 * behind the front. requestFaults() is independent of that state and compares a request with
 * kBodyTemplate.
 */
#include "harness/share_note_service.h"

#include <regex>

namespace vantor::e2e {
namespace {

// The lookup's body with "#SEQ#" and "#SHARE_KEY#" still in it.
constexpr std::string_view kBodyTemplate =
    R"({"req_header":"{\"seq\":#SEQ#,\"type\":1,\"cmd\":12002,\"appid\":30113,)"
    R"(\"version\":3,\"major_version\":3,\"minor_version\":3,\"fix_version\":3,)"
    R"(\"wx_openid\":\"\",\"user_flag\":0}","req_body":"{\"ReqMsg_body\":{)"
    R"(\"ext_req_head\":{\"token_info\":{\"token_type\":0,\"login_key_type\":1,)"
    R"(\"login_key_value\":\"\"},\"language_info\":{\"language_type\":2052}},)"
    R"(\".weiyun.WeiyunShareViewMsgReq_body\":{\"share_pwd\":null,)"
    R"(\"share_key\":\"#SHARE_KEY#\"}}}"})";

// The search resumes after the inserted text, so replacing "&" by "&amp;" does not find its own
// output: in "a&b" the match is at 1 and the search goes on at 6. `from` must not be empty,
// because an empty pattern matches everywhere and the loop would not end.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

ShareNoteService::ShareNoteService() : server_(std::make_unique<testing::HttpTestServer>()) {
  // The front needs the port of the plain server, so server_ has to exist first. Members are
  // destroyed in reverse order, which takes the front down before the server behind it.
  front_ = std::make_unique<testing::TlsFront>(static_cast<std::uint16_t>(server_->port()));
  apply();
}

ShareNoteService::~ShareNoteService() = default;

std::string ShareNoteService::host() const {
  return front_ ? front_->hostAndPort() : std::string();
}

std::string ShareNoteService::normalReply(std::string_view address) {
  // Tags around the address and an entity inside it, as the note's editor
  // writes them; "&amp;" reads "&" once the tags are gone.
  std::string html =
      "<div><p><span>" + replaced(std::string(address), "&", "&amp;") + "</span></p></div>";
  return R"({"data":{"rsp_body":{"RspMsg_body":{"note_list":[{"note_id":"n1","html_content":")" +
         html + R"("}]}}},"ret":0})";
}

void ShareNoteService::setAddress(std::string address) {
  address_ = std::move(address);
  apply();
}

void ShareNoteService::setMode(Mode mode, int slowMs) {
  mode_ = mode;
  slowMs_ = slowMs;
  apply();
}

void ShareNoteService::apply() {
  testing::CannedResponse response;
  response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  switch (mode_) {
    case Mode::kNormal:
    case Mode::kSlow:
      response.body = normalReply(address_);
      response.delayMs = mode_ == Mode::kSlow ? slowMs_ : 0;
      break;
    case Mode::kNotJson:
      response.headers = {{"Content-Type", "text/html"}};
      response.body = "<html><body>busy</body></html>";
      break;
    case Mode::kPathMissing:
      response.body = R"({"data":{"rsp_body":{"RspMsg_body":{"note_list":[]}}},"ret":0})";
      break;
    case Mode::kStatus500:
      response.status = 500;
      response.body = R"({"ret":500})";
      break;
  }
  server_->respond(std::string(kPath), std::move(response));
}

// Only the front goes; server_ stays, so requests() still returns what arrived before the stop.
// host() is empty from here on.
void ShareNoteService::stop() {
  front_.reset();
}

std::vector<testing::RecordedRequest> ShareNoteService::requests() const {
  return server_->requests();
}

std::vector<std::string> ShareNoteService::requestFaults(const testing::RecordedRequest& request,
                                                         std::string_view shareKey) {
  std::vector<std::string> faults;
  if (request.method != "POST")
    faults.push_back("method " + request.method);
  // regex_match covers the whole target, so an extra parameter or a 12-digit number is a fault.
  // The path repeats kPath and has to change with it.
  static const std::regex target(
      R"(/webapp/json/weiyunShareNoLogin/WeiyunShareView\?g_tk=0&_[0-9]{13})");
  if (!std::regex_match(request.target, target))
    faults.push_back("target " + request.target);
  if (request.headerCount("Cookie") != 1 || request.header("Cookie") != "wyctoken=0")
    faults.push_back("cookie " + request.header("Cookie"));
  if (request.headerCount("Content-Type") != 1 ||
      request.header("Content-Type") != "application/json;charset=UTF-8")
    faults.push_back("content-type " + request.header("Content-Type"));
  const std::string withKey = replaced(std::string(kBodyTemplate), "#SHARE_KEY#", shareKey);
  // "#SEQ#" stands before the share key, so filling in the key does not move it. It is at offset
  // 24: the digits take 24 to 40, and the rest of the body from 41 on must equal the template from
  // 29 on, after the five-character mark.
  const size_t seqAt = withKey.find("#SEQ#");
  const std::string& body = request.body;
  const bool seqIsDigits = body.size() >= seqAt + 17 && body.substr(seqAt, 17).find_first_not_of(
                                                            "0123456789") == std::string::npos;
  // seqIsDigits is tested first because it also proves that the body reaches seqAt + 17; substr
  // would throw on a shorter one.
  if (!seqIsDigits || body.substr(0, seqAt) != withKey.substr(0, seqAt) ||
      body.substr(seqAt + 17) != withKey.substr(seqAt + 5))
    faults.push_back("body " + body);
  return faults;
}

}  // namespace vantor::e2e
