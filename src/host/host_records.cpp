/*
 * Turns a host's JSON reply text into plain record values. The five filling functions each parse
 * the reply once into a local Reply and then read members by path, so nothing is shared between
 * calls. Numbers pass through recordInteger and join times through recordJoinedAt, both of which
 * work on text the document has already extracted. Since no parse failure is passed on, a caller
 * cannot tell a malformed reply from one whose members are missing.
 */
#include "host/host_records.h"

#include "json/json_document.h"
#include "platform/ascii.h"
#include "services/text_extract.h"

namespace vantor::host {
namespace {

// A reply parsed once; the parse result is not looked at, as a malformed
// reply simply yields empty fields.
class Reply {
 public:
  explicit Reply(std::string_view text) { document_.parse(text); }

  std::string text(std::string_view path) const { return document_.getText(path); }
  int32_t integer(std::string_view path) const { return recordInteger(text(path)); }
  std::string joinedAt() const { return recordJoinedAt(text("joined_at")); }

  std::string roles() const {
    // A count of zero skips the loop and leaves the result empty. An empty role still gets its
    // "#", so the roles 4, empty and 7 give "4##7".
    const int32_t count = document_.getCount("roles");
    std::string joined;
    for (int32_t i = 0; i < count; ++i) {
      joined += text("roles[" + std::to_string(i) + "]");
      joined += '#';
    }
    // pop_back on an empty string is undefined, hence the test before the last "#" is dropped.
    if (!joined.empty()) {
      joined.pop_back();
    }
    return joined;
  }

 private:
  json::HostJsonDocument document_;
};

// GBK full-width digits are A3 B0 to A3 B9.
int fullWidthDigit(std::string_view text, size_t at) {
  // The second byte must exist before it is read, and the casts matter because a signed char
  // holding A3 would compare as negative. A3 B5 gives 5.
  if (at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA3) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second >= 0xB0 && second <= 0xB9) {
      return second - 0xB0;
    }
  }
  return -1;
}

}  // namespace

int32_t recordInteger(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  // Unsigned arithmetic wraps, which is what a value beyond 32 bits does.
  uint32_t value = 0;
  while (at < text.size()) {
    int digit = -1;
    if (platform::isAsciiDigit(text[at])) {
      digit = text[at] - '0';
      at += 1;
    } else if ((digit = fullWidthDigit(text, at)) >= 0) {
      // A full-width digit takes two bytes; stepping by one would leave its second byte to end the
      // number early.
      at += 2;
    } else {
      break;
    }
    value = value * 10U + static_cast<uint32_t>(digit);
  }
  if (negative) {
    // Negating while still unsigned keeps the lowest value reachable: "-2147483648" builds
    // 2147483648, which is its own negation modulo 2^32 and converts to INT32_MIN.
    value = 0U - value;
  }
  return static_cast<int32_t>(value);
}

std::string recordJoinedAt(std::string_view joinedAt) {
  // "2024-05-01T08:30:00+08:00" becomes "2024-05-01 08:30:00"; the offset is dropped, not applied.
  return services::textBefore(joinedAt, "T") + " " + services::textBetween(joinedAt, "T", "+");
}

GuildInfo guildInfoFromReply(std::string_view reply) {
  const Reply r(reply);
  // The values are matched to GuildInfo's fields by position, so reordering the struct would
  // silently swap texts of the same type.
  return {r.text("id"),
          r.text("name"),
          r.text("icon"),
          r.text("owner_id"),
          r.joinedAt(),
          r.integer("member_count"),
          r.integer("max_members"),
          r.text("description")};
}

ChannelInfo channelInfoFromReply(std::string_view reply) {
  const Reply r(reply);
  return {r.text("id"),
          r.text("name"),
          r.integer("type"),
          r.integer("sub_type"),
          r.text("parent_id"),
          r.text("owner_id"),
          r.integer("private_type"),
          r.integer("speak_permission"),
          r.integer("application_id")};
}

MemberInfo memberInfoFromReply(std::string_view reply) {
  const Reply r(reply);
  return {r.text("user.name"), r.text("nick"), r.text("user.avatar"), r.joinedAt(), r.roles()};
}

BotUserInfo botUserInfoFromReply(std::string_view reply) {
  const Reply r(reply);
  return {r.text("username"), r.text("avatar"), r.text("id")};
}

HostFrameworkInfo hostFrameworkInfoFromReply(std::string_view reply) {
  const Reply r(reply);
  return {r.text("name"),    r.text("ver"),  r.text("send"),
          r.text("receive"), r.text("time"), r.text("type")};
}

}  // namespace vantor::host
