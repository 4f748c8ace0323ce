// The system's "VBScript.RegExp" object, driven through IDispatch.
#include "platform/regex_engine.h"

#include "platform/win32/com_dispatch.h"
#include "platform/win32/com_initialization.h"

namespace vantor::platform {
namespace {

// Builds a fresh object for each call, so no pattern or option carries over from an earlier one.
// An empty result means that creating the object or setting one of its four properties failed;
// both callers test for it.
DispatchObject makeRegExp(std::u16string_view pattern, const RegexOptions& options) {
  DispatchObject regExp = DispatchObject::create(L"VBScript.RegExp");
  if (!regExp || !regExp.put(L"IgnoreCase", Variant::fromBool(options.ignoreCase)) ||
      !regExp.put(L"Multiline", Variant::fromBool(options.multiline)) ||
      !regExp.put(L"Global", Variant::fromBool(options.global)) ||
      !regExp.put(L"Pattern", Variant::fromText(pattern))) {
    return {};
  }
  return regExp;
}

std::optional<long> readLong(DispatchObject& object, const wchar_t* name) {
  Variant value;
  if (!object.call(name, {}, &value)) {
    return std::nullopt;
  }
  return value.asLong();
}

// The object gives a group's text only; it is placed at its first occurrence
// inside the match.
RegexSpan groupSpan(const Variant& value, std::u16string_view subject, const RegexSpan& whole) {
  // A group that took no part in the match gives the default span, while one that matched empty
  // text gives a span marked true with length 0.
  if (value.value().vt == VT_EMPTY || value.value().vt == VT_NULL) {
    return {};
  }
  const std::optional<std::u16string> text = value.asText();
  if (!text) {
    return {};
  }
  // The search runs inside the match, so its result is relative to whole.offset. For "b(c)" on
  // "abcd" the match is at 1 with length 2, "c" is found at 1, and the span starts at 2. Text
  // captured by a lookahead can lie outside the match; the span then starts where the match does.
  const size_t found = subject.substr(whole.offset, whole.length).find(*text);
  return {true, whole.offset + (found == std::u16string_view::npos ? 0 : found), text->size()};
}

bool readMatch(DispatchObject& item, std::u16string_view subject, RegexMatch* match) {
  const std::optional<long> firstIndex = readLong(item, L"FirstIndex");
  Variant value;
  if (!firstIndex || *firstIndex < 0 || !item.call(L"Value", {}, &value)) {
    return false;
  }
  const std::optional<std::u16string> text = value.asText();
  // The cast relies on the check for a negative index above. An offset equal to the subject's size
  // is accepted, because an empty match such as that of "$" can lie at the very end.
  const size_t offset = static_cast<size_t>(*firstIndex);
  if (!text || offset > subject.size()) {
    return false;
  }
  match->whole = {true, offset, std::min(text->size(), subject.size() - offset)};
  DispatchObject groups = item.callForObject(L"SubMatches", {});
  // A missing SubMatches object or an unreadable count is taken as no groups, and the match itself
  // still counts.
  const std::optional<long> groupCount = groups ? readLong(groups, L"Count") : std::nullopt;
  for (long j = 0; j < groupCount.value_or(0); ++j) {
    Variant group;
    const Variant index = Variant::fromLong(j);
    groups.call(L"Item", {&index}, &group);
    match->groups.push_back(groupSpan(group, subject, match->whole));
  }
  return true;
}

}  // namespace

struct RegexEngine::State {
  ComInitialization com;
};

RegexEngine::RegexEngine() : state_(std::make_unique<State>()) {}
// Defined here because destroying the unique_ptr needs the complete State.
RegexEngine::~RegexEngine() = default;

// Returns true with an empty list when nothing matched, and false when the object, the pattern or
// the reading of a result failed. Without options.global the system stops after the first match.
bool RegexEngine::execute(std::u16string_view pattern, const RegexOptions& options,
                          std::u16string_view subject, std::vector<RegexMatch>* matches) {
  matches->clear();
  DispatchObject regExp = makeRegExp(pattern, options);
  const Variant subjectText = Variant::fromText(subject);
  DispatchObject found =
      regExp ? regExp.callForObject(L"Execute", {&subjectText}) : DispatchObject();
  if (!found) {
    return false;
  }
  const long count = readLong(found, L"Count").value_or(0);
  for (long i = 0; i < count; ++i) {
    const Variant index = Variant::fromLong(i);
    DispatchObject item = found.callForObject(L"Item", {&index});
    RegexMatch match;
    if (!item || !readMatch(item, subject, &match)) {
      // Drops the matches already read, so a failure never hands back a partial list.
      matches->clear();
      return false;
    }
    matches->push_back(std::move(match));
  }
  return true;
}

// Returns nullopt on failure; a subject without a match comes back unchanged. The system expands
// references such as $1 in the replacement.
std::optional<std::u16string> RegexEngine::replace(std::u16string_view pattern,
                                                   const RegexOptions& options,
                                                   std::u16string_view subject,
                                                   std::u16string_view replacement) {
  DispatchObject regExp = makeRegExp(pattern, options);
  const Variant subjectText = Variant::fromText(subject);
  const Variant replacementText = Variant::fromText(replacement);
  Variant result;
  if (!regExp || !regExp.call(L"Replace", {&subjectText, &replacementText}, &result)) {
    return std::nullopt;
  }
  return result.asText();
}

}  // namespace vantor::platform
