// The argument reader with every command's argument list: the input is taken both as a whole
// request line ({"id":..,"cmd":..,"args":{..}}) and as an argument object, and each list is read
// from it. Checks that a failure names its key and command, that a list read whole has every
// required key, and that strings, byte arrays and maps read from a text nlohmann also accepts
// hold what nlohmann reads there.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/arg_lists.h"
#include "commands/ipc_request.h"
#include "fuzz/fuzz_targets.h"
#include "records/arg_reader.h"
#include "records/cloud_command_args.h"
#include "records/enums.h"
#include "records/manifest.h"
#include "records/record_write.h"

namespace velmor::fuzz::arg_reader {
namespace {

using records::CommandArgs;
// The command handlers' argument lists.
using commands::EndpointArgs;
using commands::ExportArgs;
using commands::NotificationArgs;
using commands::PathArgs;
using commands::PathsArgs;
using commands::ScanStateArgs;
using commands::SkillFileArgs;
using commands::TokenArgs;
using commands::VersionedEndpointArgs;

// A failure is always "invalid args `{key}` for command `{command}`: ..." for one of the list's
// keys.
template <class T>
void check_failure_text(const CommandArgs& args, const Error& error) {
  // Goes over the list's fields and builds the expected opening for each key until one fits. A
  // failed EndpointArgs read under fuzz_command must name endpoint and fuzz_command in their
  // places; a key that belongs only to another list does not count.
  bool names_a_key = false;
  std::apply(
      [&](const auto&... f) {
        ((names_a_key =
              names_a_key || error.text.starts_with("invalid args `" + std::string(f.key) +
                                                    "` for command `" + args.command() + "`: ")),
         ...);
      },
      T::arg_fields());
  fuzz_check(names_a_key, "an argument failure does not name one of the list's keys");
}

template <class T>
void check_required_present(const CommandArgs& args) {
  // A field whose member type is optional may be missing. For the others the key itself must be in
  // the payload, which catches a reader that quietly fills in a default value. f is a reference to
  // const, so that has to be stripped before its Member type can be named.
  std::apply(
      [&](const auto&... f) {
        (fuzz_check(records::kIsOptional<typename std::remove_cvref_t<decltype(f)>::Member> ||
                        args.raw(f.key).has_value(),
                    "a list was read without one of its required keys"),
         ...);
      },
      T::arg_fields());
}

template <class T>
std::optional<T> read_list(const CommandArgs& args) {
  auto read = records::read_args<T>(args);
  // A failed read is an ordinary outcome, since one payload seldom fits lists with different keys.
  // Its text is checked, and the nullopt makes the caller skip its comparisons.
  if (!read) {
    check_failure_text<T>(args, read.error());
    return std::nullopt;
  }
  // A bytes payload is built from the command alone and carries no keys, so a successful read is
  // wrong even for a list whose fields are all optional.
  fuzz_check(!args.is_bytes_payload(), "a list was read from a bytes payload");
  check_required_present<T>(args);
  return std::move(*read);
}

// What nlohmann reads under `key` of the payload, when it takes the whole payload as an object.
const nlohmann::json* reference_member(const std::optional<nlohmann::json>& reference,
                                       std::string_view key) {
  // Null stands for three cases alike: no reference, a payload that is not an object, and a
  // missing key. Otherwise the pointer leads into reference and is valid only as long as that is.
  if (!reference || !reference->is_object()) return nullptr;
  auto it = reference->find(std::string(key));
  return it == reference->end() ? nullptr : &*it;
}

void compare_text(const std::optional<nlohmann::json>& reference, std::string_view key,
                  const std::string& read) {
  const nlohmann::json* member = reference_member(reference, key);
  // Without a string on nlohmann's side the comparison is dropped, not failed: this check is about
  // the value read, not about which types the reader accepts.
  if (member == nullptr || !member->is_string()) return;
  fuzz_check(member->get_ref<const std::string&>() == read,
             "a text argument differs from nlohmann's");
}

void compare_bytes(const std::optional<nlohmann::json>& reference, std::string_view key,
                   const std::vector<uint8_t>& read) {
  const nlohmann::json* member = reference_member(reference, key);
  if (member == nullptr || !member->is_array()) return;
  std::vector<uint8_t> expected;
  for (const auto& element : *member) {
    // One unfit element drops the whole comparison: [1,255] is compared, while [1,256], [-1] and
    // [1.0] are not. The range check also keeps the narrowing below exact, as 256 would become 0.
    if (!element.is_number_unsigned() || element.get<uint64_t>() > 255) return;
    expected.push_back(element.get<uint8_t>());
  }
  fuzz_check(expected == read, "a byte array argument differs from nlohmann's");
}

void compare_map(const std::optional<nlohmann::json>& reference, std::string_view key,
                 const std::map<std::string, int64_t>& read) {
  const nlohmann::json* member = reference_member(reference, key);
  if (member == nullptr || !member->is_object()) return;
  std::map<std::string, int64_t> expected;
  for (const auto& [name, value] : member->items()) {
    // A value such as 1.5 ends the comparison, because get would cut it to 1 and the maps would be
    // compared on a number the text does not hold.
    if (!value.is_number_integer()) return;
    expected[name] = value.get<int64_t>();
  }
  // The maps are compared whole, so a name missing on either side fails just as a differing number
  // does.
  fuzz_check(expected == read, "a map argument differs from nlohmann's");
}

// Puts the same arguments through one list after another; a list that fails does not stop the
// next. Values are compared only for a list that was read whole, and not at all when reference is
// empty. Where the result is discarded, the checks inside read_list are the test.
void read_every_list(const CommandArgs& args, const std::optional<nlohmann::json>& reference) {
  if (auto a = read_list<EndpointArgs>(args)) compare_text(reference, "endpoint", a->endpoint);
  if (auto a = read_list<VersionedEndpointArgs>(args)) {
    compare_text(reference, "endpoint", a->endpoint);
    compare_text(reference, "expectedVersion", a->expected_version);
  }
  if (auto a = read_list<NotificationArgs>(args)) {
    compare_text(reference, "title", a->title);
    compare_text(reference, "message", a->message);
  }
  if (auto a = read_list<PathArgs>(args)) compare_text(reference, "path", a->path);
  if (auto a = read_list<ExportArgs>(args)) {
    compare_text(reference, "path", a->path);
    compare_bytes(reference, "bytes", a->bytes);
  }
  if (auto a = read_list<ScanStateArgs>(args)) compare_map(reference, "firstSeen", a->first_seen);
  (void)read_list<PathsArgs>(args);
  (void)read_list<SkillFileArgs>(args);
  if (auto a = read_list<TokenArgs>(args)) compare_text(reference, "token", a->token);
  (void)read_list<records::ObserveCloudVersionsArgs>(args);
  (void)read_list<records::ReconcileCloudClaimsArgs>(args);
  (void)read_list<records::ConfirmCloudClaimsArgs>(args);
  (void)read_list<records::CloudInstallArgs>(args);
  (void)read_list<records::CloudUpdateArgs>(args);
  (void)read_list<commands::ScanAgentsArgs>(args);
  (void)read_list<commands::LibrarySkillArgs>(args);
  (void)read_list<commands::DisplayMetadataArgs>(args);
  (void)read_list<commands::IngestArgs>(args);
  (void)read_list<commands::AddDeploymentArgs>(args);
  (void)read_list<commands::RemoveDeploymentArgs>(args);
  (void)read_list<commands::LinkReplacedArgs>(args);
  (void)read_list<commands::RepairDeploymentArgs>(args);
  (void)read_list<commands::SwitchModeArgs>(args);
  if (auto a = read_list<commands::ProjectCopyArgs>(args))
    compare_text(reference, "projectRoot", a->project_root);
  if (auto a = read_list<commands::ProjectDivergenceArgs>(args))
    compare_text(reference, "action", a->action);
  if (auto a = read_list<commands::TemplateKeyArgs>(args)) compare_text(reference, "key", a->key);
  if (auto a = read_list<commands::StagedBytesArgs>(args))
    compare_bytes(reference, "bytes", a->bytes);
  (void)read_list<commands::StagedReferenceArgs>(args);
  (void)read_list<commands::SkillIconArgs>(args);
  (void)read_list<commands::CloudIconArgs>(args);
  (void)read_list<commands::ClaimCompletionArgs>(args);
  (void)read_list<commands::ListingSyncedArgs>(args);
  (void)read_list<commands::ClearAttributionArgs>(args);
  (void)read_list<commands::WorkspaceSnapshotArgs>(args);
  (void)read_list<commands::SpaceTargetArgs>(args);
  (void)read_list<commands::ListLibraryArgs>(args);
  (void)read_list<commands::ConfigureWatcherArgs>(args);
  (void)read_list<commands::UninstallArgs>(args);
  (void)read_list<commands::CopyToAgentsArgs>(args);
  if (auto a = read_list<commands::OwnerArgs>(args))
    compare_text(reference, "ownerUserId", a->owner_user_id);

  (void)records::deployment_mode_from_arg(args, "mode");
  (void)records::cloud_workspace_type_from_arg(args, "workspaceType");
  (void)records::link_replaced_action_from_arg(args, "action");
  // A manifest read as an argument is stored in its compact form and read back the same.
  if (auto manifest = records::skill_manifest_from_arg(args)) {
    // The stored text is parsed again instead of being compared with the input, whose spacing need
    // not survive the compact form.
    const std::string stored = records::serialize_skill_manifest(*manifest);
    auto again = records::parse_skill_manifest(stored);
    // Presence is checked first because the next check dereferences again.
    fuzz_check(again.has_value(), "a manifest argument's stored form does not read back");
    fuzz_check(*again == *manifest, "a manifest argument's stored form reads back changed");
  }
}

std::optional<nlohmann::json> reference_of(std::string_view payload) {
  // The last argument turns parse exceptions off, so text that is not JSON comes back as a
  // discarded value instead of a throw.
  auto parsed = nlohmann::json::parse(payload, nullptr, false);
  // Discarded differs from null: the text null parses, and its reference is later passed over
  // because it is not an object.
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

// The two passes reach different code for one input. With
// {"id":1,"cmd":"x","args":{"endpoint":"e"}} the first can read endpoint from args, while the
// second sees only id, cmd and args as keys and so tests the failure text for the missing
// endpoint.
void fuzz_one_input(const uint8_t* data, size_t size) {
  const std::string_view text = as_text(data, size);
  // The input as a whole request, as the page or the headless host's input line sends it.
  if (auto request = parse_ipc_request(text)) {
    Invocation& invocation = request->invocation;
    if (invocation.bytes_payload) {
      read_every_list(CommandArgs::bytes_payload(invocation.command), std::nullopt);
    } else {
      // The reader and nlohmann get the very same args_json, so a difference can come only from
      // how each reads it.
      const auto reference = reference_of(invocation.args_json);
      read_every_list(CommandArgs::from_json(invocation.command, invocation.args_json), reference);
    }
  }
  // The input as the argument object itself.
  read_every_list(CommandArgs::from_json("fuzz_command", std::string(text)), reference_of(text));
}

}  // namespace velmor::fuzz::arg_reader
