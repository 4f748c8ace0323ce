// Every entry point trusts the API routine of its first argument (the host's
// RobotKey), copies its arguments (a null pointer is the empty text), runs its
// body on the copies and lets no exception reach the host.
#include "core/plugin/entry_points.h"

#include <cstdint>
#include <string>

#include "core/group_commands.h"
#include "core/host_events.h"
#include "core/plugin_lifecycle.h"
#include "host/host_context.h"

namespace {

using vantor::host::HostKind;

// The host's pointer becomes a text of the plugin's own.
std::string copyEntryArgument(const char* argument) {
  // Building a std::string from a null pointer is undefined behaviour, hence the test. The copy
  // ends at the first zero byte.
  return argument != nullptr ? std::string(argument) : std::string();
}

// Runs `body` with the entry point's copied RobotKey, trusted first.
template <typename Result, typename Body>
Result runEntry(Result failed, const char* robotKey, Body body) noexcept {
  // The copy of the key is inside the try as well, because its allocation can throw; the function
  // is noexcept, so anything that escaped would terminate the host's process.
  try {
    const std::string key = copyEntryArgument(robotKey);
    // This comes before the body, so the key is already trusted when the body starts. If it
    // throws, the body is skipped and the caller gets the failure value.
    vantor::host::hostContext().trustRoutineOf(key);
    return body(key);
  } catch (...) {
    return failed;
  }
}

// The library's load: the CRT runs it while the library is mapped, before
// the host can reach any entry point.
[[maybe_unused]] const int startedUp = vantor::core::programStartup();

}  // namespace

extern "C" {

const char* VANTOR_ENTRY vantorBeeInitialise(const char* robotKey) {
  // An initialisation that throws still answers with the plugin information text, not with null.
  // The key passed to the body is a local of runEntry and is gone when the host reads the result,
  // so the returned pointer must not point into it.
  return runEntry<const char*>(vantor::core::kPluginInfo, robotKey, [](const std::string& key) {
    return vantor::core::initPlugin(HostKind::kBee, key);
  });
}

int32_t VANTOR_ENTRY vantorBeeEnable(const char* robotKey) {
  // The plain 0 makes the result type int, and it is also the value for a caught exception, so the
  // host cannot tell a failed enable from a successful one. The other entry points that pass 0
  // here behave the same way.
  return runEntry(0, robotKey, [](const std::string& key) {
    vantor::core::enablePlugin(HostKind::kBee, key);
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorBeeDisable(const char* robotKey) {
  return runEntry(0, robotKey, [](const std::string& key) {
    vantor::core::disablePlugin(HostKind::kBee, key);
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorBeeUnload(const char* robotKey) {
  return runEntry(0, robotKey, [](const std::string& key) {
    vantor::core::unloadPlugin(HostKind::kBee, key);
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorBeeSettings(const char* robotKey) {
  return runEntry(0, robotKey, [](const std::string& key) {
    vantor::core::openPluginSettings(HostKind::kBee, key);
    return 0;
  });
}

// Bee passes the group second and the event kind fifth, whereas cz passes them third and sixth;
// mixing up the two layouts would still compile, since all the parameters have the same type.
int32_t VANTOR_ENTRY vantorBeeEvent(const char* robotKey, const char* groupOpenid,
                                    const char* /*third*/, const char* /*fourth*/,
                                    const char* eventKind, const char* /*sixth*/) {
  // Capturing by reference is sound because runEntry calls the body before it returns, while the
  // host's arguments are still in scope.
  return runEntry(0, robotKey, [&](const std::string& key) {
    // The copied arguments are temporaries that last until this call returns. The handler receives
    // views of them, so it must not keep those views for later work.
    vantor::core::handleHostEvent(HostKind::kBee, key, copyEntryArgument(groupOpenid),
                                  copyEntryArgument(eventKind));
    return 0;
  });
}

// The text is the fourth argument here and the fifth in the cz version; the group is the second
// here and the third there.
int32_t VANTOR_ENTRY vantorBeeGroupMessage(const char* robotKey, const char* groupOpenid,
                                           const char* /*third*/, const char* messageText,
                                           const char* /*fifth*/) {
  return runEntry(0, robotKey, [&](const std::string& key) {
    vantor::core::handleGroupMessage(HostKind::kBee, key, copyEntryArgument(groupOpenid),
                                     copyEntryArgument(messageText));
    return 0;
  });
}

const char* VANTOR_ENTRY vantorCzInitialise(const char* robotKey) {
  return runEntry<const char*>(vantor::core::kPluginInfo, robotKey, [](const std::string& key) {
    return vantor::core::initPlugin(HostKind::kCz, key);
  });
}

int32_t VANTOR_ENTRY vantorCzEnable(const char* robotKey) {
  return runEntry(0, robotKey, [](const std::string& key) {
    vantor::core::enablePlugin(HostKind::kCz, key);
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorCzDisable(const char* first) {
  // The first argument still goes through the copy and the trust step in runEntry, but the body
  // ignores it and disables with an empty key, unlike the Bee version.
  return runEntry(0, first, [](const std::string& /*unread*/) {
    vantor::core::disablePlugin(HostKind::kCz, {});
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorCzUnload(const char* first) {
  // As with disabling, the unload gets an empty key whatever the host passed.
  return runEntry(0, first, [](const std::string& /*unread*/) {
    vantor::core::unloadPlugin(HostKind::kCz, {});
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorCzSettings(const char* robotKey) {
  return runEntry(0, robotKey, [](const std::string& key) {
    vantor::core::openPluginSettings(HostKind::kCz, key);
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorCzPrivateMessage(const char* first, const char* /*second*/,
                                            const char* /*third*/, const char* /*fourth*/,
                                            const char* /*fifth*/) {
  // The handler takes no arguments, so nothing of the message reaches it, and its own result goes
  // back to the host instead of a fixed 0.
  return runEntry(
      0, first, [](const std::string& /*unread*/) { return vantor::core::handlePrivateMessage(); });
}

int32_t VANTOR_ENTRY vantorCzGroupMessage(const char* robotKey, const char* /*second*/,
                                          const char* groupOpenid, const char* /*fourth*/,
                                          const char* messageText, const char* /*sixth*/) {
  return runEntry(0, robotKey, [&](const std::string& key) {
    vantor::core::handleGroupMessage(HostKind::kCz, key, copyEntryArgument(groupOpenid),
                                     copyEntryArgument(messageText));
    return 0;
  });
}

int32_t VANTOR_ENTRY vantorCzEvent(const char* robotKey, const char* /*second*/,
                                   const char* groupOpenid, const char* /*fourth*/,
                                   const char* /*fifth*/, const char* eventKind,
                                   const char* /*seventh*/) {
  return runEntry(0, robotKey, [&](const std::string& key) {
    // The host kind changes the outcome: for GROUP_ADD_ROBOT, kCz also records an interaction
    // after the button is sent, which kBee does not.
    vantor::core::handleHostEvent(HostKind::kCz, key, copyEntryArgument(groupOpenid),
                                  copyEntryArgument(eventKind));
    return 0;
  });
}

}  // extern "C"
