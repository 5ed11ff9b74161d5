// Check, download and install, step by step with their texts.
#include "app_update/signed_update.h"

#include <fmt/format.h>

#include "app_update/messages.h"
#include "app_update/signed_updater.h"
#include "app_update/update_cache.h"
#include "base/path_text.h"

namespace velmor::app_update {
namespace {

// The manifest's release, which must be newer than the running program and be `expected`.
Result<RemoteRelease> expected_release(const SignedUpdater& updater, std::string_view expected) {
  auto release = updater.check();
  if (!release) return fail(fmt::format(msg::kCheckFailed, release.error().text));
  // The result holds an optional: a failed check was handled above, and an empty optional means
  // the check worked but found nothing newer.
  if (!*release) return fail(std::string(msg::kNoNewerRelease));
  const std::string offered = (*release)->version.text();
  // Compares whole texts, not precedence, so a difference in build metadata alone, such as
  // "1.2.0+a" against "1.2.0+b", is a mismatch.
  if (offered != expected) return fail(fmt::format(msg::kVersionMismatch, expected, offered));
  return std::move(**release);
}

}  // namespace

Result<std::optional<records::AppUpdateInfo>> check_signed_update(const UpdateServices& services,
                                                                  std::string_view endpoint) {
  auto updater = build_signed_updater(services.facility, services.http, endpoint);
  if (!updater) return fail(updater.error());
  auto release = updater->check();
  if (!release) return fail(fmt::format(msg::kCheckFailed, release.error().text));
  // Having no update is a success with an empty value, unlike in expected_release.
  if (!*release) return std::optional<records::AppUpdateInfo>();
  return records::AppUpdateInfo{std::string(services.facility.current_version()),
                                (*release)->version.text(), (*release)->date, (*release)->notes};
}

Result<records::DownloadedUpdate> download_signed_update(const UpdateServices& services,
                                                         std::string_view endpoint,
                                                         std::string_view expected_version) {
  auto updater = build_signed_updater(services.facility, services.http, endpoint);
  if (!updater) return fail(updater.error());
  // The manifest is read again because the caller passes only a version; the release found here is
  // what the download works from.
  auto release = expected_release(*updater, expected_version);
  if (!release) return fail(release.error());
  // The version names a folder: nothing path-like may reach the file system.
  if (!is_version_segment(expected_version)) {
    return fail(fmt::format(msg::kVersionInvalid, expected_version));
  }
  auto package = updater->download(*release);
  if (!package) return fail(fmt::format(msg::kDownloadFailed, package.error().text));
  // The package is still only in memory, so a failed or empty download leaves packages stored
  // earlier in place.
  if (package->empty()) return fail(std::string(msg::kPackageEmpty));
  auto cache = app_update_cache_dir(services.paths);
  if (!cache) return fail(cache.error());
  auto file = store_update_package(*cache, expected_version, *package);
  if (!file) return fail(file.error());
  // Runs after the new package is stored, so that a failed store does not cost the older ones. The
  // parent path is the folder of the version just written, which is the one to keep.
  clear_update_cache_dir(file->parent_path());
  return records::DownloadedUpdate{std::string(expected_version), path_text(*file),
                                   static_cast<std::uint64_t>(package->size())};
}

Result<void> install_signed_update(const UpdateServices& services, std::string_view endpoint,
                                   std::string_view expected_version) {
  // The stored package is looked for before the updater is built, so an install without a finished
  // download ends without a request for the manifest.
  auto cache = app_update_cache_dir(services.paths);
  if (!cache) return fail(cache.error());
  // Checked before the version becomes part of a path. The download refuses such versions too, so
  // "not downloaded" is the fitting answer.
  if (!is_version_segment(expected_version)) {
    return fail(std::string(msg::kPackageNotDownloaded));
  }
  // The bytes are read once, and the same buffer is verified and installed. A change to the file
  // on disk after this line has no effect on what is installed.
  const auto package = read_update_package(*cache, expected_version);
  if (!package) return fail(std::string(msg::kPackageNotDownloaded));
  auto updater = build_signed_updater(services.facility, services.http, endpoint);
  if (!updater) return fail(updater.error());
  // The cache was given only the package bytes, so the release to verify against comes from the
  // manifest again. If that has moved on since the download, say from 1.2.0 to 1.3.0, the install
  // stops with the version mismatch text.
  auto release = expected_release(*updater, expected_version);
  if (!release) return fail(release.error());
  // Must stay ahead of the install call, since the stored file may have changed since it was
  // downloaded.
  if (auto verified = updater->verify(*package, *release); !verified) {
    return fail(fmt::format(msg::kInstallFailed, verified.error().text));
  }
  if (auto installed = services.facility.install(*package); !installed) {
    return fail(fmt::format(msg::kInstallFailed, installed.error().text));
  }
  return {};
}

}  // namespace velmor::app_update
