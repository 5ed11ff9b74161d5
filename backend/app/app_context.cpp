// The application configuration and its construction on a thread with a large stack.
#include "app/app_context.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "build_settings.h"

namespace velmor {
namespace {

constexpr size_t kContextThreadStack = 8388608;

void append_source(std::string& directive, std::string_view source) {
  if (source.empty()) return;
  directive += ' ';
  directive += source;
}

}  // namespace

std::string url_origin(std::string_view url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const size_t authority_end = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, authority_end));
}

std::string page_content_security_policy(std::span<const std::string> script_sources,
                                         std::string_view style_nonce,
                                         std::span<const std::string> extra_connect_sources) {
  // The page talks to its own origin (assets; the IPC channel is a script message handler and
  // needs no network source) and to the maker's two hosts over HTTPS. A base address with a
  // path is admitted by its origin, as the page may request any path under it.
  std::string connect = "connect-src 'self'";
  for (std::string_view base : build::kApiBases) append_source(connect, url_origin(base));
  append_source(connect, build::kDownloadBase);
  for (const std::string& source : extra_connect_sources) append_source(connect, source);
  std::string script = "script-src 'self'";
  for (const std::string& source : script_sources) append_source(script, source);
  std::string style = "style-src 'self' 'unsafe-inline'";
  if (!style_nonce.empty()) style += " 'nonce-" + std::string(style_nonce) + "'";
  return "default-src 'self'; " + connect + "; font-src 'self' data:; " +
         "img-src 'self' data: blob: https:; " + script + "; " + style;
}

namespace {

void* build_on_thread(void* out) {
  pthread_setname_np(pthread_self(), "generate-ctx");
  try {
    *static_cast<std::optional<AppContext>*>(out) = build_app_context();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                 e.what());
    std::exit(101);
  }
  return nullptr;
}

}  // namespace

AppContext build_app_context() {
  AppContext context;
  context.product_name = build::kProductName;
  context.version = build::kVersion;
  context.identifier = build::kIdentifier;
  context.content_security_policy = page_content_security_policy({}, {});
  return context;
}

AppContext build_app_context_on_own_thread() {
  std::optional<AppContext> context;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, build_on_thread, &context);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::exit(1);
  }
  pthread_join(thread, nullptr);
  return std::move(*context);
}

}  // namespace velmor
