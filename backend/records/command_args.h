// The argument payload of one command invocation: the members of its JSON object, found once and
// kept as raw text so that each argument is read only when the command asks for it (see
// arg_reader.h for reading them).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "records/json_scan.h"

namespace velmor::records {

class CommandArgs {
 public:
  // `payload` is the JSON text of the argument object; empty text (a call that sent no
  // arguments) means none. Anything that is not an object, null included, is kept as an
  // unreadable (bytes) payload.
  static CommandArgs from_json(std::string command, std::string payload);
  // A payload that carries raw bytes instead of a JSON object: every argument read fails.
  static CommandArgs bytes_payload(std::string command);

  const std::string& command() const { return command_; }
  bool is_bytes_payload() const { return bytes_payload_; }

  // The raw JSON text of the member named `key`; the last of duplicate keys wins.
  std::optional<std::string_view> raw(std::string_view key) const;
  // Every member in document order.
  const std::vector<JsonMember>& members() const { return members_; }

  // "invalid args `{key}` for command `{command}`: {cause}".
  Error invalid(std::string_view key, std::string_view cause) const;
  // The failure for a required argument that is absent, or for any argument of a bytes payload.
  Error missing(std::string_view key) const;

  CommandArgs(CommandArgs&&) noexcept = default;
  CommandArgs& operator=(CommandArgs&&) noexcept = default;

 private:
  CommandArgs() = default;
  std::string command_;
  // Owns the text that members_ point into; held by pointer so a move keeps the spans valid.
  std::unique_ptr<const std::string> payload_;
  std::vector<JsonMember> members_;
  bool bytes_payload_ = false;
};

}  // namespace velmor::records
