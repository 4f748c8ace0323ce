/*
 * Flattens the inputs of a multi-field call into one list whose order must match the argument
 * fields of the row that multiFieldCall builds.
 */
#include "host/multi_field_arguments.h"

namespace vantor::host {

std::vector<HostCallArgument> multiFieldArguments(std::string_view text1, std::string_view text2,
                                                  std::optional<int32_t> number,
                                                  const MultiFieldTexts& texts,
                                                  std::string_view text24,
                                                  std::string_view text25) {
  std::vector<HostCallArgument> arguments;
  // Three arguments before the array and two after it make 21 + 5 = 26, so the vector never
  // reallocates while being filled.
  arguments.reserve(texts.size() + 5);
  arguments.push_back(HostCallArgument::text(text1));
  arguments.push_back(HostCallArgument::text(text2));
  arguments.push_back(HostCallArgument::integer(number));
  for (std::string_view text : texts) {
    arguments.push_back(HostCallArgument::text(text));
  }
  arguments.push_back(HostCallArgument::text(text24));
  arguments.push_back(HostCallArgument::text(text25));
  return arguments;
}

}  // namespace vantor::host
