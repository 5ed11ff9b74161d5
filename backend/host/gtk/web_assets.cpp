// Resource lookups and the decompression cache.
#include "host/gtk/web_assets.h"

#include <gio/gio.h>

#include <span>
#include <sstream>

#include "base/log.h"
#include "host/gtk/brotli_decode.h"

namespace velmor::host::gtk {
namespace {

// Serves embedded resources from memory, filling each cache on first request. Files are unpacked
// from brotli, while the script source list is stored as plain text and split into words.
constexpr const char* kScriptSourcesResource = "/meta/csp-script-sources.txt";

}  // namespace

WebAssets::~WebAssets() {
  for (auto& [path, bytes] : files_) g_bytes_unref(bytes);
}

// The returned pointer is borrowed from files_ and must not be unreferenced by the caller.
// Failures are not cached, so a missing or undecodable path is tried again on the next call.
GBytes* WebAssets::file(const std::string& resource_path) {
  if (auto found = files_.find(resource_path); found != files_.end()) return found->second;
  GBytes* packed =
      g_resources_lookup_data(resource_path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (packed == nullptr) return nullptr;
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(packed, &size));
  auto plain = brotli_decompress(std::span<const std::uint8_t>(data, size));
  // Released only now, because the span given to the decoder points into these bytes.
  g_bytes_unref(packed);
  if (!plain) {
    logger("velmor_lib")->warn("embedded asset {} could not be decoded", resource_path);
    return nullptr;
  }
  GBytes* bytes = g_bytes_new(plain->data(), plain->size());
  files_.emplace(resource_path, bytes);
  return bytes;
}

const std::vector<std::string>& WebAssets::script_sources() {
  if (sources_loaded_) return script_sources_;
  // Set before the lookup, so a missing resource gives an empty list from then on without another
  // search.
  sources_loaded_ = true;
  GBytes* text =
      g_resources_lookup_data(kScriptSourcesResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (text == nullptr) return script_sources_;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(text, &size));
  std::istringstream words(std::string(data, size));
  for (std::string source; words >> source;) script_sources_.push_back(source);
  g_bytes_unref(text);
  return script_sources_;
}

}  // namespace velmor::host::gtk
