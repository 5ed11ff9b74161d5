// Cache first, download on a miss, and every download compared with the built-in digest.
#include "library/icon_template_bytes.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "base/echoed_input.h"
#include "base/file_bytes.h"
#include "base/http_status_text.h"
#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"
#include "base/sha256.h"
#include "db/system_asset_rows.h"
#include "library/icon_pack.h"
#include "library/messages.h"
#include "library/system_asset_cache.h"

namespace velmor::library {
namespace {

// Resolves a key to a built-in template and returns its PNG bytes. The digest from that entry
// drives the rest: it selects the cached file, forms the URL, is compared with the downloaded body
// and is passed on for the cache file. The database lock is taken in two separate stretches,
// around the lookup with its file read and around the row write, so the HTTP request runs without
// it. Once a body has passed the comparison, a failed file or row write is only logged, while a
// lock that cannot be taken still fails the call.
constexpr std::string_view kAssetType = "skill_icon";
constexpr std::string_view kNoTransport = "no HTTP transport";

// The cached bytes, none on a miss; the lock is held only here.
Result<std::optional<std::vector<std::uint8_t>>> cached_bytes(db::DatabaseState& database,
                                                              const IconTemplate& icon,
                                                              platform::FileOps& ops) {
  // A lock that cannot be taken is an error and not a miss, so the caller stops there without
  // trying the network.
  auto guard = database.lock();
  if (!guard) return fail(guard.error());
  auto file = lookup_system_asset(**guard, kAssetType, icon.key, icon.digest, ops);
  if (!file) return std::optional<std::vector<std::uint8_t>>();
  // A file that the lookup found but that cannot be read ends the call; it does not fall through
  // to a download.
  auto bytes = read_regular_file(*file, /*follow_link=*/false);
  if (!bytes) return fail(fmt::format(msg::kReadCachedIconFailed, io_error_text(bytes.error())));
  return std::optional(std::move(*bytes));
}

Result<std::vector<std::uint8_t>> download(const DownloadHost& host, const std::string& url) {
  if (host.http == nullptr) return fail(fmt::format(msg::kHttpClientBuildFailed, kNoTransport));
  platform::HttpRequest request;
  request.url = url;
  request.connect_timeout = host.connect_timeout;
  request.total_timeout = host.total_timeout;
  auto response = host.http->get(request);
  if (!response) {
    if (response.error().stage == platform::HttpFailureStage::Build) {
      return fail(fmt::format(msg::kHttpClientBuildFailed, response.error().text));
    }
    return fail(fmt::format(msg::kAssetDownloadFailed, response.error().text));
  }
  // Both ends of the range count as success: 200 and 299 pass, while 304 or 404 is reported with
  // its status text.
  if (response->status < 200 || response->status > 299) {
    return fail(fmt::format(msg::kAssetDownloadStatus, http_status_text(response->status)));
  }
  // The status can be good and the body still incomplete. Without this test a broken transfer
  // would surface later as a digest mismatch.
  if (response->body_error) {
    return fail(fmt::format(msg::kAssetResponseReadFailed, *response->body_error));
  }
  return std::vector<std::uint8_t>(response->body.begin(), response->body.end());
}

}  // namespace

Result<std::vector<std::uint8_t>> skill_icon_template_bytes(db::DatabaseState& database,
                                                            const DownloadHost& host,
                                                            const std::filesystem::path& cache_dir,
                                                            std::string_view key,
                                                            platform::FileOps& ops) {
  const IconTemplate* icon = find_icon_template(key);
  if (icon == nullptr) return fail(fmt::format(msg::kUnknownIconTemplate, echoed_input(key)));
  auto cached = cached_bytes(database, *icon, ops);
  if (!cached) return fail(cached.error());
  if (*cached) return std::move(**cached);

  const std::string url = icon_template_url(host.base, *icon);
  auto body = download(host, url);
  if (!body) return body;
  const std::string actual = sha256_hex(*body);
  // This compares text, so both sides must be written the same way; the table holds lower-case hex
  // digits.
  if (actual != icon->digest) {
    return fail(fmt::format(msg::kAssetDigestMismatch, icon->digest, actual));
  }

  auto log = logger("velmor_lib");
  // The file comes before the row, because the row stores its path. When the file cannot be
  // written, no row is written either.
  auto file = write_system_asset_file(cache_dir, icon->digest, *body, ops);
  if (!file) {
    log->warn("icon template {} not cached: {}", icon->key, file.error().text);
    return body;
  }
  auto guard = database.lock();
  if (!guard) return fail(guard.error());
  if (auto stored = db::upsert_system_asset(**guard, kAssetType, icon->key, icon->digest, url,
                                            path_text(*file));
      !stored) {
    log->warn("icon template {} cached without its row: {}", icon->key, stored.error().text);
  }
  return body;
}

}  // namespace velmor::library
