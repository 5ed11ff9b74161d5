// Manifest and package requests, and the signature check between download and use.
#include "app_update/signed_updater.h"

#include <fmt/format.h>

#include <chrono>

#include "app_update/messages.h"
#include "app_update/update_endpoint.h"
#include "app_update/update_url.h"
#include "base/http_status_text.h"

namespace velmor::app_update {
namespace {

// A package is a whole program: it gets far longer than a manifest to arrive.
constexpr std::chrono::seconds kPackageTimeout{600};

// Both bounds are inclusive, so 200 and 299 pass while 199 and 300 fail; a 3xx answer that reaches
// this point is a failure.
bool success(long status) { return status >= 200 && status <= 299; }

std::string_view trim_blanks(std::string_view s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Result<std::optional<RemoteRelease>> SignedUpdater::check() const {
  platform::HttpRequest request{manifest_url_, "application/json"};
  auto response = http_.get(request);
  // No response at all is reported with the transport's own text. A response with a bad status, or
  // one whose body broke off, is handled by the separate checks below.
  if (!response) return fail(response.error().text);
  if (!success(response->status)) {
    return fail(fmt::format(msg::kManifestStatusFailed, http_status_text(response->status)));
  }
  // Looked at after the status, so a 404 with a broken body is reported as the 404. It must come
  // before parsing, or a cut-off manifest would be reported as malformed JSON.
  if (response->body_error) return fail(*response->body_error);
  auto release = parse_update_manifest(response->body, facility_.platform_key());
  if (!release) return fail(release.error());
  const auto current = parse_semver(facility_.current_version());
  // Equal precedence is not an update: running 1.2.0 against a manifest for 1.2.0 gives nullopt,
  // as an older release does. A running version that does not parse also gives nullopt rather than
  // an error.
  if (!current || compare_precedence(release->version, *current) <= 0) {
    return std::optional<RemoteRelease>();
  }
  return std::optional<RemoteRelease>(std::move(*release));
}

Result<std::vector<std::uint8_t>> SignedUpdater::download(const RemoteRelease& release) const {
  // The manifest names the package: it comes from the same trusted hosts, over https only.
  const auto address = parse_url(release.download_url);
  // Unlike the manifest address, the path is free here: only scheme, host and credentials are
  // tested, so the package may have any file name.
  if (!address || !is_trusted_https(*address, facility_.trust().hosts)) {
    return fail(fmt::format(msg::kPackageAddressUntrusted, release.download_url));
  }
  // The request uses the text rebuilt from the parsed address, not the manifest's raw string, so
  // the address that was checked is the address requested.
  platform::HttpRequest request{url_text(*address), "application/octet-stream"};
  request.total_timeout = kPackageTimeout;
  auto response = http_.get(request);
  if (!response) return fail(response.error().text);
  if (!success(response->status)) {
    return fail(fmt::format(msg::kDownloadStatusFailed, http_status_text(response->status)));
  }
  if (response->body_error) {
    return fail(fmt::format(msg::kDownloadReadFailed, *response->body_error));
  }
  std::vector<std::uint8_t> package(response->body.begin(), response->body.end());
  // The only successful return lies behind this check, so a caller such as the cache can store
  // what it receives without verifying it first.
  if (auto verified = verify(package, release); !verified) return fail(verified.error());
  return package;
}

Result<void> SignedUpdater::verify(std::span<const std::uint8_t> package,
                                   const RemoteRelease& release) const {
  return verify_minisign(key_, package, release.signature);
}

Result<SignedUpdater> build_signed_updater(platform::UpdaterFacility& facility,
                                           platform::HttpTransport& http,
                                           std::string_view endpoint) {
  // Trimming comes before the empty test, so a key made only of blanks or line breaks counts as no
  // key instead of failing later in the decoder.
  const std::string_view key_text = trim_blanks(facility.trust().public_key);
  if (key_text.empty()) return fail(std::string(msg::kNoPublicKey));
  const auto url = parse_url(endpoint);
  if (!url) return fail(std::string(msg::kManifestAddressInvalid));
  // Run before the key is decoded: with both a refused address and an unreadable key, the caller
  // sees the address text.
  if (auto checked = check_update_endpoint(*url, msg::kManifestFileName,
                                           msg::kManifestLabel, facility.trust().hosts);
      !checked) {
    return fail(checked.error());
  }
  auto key = decode_minisign_public_key(key_text);
  if (!key) return fail(key.error());
  // The updater keeps references to `facility` and `http`, so both must outlive it; the address
  // and key are its own.
  return SignedUpdater(facility, http, url_text(*url), *key);
}

}  // namespace velmor::app_update
