// HostAdapter: how the plugin core logs and sends without knowing its host.
//
// Each routine tests hostContext().hostKind() once and calls the Bee or the cz
// binding, or gives a fixed result when no host has initialised the plugin.
// The arguments reach the binding unchanged and in the same order.
//
// Thread-safe: runs on the caller's thread; the only shared state is the host
// context, whose key is replaced under its own lock.
#ifndef VANTOR_HOST_HOST_ADAPTER_H_
#define VANTOR_HOST_HOST_ADAPTER_H_

#include <string>
#include <string_view>

namespace vantor::host {

// Where the cz host's image-upload service returns uploaded pictures, and the
// prefix shown in its place in every log text, so that log readers never see
// the upload address.
inline constexpr std::string_view kImageUploadUrlPrefix = "https://img.upload.cz-host.invalid/";
inline constexpr std::string_view kImageUrlPlaceholderPrefix = "https://image.placeholder.invalid/";

// The result of a send when no host has initialised the plugin.
inline constexpr std::string_view kNoHostReply = "未匹配到框架";

// Makes `robotKey` the current key, replaces the image-upload prefix in `text`
// with the placeholder (the caller's text keeps the result) and writes the
// text to the host's log. Without a host nothing is logged.
void hostLog(std::string_view robotKey, std::string& text);

// Returns the bot's application id: Bee asks the host, cz reads the key's
// app_id; "0" without a host.
std::string getAppId(std::string_view robotKey);

// Sends the button `buttonId` into the group; the empty text without a host.
std::string sendButtonMessage(std::string_view robotKey, std::string_view groupOpenid,
                              std::string_view buttonId);

// The sends below return the host's reply, or kNoHostReply without a host.
std::string sendGroupMessage(std::string_view robotKey, std::string_view groupOpenid,
                             std::string_view text, std::string_view pictureUrl = {},
                             bool flag = false, bool activeMessage = false);

// `display` is the "卡片外显" text.
std::string sendArkCard(std::string_view robotKey, std::string_view groupOpenid,
                        std::string_view display, std::string_view content,
                        bool activeMessage = false);

// The "大标题", "小标题" and "卡片外显" texts, the picture URL and a sixth text.
std::string sendBigImageCard(std::string_view robotKey, std::string_view groupOpenid,
                             std::string_view title, std::string_view subtitle,
                             std::string_view display, std::string_view pictureUrl,
                             std::string_view sixth = {}, bool activeMessage = false);

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_ADAPTER_H_
