// Loading libcurl by its run-time name and looking up the calls the transport makes.
#include "platform/posix/curl_library.h"

#include "platform/posix/run_time_library.h"

namespace velmor::platform {
namespace {

// Resolves libcurl's entry points into a table of function pointers, so callers need no link-time
// dependency on it. One missing symbol fails the whole load, so a table that is handed out has
// every pointer set. The accessor below runs this once and shares the one table between callers.
std::expected<CurlLibrary, std::string> load() {
  auto library = RunTimeLibrary::open("libcurl.so.4");
  if (!library) return std::unexpected(library.error());
  CurlLibrary curl{};
  CURLcode (*global_init)(long) = nullptr;
  if (!library->look_up("curl_global_init", global_init) ||
      !library->look_up("curl_easy_init", curl.easy_init) ||
      !library->look_up("curl_easy_cleanup", curl.easy_cleanup) ||
      !library->look_up("curl_easy_setopt", curl.easy_setopt) ||
      !library->look_up("curl_easy_perform", curl.easy_perform) ||
      !library->look_up("curl_easy_getinfo", curl.easy_getinfo) ||
      !library->look_up("curl_easy_strerror", curl.easy_strerror) ||
      !library->look_up("curl_slist_append", curl.slist_append) ||
      !library->look_up("curl_slist_free_all", curl.slist_free_all)) {
    return std::unexpected(library->last_error());
  }
  // Runs after the lookups, so easy_strerror is already resolved when a failure needs its text.
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return std::unexpected(std::string(curl.easy_strerror(code)));
  }
  return curl;
}

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
  // Threads racing here wait for one initialisation, and the static keeps the returned pointer
  // valid.
  static const std::expected<CurlLibrary, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

}  // namespace velmor::platform
