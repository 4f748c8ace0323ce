#include "platform/http_download.h"

#include "platform/http_transport.h"

namespace vantor::platform {

std::string httpDownload(const std::string& url, size_t maxBytes) {
  HttpSession session;
  HttpTransportRequest request;
  request.url = url;
  request.maxBodyBytes = maxBytes;
  HttpTransportResponse response = sendHttpRequest(session, request);
  if (!response.complete || response.status < 200 || response.status > 299) {
    return {};
  }
  return std::move(response.body);
}

}  // namespace vantor::platform
