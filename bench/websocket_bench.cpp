// Text frames per second through WebSocketClient against a plain Boost.Beast
// client doing the same, both with the loopback test server: received into a
// handler that copies the text, and sent from 4 threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec.h"
#include "platform/websocket_client.h"
#include "support/websocket_test_server.h"

namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using vantor::testing::WebSocketTestServer;

constexpr std::size_t kFrames = 20000;
constexpr int kSenders = 4;

// What the relay server sends: UTF-8 on the wire.
const std::string kUtf8Text = [] {
  // The u8 prefix fixes the bytes as UTF-8 whatever the compiler's narrow character set is; the
  // iterators then turn the char8_t units into char one by one.
  const std::u8string_view text =
      u8"{\"code\":\"3\",\"group\":\"123456789\",\"msg\":"
      u8"\"中转服务器发来的一条测试消息，带一些中文\"}";
  return std::string(text.begin(), text.end());
}();

// Lets the benchmark thread sleep until the receive handler has counted a set number of frames.
// Each round goes expect, send, wait.
class Counter {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    // Frames short of the target wake nobody: with 20,000 expected, the first 19,999 calls just
    // count.
    if (++count_ >= target_)
      reached_.notify_all();
  }
  // Call this before sending: a later reset would drop frames already counted, and wait() would
  // not return.
  void expect(std::size_t target) {
    std::lock_guard lock(mutex_);
    count_ = 0;
    target_ = target;
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a target reached before this call lets it return
    // at once.
    reached_.wait(lock, [&] { return count_ >= target_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  std::size_t count_ = 0, target_ = 0;
};

void BM_ReceiveWebSocketClient(benchmark::State& state) {
  WebSocketTestServer server;
  vantor::platform::WebSocketClient client;
  Counter counter;
  std::string copy;
  client.init(
      [&](int, std::uintptr_t handle) {
        copy = client.getMessageText(handle);
        counter.add();
      },
      nullptr, nullptr, nullptr);
  std::string reason;
  if (!client.connect(server.address(), true, &reason))
    state.SkipWithError(reason.c_str());
  // The client can finish its side of the handshake before the server does, so sending starts only
  // once the server has counted the connection.
  server.waitForHandshakes(1);
  for (auto _ : state) {
    counter.expect(kFrames);
    server.sendText(kUtf8Text, kFrames);
    counter.wait();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  // Closed while `counter` and `copy` still exist: the handler refers to them, and they are
  // destroyed before the client.
  client.close();
}
BENCHMARK(BM_ReceiveWebSocketClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReceivePlainBeast(benchmark::State& state) {
  WebSocketTestServer server;
  net::io_context ioc;
  beast::websocket::stream<tcp::socket> ws(ioc);
  tcp::resolver resolver(ioc);
  net::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(server.port())));
  ws.handshake("127.0.0.1", "/");
  server.waitForHandshakes(1);
  beast::flat_buffer buffer;
  std::string copy;
  for (auto _ : state) {
    server.sendText(kUtf8Text, kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
      ws.read(buffer);
      copy = beast::buffers_to_string(buffer.cdata());
      // read() appends to the buffer, so without this the next copy would hold the earlier texts
      // too.
      buffer.consume(buffer.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  ws.close(beast::websocket::close_code::normal);
}
BENCHMARK(BM_ReceivePlainBeast)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class Send>
void sendFromThreads(WebSocketTestServer& server, std::size_t& total, Send send) {
  // The target runs on across iterations, as the server's message count does: 20,000 after the
  // first call, 40,000 after the second.
  total += kFrames;
  std::vector<std::thread> threads;
  for (int t = 0; t < kSenders; ++t) {
    threads.emplace_back([&] {
      // Each thread sends 5,000 frames. kFrames must be divisible by kSenders, or fewer frames
      // would be sent than `total` expects.
      for (std::size_t i = 0; i < kFrames / kSenders; ++i)
        send();
    });
  }
  for (auto& thread : threads)
    thread.join();
  // Joining shows only that the send calls have returned; this wait brings frames still on their
  // way into the measured time.
  server.waitForMessageCount(total, std::chrono::minutes(1));
}

void BM_SendWebSocketClient(benchmark::State& state) {
  WebSocketTestServer server;
  server.keepMessages(false);
  vantor::platform::WebSocketClient client;
  std::string reason;
  if (!client.connect(server.address(), true, &reason))
    state.SkipWithError(reason.c_str());
  // Converted once ahead of the loop, so this step is not measured.
  const std::string gbkText = vantor::platform::utf8ToGbk(kUtf8Text);
  std::size_t total = 0;
  for (auto _ : state) {
    sendFromThreads(server, total, [&] { client.sendTextTo(gbkText); });
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  client.close();
}
BENCHMARK(BM_SendWebSocketClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendPlainBeast(benchmark::State& state) {
  WebSocketTestServer server;
  server.keepMessages(false);
  net::io_context ioc;
  beast::websocket::stream<tcp::socket> ws(ioc);
  tcp::resolver resolver(ioc);
  net::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(server.port())));
  ws.handshake("127.0.0.1", "/");
  ws.text(true);
  std::mutex writeMutex;  // a Beast stream takes one writer at a time
  std::size_t total = 0;
  for (auto _ : state) {
    sendFromThreads(server, total, [&] {
      // Held for the whole blocking write, so the four threads take turns and their waiting is
      // part of the measured time.
      std::lock_guard lock(writeMutex);
      ws.write(net::buffer(kUtf8Text));
    });
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  ws.close(beast::websocket::close_code::normal);
}
BENCHMARK(BM_SendPlainBeast)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
