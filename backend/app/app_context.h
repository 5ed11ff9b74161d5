// The built-in application configuration: identity, the one window and its content policy.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmor {

struct WindowConfig {
  std::string_view label = "main";
  std::string_view title = "Velmor";
  std::string_view url = "app://localhost/index.html";
  int width = 1024;
  int height = 720;
  int min_width = 800;
  int min_height = 500;
  bool visible = false;
  bool decorations = false;
  bool shadow = true;
};

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  WindowConfig window;
  // The content security policy of the app's own origin, without the per-build script hashes and
  // the per-serve style nonce that the host page adds (page_content_security_policy).
  std::string content_security_policy;
};

// The content security policy, directives in this order: default-src, connect-src (the app's own
// origin, the origins of the cloud service's API bases, the download host, then
// `extra_connect_sources`), font-src, img-src, script-src (with `script_sources` appended: the
// hashes of the built scripts and of the page's inline scripts) and style-src (with
// 'nonce-<style_nonce>' appended when a nonce is given).
std::string page_content_security_policy(std::span<const std::string> script_sources,
                                         std::string_view style_nonce,
                                         std::span<const std::string> extra_connect_sources = {});

// The origin of an absolute http(s) address: scheme, "://" and the authority, without path,
// query or fragment ("https://api.example:8443/x" gives "https://api.example:8443").
std::string url_origin(std::string_view url);

// Builds the context; pure computation, cannot fail.
AppContext build_app_context();

// Builds the context on a thread of its own with an 8 MiB stack and waits for it. Ends the process
// when that thread cannot be created or the construction fails.
AppContext build_app_context_on_own_thread();

}  // namespace velmor
