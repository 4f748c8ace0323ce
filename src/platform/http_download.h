// Fetching a medium (picture, voice, video) that the relay server names by URL.
//
// The URL and every redirect must be http:// or https:// (a file:// URL would
// put a local file into a chat group), redirects follow the transport's rules,
// and a body above the size cap gives no bytes, so that a huge medium cannot
// exhaust a 32-bit host's memory. The whole download, redirects included, has
// a deadline, so that a server trickling bytes cannot hold the calling pool
// worker for ever. Any failure, a status other than 2xx included, gives no
// bytes. Thread-safe: each call has its own session.
#ifndef VANTOR_PLATFORM_HTTP_DOWNLOAD_H_
#define VANTOR_PLATFORM_HTTP_DOWNLOAD_H_

#include <cstddef>
#include <string>

namespace vantor::platform {

inline constexpr size_t kDefaultDownloadSizeCap = 64u * 1024u * 1024u;
inline constexpr int kDefaultDownloadDeadlineSeconds = 120;

// Returns the body bytes of a GET of `url`, or no bytes on any failure, when
// the body is larger than `maxBytes`, or when it has not all arrived within
// `deadlineSeconds` (at least 1).
std::string httpDownload(const std::string& url, size_t maxBytes = kDefaultDownloadSizeCap,
                         int deadlineSeconds = kDefaultDownloadDeadlineSeconds);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HTTP_DOWNLOAD_H_
