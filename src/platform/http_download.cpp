/*
 * Fetches one URL in a session of its own and returns the body, or nothing unless the response is
 * complete with a 2xx status.
 */
#include "platform/http_download.h"

#include <algorithm>
#include <climits>

#include "platform/http_transport.h"

namespace vantor::platform {

std::string httpDownload(const std::string& url, size_t maxBytes, int deadlineSeconds) {
  HttpSession session;
  HttpTransportRequest request;
  request.url = url;
  request.maxBodyBytes = maxBytes;
  // Clamped before multiplying so that the milliseconds fit in an int; zero or less becomes one
  // second.
  request.deadlineMs = std::clamp(deadlineSeconds, 1, INT_MAX / 1000) * 1000;
  HttpTransportResponse response = sendHttpRequest(session, request);
  if (!response.complete || response.status < 200 || response.status > 299) {
    return {};
  }
  return std::move(response.body);
}

}  // namespace vantor::platform
