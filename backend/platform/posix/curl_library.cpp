// Loading libcurl by its run-time name and looking up the calls the transport makes.
#include "platform/posix/curl_library.h"

#include <dlfcn.h>

namespace velmor::platform {
namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

std::string loader_error() {
  const char* text = ::dlerror();
  return text != nullptr ? std::string(text) : std::string(kLibraryName) + ": cannot be loaded";
}

template <class Function>
bool look_up(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  return function != nullptr;
}

std::expected<CurlLibrary, std::string> load() {
  // Never unloaded: its global state lives as long as the process.
  void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(loader_error());
  CurlLibrary curl{};
  CURLcode (*global_init)(long) = nullptr;
  if (!look_up(handle, "curl_global_init", global_init) ||
      !look_up(handle, "curl_easy_init", curl.easy_init) ||
      !look_up(handle, "curl_easy_cleanup", curl.easy_cleanup) ||
      !look_up(handle, "curl_easy_setopt", curl.easy_setopt) ||
      !look_up(handle, "curl_easy_perform", curl.easy_perform) ||
      !look_up(handle, "curl_easy_getinfo", curl.easy_getinfo) ||
      !look_up(handle, "curl_easy_strerror", curl.easy_strerror) ||
      !look_up(handle, "curl_slist_append", curl.slist_append) ||
      !look_up(handle, "curl_slist_free_all", curl.slist_free_all)) {
    return std::unexpected(loader_error());
  }
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return std::unexpected(std::string(curl.easy_strerror(code)));
  }
  return curl;
}

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
  static const std::expected<CurlLibrary, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

}  // namespace velmor::platform
