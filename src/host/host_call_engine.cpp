#include "host/host_call_engine.h"

#include <cstring>

#include "host/host_api_request.h"
#include "host/host_call_channel.h"
#include "host/robot_key.h"
#include "platform/assert.h"
#include "platform/heap.h"
#include "platform/number_text.h"

namespace vantor::host {
namespace {

constexpr std::string_view kTrue = "真";
constexpr std::string_view kFalse = "假";

bool takesArgument(FieldKind field) {
  switch (field) {
    case FieldKind::kPluginId:
    case FieldKind::kMsgId:
    case FieldKind::kEventId:
    case FieldKind::kAppId:
      return false;
    default:
      return true;
  }
}

HostCallArgument::Kind argumentKindOf(FieldKind field) {
  switch (field) {
    case FieldKind::kInteger:
    case FieldKind::kIntegerOrMinus1:
    case FieldKind::kIntegerOrZero:
      return HostCallArgument::Kind::kInteger;
    case FieldKind::kFlag:
    case FieldKind::kTrueFalse:
      return HostCallArgument::Kind::kFlag;
    case FieldKind::kMedia:
      return HostCallArgument::Kind::kMedia;
    default:
      return HostCallArgument::Kind::kText;
  }
}

// True when `arguments` are exactly the argument fields of `row`, in order.
bool argumentsFit(const HostCallRow& row, HostCallArguments arguments) {
  auto next = arguments.begin();
  for (size_t i = 0; i < row.fieldCount; ++i) {
    if (!takesArgument(row.fields[i]))
      continue;
    if (next == arguments.end() || next->kind() != argumentKindOf(row.fields[i]))
      return false;
    ++next;
  }
  return next == arguments.end();
}

// Copies `bytes` into a new block that the host will own. Empty media get no
// block (address 0). Returns false when the block cannot be had.
bool handOverMedia(std::string_view bytes, uintptr_t& address) {
  address = 0;
  if (bytes.empty())
    return true;
  void* block = platform::heapAllocate(bytes.size());
  if (block == nullptr)
    return false;
  std::memcpy(block, bytes.data(), bytes.size());
  address = reinterpret_cast<uintptr_t>(block);
  return true;
}

}  // namespace

std::string runHostCall(const HostDialect& dialect, int number, std::string_view robotKey,
                        HostCallArguments arguments, bool activeMessage) {
  const HostCallRow& row = dialect.call(number);
  // A mismatch is the caller's fault, not the host's: caught in Debug builds,
  // where it would otherwise read as "no host"; in Release no call is made.
  VANTOR_ASSERT(argumentsFit(row, arguments));
  if (!argumentsFit(row, arguments))
    return std::string();
  const RobotKey key(robotKey);
  const platform::HostApiRoutine routine = trustedHostRoutine(key.api());
  if (routine == nullptr)
    return std::string();

  HostApiRequest request(dialect.separator, row.number);
  auto argument = arguments.begin();
  for (size_t i = 0; i < row.fieldCount; ++i) {
    switch (row.fields[i]) {
      case FieldKind::kPluginId:
        request.appendField(key.pluginId());
        break;
      case FieldKind::kMsgId:
        request.appendField(activeMessage ? std::string_view() : key.msgId());
        break;
      case FieldKind::kEventId:
        request.appendField(key.eventId());
        break;
      case FieldKind::kAppId:
        request.appendField(key.appId());
        break;
      case FieldKind::kText:
        request.appendText((argument++)->bytes());
        break;
      case FieldKind::kIntegerOrMinus1:
        request.appendInteger(argument->integerValue().value_or(-1));
        ++argument;
        break;
      case FieldKind::kInteger:
      case FieldKind::kIntegerOrZero:
        request.appendInteger(argument->integerValue().value_or(0));
        ++argument;
        break;
      case FieldKind::kFlag:
        request.appendField((argument++)->flagValue() ? "1" : "0");
        break;
      case FieldKind::kTrueFalse:
        request.appendField((argument++)->flagValue() ? kTrue : kFalse);
        break;
      case FieldKind::kMedia: {
        const std::string_view bytes = (argument++)->bytes();
        uintptr_t address = 0;
        // Every row holds at most one media field, so nothing is left to undo.
        if (!handOverMedia(bytes, address))
          return std::string();
        request.appendField(platform::formatUnsigned(address));
        request.appendInteger(static_cast<int64_t>(bytes.size()));
        break;
      }
    }
  }
  if (row.endsWithSeparator)
    request.appendEnd();
  if (row.reply == ReplyKind::kNone) {
    routine(request.text().c_str());
    return std::string();
  }
  return callHostApi(routine, request.text());
}

}  // namespace vantor::host
