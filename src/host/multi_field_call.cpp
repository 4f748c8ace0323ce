/*
 * Lays out the arguments of a multi-field call and runs it at once through the call engine, whose
 * reply is returned unchanged.
 */
#include "host/multi_field_call.h"

#include <vector>

#include "host/host_call_engine.h"

namespace vantor::host {

std::string runMultiFieldCall(const HostDialect& dialect, int number, std::string_view robotKey,
                              std::string_view text1, std::string_view text2,
                              std::optional<int32_t> integer, const MultiFieldTexts& texts,
                              bool activeMessage, std::string_view text24,
                              std::string_view text25) {
  std::vector<HostCallArgument> arguments;
  arguments.reserve(texts.size() + 5);
  arguments.push_back(HostCallArgument::text(text1));
  arguments.push_back(HostCallArgument::text(text2));
  arguments.push_back(HostCallArgument::integer(integer));
  for (std::string_view text : texts) {
    arguments.push_back(HostCallArgument::text(text));
  }
  // These two come last here although the row puts msg_id and event_id before them, because those
  // fields come from the RobotKey and take no argument.
  arguments.push_back(HostCallArgument::text(text24));
  arguments.push_back(HostCallArgument::text(text25));
  // The engine gets a span over the local vector, which stays alive until the call returns.
  return runHostCall(dialect, number, robotKey, arguments, activeMessage);
}

}  // namespace vantor::host
