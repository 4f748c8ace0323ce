// The records that the Bee host's record calls (5, 7, 10, 32 and 37) answer
// with, and how each is filled from the host's JSON reply.
//
// Each record is a plain value of GBK texts and 32-bit integers, filled from
// one reply text through a private host-variant JSON document: a string gives
// its text (an escaped line feed becomes CR LF), a number its number text as
// written, a boolean "true" or "false", anything else the empty text. Integer
// fields read that text as a decimal integer: leading digits after an
// optional sign, full-width digits counting as ASCII ones, a fraction cut,
// no digits giving 0, values beyond 32 bits wrapping. An empty or malformed
// reply gives empty texts and zeros and is not reported.
//
// Thread-safe: pure functions; each fill works on its own document.
#ifndef VANTOR_HOST_HOST_RECORDS_H_
#define VANTOR_HOST_HOST_RECORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::host {

struct GuildInfo {
  std::string guildId;      // id
  std::string name;         // name
  std::string icon;         // icon
  std::string ownerId;      // owner_id
  std::string joinedAt;     // joined_at as "date time"
  int32_t memberCount = 0;  // member_count
  int32_t memberLimit = 0;  // max_members
  std::string description;  // description
};

struct ChannelInfo {
  std::string channelId;        // id
  std::string name;             // name
  int32_t type = 0;             // type
  int32_t subType = 0;          // sub_type
  std::string parentId;         // parent_id
  std::string ownerId;          // owner_id
  int32_t privateType = 0;      // private_type
  int32_t speakPermission = 0;  // speak_permission
  int32_t applicationId = 0;    // application_id
};

struct MemberInfo {
  std::string userName;  // user.name
  std::string nickname;  // nick
  std::string avatar;    // user.avatar
  std::string joinedAt;  // joined_at as "date time"
  std::string roles;     // roles joined by "#"
};

struct BotUserInfo {
  std::string userName;  // username
  std::string avatar;    // avatar
  std::string userId;    // id
};

struct HostFrameworkInfo {
  std::string name;      // name
  std::string version;   // ver
  std::string sent;      // send
  std::string received;  // receive
  std::string time;      // time
  std::string type;      // type
};

GuildInfo guildInfoFromReply(std::string_view reply);
ChannelInfo channelInfoFromReply(std::string_view reply);
MemberInfo memberInfoFromReply(std::string_view reply);
BotUserInfo botUserInfoFromReply(std::string_view reply);
HostFrameworkInfo hostFrameworkInfoFromReply(std::string_view reply);

// Returns `text` read as an integer record field is read (see above).
int32_t recordInteger(std::string_view text);

// Returns the joined_at text as the records show it: the part before the
// first "T", a blank, and the part between that "T" and the first "+" after
// it; a missing part is empty, so a text without "T" gives a single blank.
std::string recordJoinedAt(std::string_view joinedAt);

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_RECORDS_H_
