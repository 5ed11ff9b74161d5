// The built-in application configuration: identity, the one window and its content policy.
#pragma once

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
  // The content security policy sent with every page of the app's own origin.
  std::string content_security_policy;
};

// Builds the context; pure computation, cannot fail.
AppContext build_app_context();

// Builds the context on a thread of its own with an 8 MiB stack and waits for it. Ends the process
// when that thread cannot be created or the construction fails.
AppContext build_app_context_on_own_thread();

}  // namespace velmor
