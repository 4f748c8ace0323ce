// Parsing a relay request and reading its fields, as the relay request
// handler does: ScriptJson on the GBK text against nlohmann::json on the same
// request in UTF-8. The ratio of the two times is the figure to watch.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json/script_json.h"
#include "platform/codec.h"

namespace {

// The narrow literal is GBK, as the plugin receives the text.
constexpr char kRelayRequestGbk[] =
    R"({"code":"3","AppID":"102030405","Group":"123456","Uin":10001,"fs":"无限",)"
    R"("msg_type":"2","content":"5L2g5aW95LiW55WM77yM6L+Z5piv5LiA5p2h5rWL6K+V5raI5oGv",)"
    R"("pic_url":"https://127.0.0.1/images/a0b1c2d3e4f5.png","卡片外显":"新消息",)"
    R"("大标题":"今日推荐","小标题":"点击查看详情"})";

constexpr const char* kFields[] = {"AppID",    "code",     "Group",   "Uin",
                                   "fs",       "msg_type", "content", "pic_url",
                                   "卡片外显", "大标题",   "小标题",  "video_url"};

void BM_ScriptJsonRelayRequest(benchmark::State& state) {
  for (auto _ : state) {
    vantor::json::ScriptJson request;
    benchmark::DoNotOptimize(request.parse(kRelayRequestGbk));
    for (const char* field : kFields) {
      std::string text = request.getText(field);
      benchmark::DoNotOptimize(text);
    }
    std::string logged = request.toJson();
    benchmark::DoNotOptimize(logged);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptJsonRelayRequest);

// The same reads with nlohmann::json: a string member gives its text, a
// number its JSON text, a missing member the empty text.
void BM_NlohmannRelayRequest(benchmark::State& state) {
  const std::string utf8 = vantor::platform::gbkToUtf8(kRelayRequestGbk);
  std::string fields[std::size(kFields)];
  for (size_t i = 0; i < std::size(kFields); ++i) {
    fields[i] = vantor::platform::gbkToUtf8(kFields[i]);
  }
  for (auto _ : state) {
    const nlohmann::json request = nlohmann::json::parse(utf8, nullptr, false);
    for (const std::string& field : fields) {
      std::string text;
      const auto found = request.find(field);
      if (found != request.end()) {
        text = found->is_string() ? found->get<std::string>() : found->dump();
      }
      benchmark::DoNotOptimize(text);
    }
    std::string logged = request.dump();
    benchmark::DoNotOptimize(logged);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NlohmannRelayRequest);

}  // namespace

BENCHMARK_MAIN();
