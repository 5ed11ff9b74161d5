// The embedded web build: brotli-compressed files in the GResource bundle, decompressed once on
// first use and kept for the life of the process. Main thread only.
#pragma once

#include <glib.h>

#include <map>
#include <string>
#include <vector>

namespace velmor::host::gtk {

class WebAssets {
 public:
  WebAssets() = default;
  WebAssets(const WebAssets&) = delete;
  WebAssets& operator=(const WebAssets&) = delete;
  ~WebAssets();

  // The decompressed bytes of a resource under /app (e.g. "/app/index.html"), or null when
  // there is none or it cannot be decoded. The store keeps the reference.
  GBytes* file(const std::string& resource_path);

  // The content-policy script sources computed when the program was built.
  const std::vector<std::string>& script_sources();

 private:
  std::map<std::string, GBytes*> files_;
  std::vector<std::string> script_sources_;
  bool sources_loaded_ = false;
};

}  // namespace velmor::host::gtk
