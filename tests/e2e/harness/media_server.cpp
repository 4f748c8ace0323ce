/*
 * Turns each given path into a canned response and registers it with the wrapped test server,
 * which does the answering.
 */
#include "harness/media_server.h"

namespace vantor::e2e {

void MediaServer::serve(const std::string& path, std::string bytes, std::string contentType,
                        int delayMs) {
  testing::CannedResponse response;
  response.headers = {{"Content-Type", std::move(contentType)}};
  response.body = std::move(bytes);
  response.delayMs = delayMs;
  server_.respond(path, std::move(response));
}

void MediaServer::fail(const std::string& path, int status) {
  // Headers, body and delay keep CannedResponse's defaults.
  testing::CannedResponse response;
  response.status = status;
  server_.respond(path, std::move(response));
}

}  // namespace vantor::e2e
