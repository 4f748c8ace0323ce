// The HTTP request module's own cost per request: 1,000 sequential small GETs
// against the loopback server through httpRequest, and the same GETs made with
// plain libcurl easy calls in the same run. Counters: microseconds per request
// for each, and their ratio (module / libcurl).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

#include "platform/http_transport.h"
#include "services/http_request.h"
#include "support/http_test_server.h"

namespace {

constexpr int kRequests = 1000;

size_t keepBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One GET the way a plain libcurl client makes it, with the same request
// headers on the wire as the module's defaults, so that the server's share of
// the time is the same for both.
std::string curlGet(CURL* easy, const std::string& url) {
  std::string body;
  std::string referer = "Referer: " + url;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
  headers = curl_slist_append(headers, referer.c_str());
  headers = curl_slist_append(headers, "Accept-Language: zh-cn");
  headers =
      curl_slist_append(headers, "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(easy);
  curl_slist_free_all(headers);
  return body;
}

template <typename Request>
double microsecondsPerRequest(Request request) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRequests; ++i) {
    benchmark::DoNotOptimize(request());
  }
  std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / kRequests;
}

void report(benchmark::State& state, double module, double curl) {
  state.counters["module_us_per_request"] = module;
  state.counters["libcurl_us_per_request"] = curl;
  state.counters["ratio"] = module / curl;
}

// Each request on a client of its own, as the plugin's callers make them.
void BM_FreshClientPerRequest(benchmark::State& state) {
  vantor::testing::HttpTestServer server;
  std::string url = server.url("/small");
  for (auto _ : state) {
    double module = microsecondsPerRequest([&] { return vantor::services::httpRequest(url); });
    double curl = microsecondsPerRequest([&] {
      CURL* easy = curl_easy_init();
      std::string body = curlGet(easy, url);
      curl_easy_cleanup(easy);
      return body;
    });
    report(state, module, curl);
  }
}
BENCHMARK(BM_FreshClientPerRequest)->Iterations(1)->Unit(benchmark::kMillisecond);

// All requests on one client, which keeps its connection.
void BM_SharedClient(benchmark::State& state) {
  vantor::testing::HttpTestServer server;
  std::string url = server.url("/small");
  vantor::platform::HttpSession session;
  CURL* easy = curl_easy_init();
  for (auto _ : state) {
    double module = microsecondsPerRequest(
        [&] { return vantor::services::httpRequest(url, {.session = &session}); });
    double curl = microsecondsPerRequest([&] {
      curl_easy_reset(easy);
      return curlGet(easy, url);
    });
    report(state, module, curl);
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_SharedClient)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
