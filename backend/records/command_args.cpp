// Splitting a command's argument object into members, and the argument-failure texts.
#include "records/command_args.h"

#include <fmt/format.h>

#include "records/messages.h"

namespace velmor::records {

CommandArgs CommandArgs::from_json(std::string command, std::string payload) {
  CommandArgs args;
  args.command_ = std::move(command);
  // Stored before splitting because the members are views into this text; a short string moved
  // afterwards would leave them dangling.
  args.payload_ = std::make_unique<const std::string>(std::move(payload));
  const std::string_view text = *args.payload_;
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Blank text leaves bytes_payload_ false, so a required argument is later reported as a missing
  // key.
  if (first == std::string_view::npos) return args;
  if (text[first] != '{') {
    // Only an object carries named arguments; null, a text, a number or an array cannot.
    args.bytes_payload_ = true;
    return args;
  }
  auto members = split_json_object(text);
  // A failed split is not reported here; it surfaces once an argument is read and missing() picks
  // its text by the flag.
  if (!members) {
    args.bytes_payload_ = true;
    return args;
  }
  args.members_ = std::move(*members);
  return args;
}

CommandArgs CommandArgs::bytes_payload(std::string command) {
  CommandArgs args;
  args.command_ = std::move(command);
  args.bytes_payload_ = true;
  return args;
}

std::optional<std::string_view> CommandArgs::raw(std::string_view key) const {
  // Searching from the back makes {"a":1,"a":2} yield 2. The returned view lives only as long as
  // payload_.
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    if (it->key == key) return it->value;
  }
  return std::nullopt;
}

Error CommandArgs::invalid(std::string_view key, std::string_view cause) const {
  return Error{fmt::format(msg::kInvalidArgs, key, command_, cause)};
}

Error CommandArgs::missing(std::string_view key) const {
  // The cause is formatted first and passed to invalid() as an argument, so braces in a key are
  // not parsed again.
  if (bytes_payload_) return invalid(key, fmt::format(msg::kBytesPayload, command_, key));
  return invalid(key, fmt::format(msg::kMissingRequiredKey, command_, key));
}

}  // namespace velmor::records
