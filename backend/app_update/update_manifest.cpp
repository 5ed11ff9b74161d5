// Manifest reading with nlohmann-json; every shape fault becomes one updater text.
#include "app_update/update_manifest.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app_update/messages.h"
#include "app_update/update_date.h"

namespace velmor::app_update {
namespace {

using nlohmann::json;

Error invalid(std::string_view cause) {
  return Error{fmt::format(msg::kManifestInvalid, cause)};
}

// Absent and wrongly typed fields get different texts. A JSON null is present but not a string, so
// it fails as "not a text".
Result<std::string> required_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return fail(invalid(fmt::format("missing field `{}`", key)));
  if (!it->is_string()) return fail(invalid(fmt::format("field `{}` is not a text", key)));
  return it->get<std::string>();
}

// Here null means the same as absent and gives an empty optional; a number or object is still an
// error rather than being ignored.
Result<std::optional<std::string>> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return fail(invalid(fmt::format("field `{}` is not a text", key)));
  return std::optional<std::string>(it->get<std::string>());
}

Result<void> read_package(const json& object, std::string_view platform_key, RemoteRelease& out) {
  // The manifest object itself is the source until "platforms" is found. Once that key exists it
  // decides alone: a missing entry for this platform fails, even if "url" and "signature" also
  // stand at the top level.
  const json* source = &object;
  if (auto platforms = object.find("platforms"); platforms != object.end()) {
    if (!platforms->is_object()) return fail(invalid("field `platforms` is not an object"));
    auto entry = platforms->find(std::string(platform_key));
    if (entry == platforms->end()) {
      return fail(fmt::format(msg::kManifestNoPlatform, platform_key));
    }
    if (!entry->is_object()) return fail(invalid("a platform entry is not an object"));
    // Points into the caller's JSON value, which stays alive and unchanged through this call.
    source = &*entry;
  }
  auto url = required_text(*source, "url");
  if (!url) return fail(url.error());
  auto signature = required_text(*source, "signature");
  if (!signature) return fail(signature.error());
  // `out` is written only after both fields have been read, so a failure leaves it untouched.
  out.download_url = std::move(*url);
  out.signature = std::move(*signature);
  return {};
}

}  // namespace

Result<RemoteRelease> parse_update_manifest(std::string_view body, std::string_view platform_key) {
  // With exceptions switched off, a syntax error yields a discarded value, which has to be tested
  // before any other use of `manifest`.
  const json manifest = json::parse(body, nullptr, false);
  if (manifest.is_discarded()) return fail(invalid("the body is not JSON"));
  if (!manifest.is_object()) return fail(invalid("the body is not a JSON object"));
  RemoteRelease release;
  auto version_text = required_text(manifest, "version");
  if (!version_text) return fail(version_text.error());
  // A view into `version_text`, which must therefore outlive it. Each leading lower-case "v" is
  // dropped, so "v1.2.0" and "vv1.2.0" both read as 1.2.0; the error below quotes the text as it
  // was written.
  std::string_view version = *version_text;
  while (version.starts_with('v')) version.remove_prefix(1);
  auto version_value = parse_semver(version);
  if (!version_value) {
    return fail(invalid(fmt::format("`{}` is not a semantic version", *version_text)));
  }
  release.version = std::move(*version_value);
  auto notes = optional_text(manifest, "notes");
  if (!notes) return fail(notes.error());
  release.notes = std::move(*notes);
  auto date = optional_text(manifest, "pub_date");
  if (!date) return fail(date.error());
  // A missing or null date is fine, but one that is given and malformed rejects the whole
  // manifest, not just the date.
  if (*date) {
    release.date = update_date_text(**date);
    if (!release.date) return fail(invalid("`pub_date` is not an RFC 3339 date-time"));
  }
  // Read last, so faults in the version, notes or date are reported ahead of a missing platform.
  if (auto package = read_package(manifest, platform_key, release); !package) {
    return fail(package.error());
  }
  return release;
}

}  // namespace velmor::app_update
