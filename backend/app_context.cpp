// The application configuration and its construction on a thread with a large stack.
#include "app_context.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "build_settings.h"

namespace velmor {
namespace {

// Fills the application configuration from the build settings, either directly or on a thread with
// a larger stack. For the threaded way the caller lends the address of its own empty optional, the
// thread fills it, and the join makes the value ready to move out. Failures end the process: exit
// code 101 when construction throws, 1 when the thread cannot be created.
constexpr size_t kContextThreadStack = 8388608;

// Empty bases are skipped. With one API base A and a download base D the directive becomes
// `connect-src 'self' A D`.
std::string content_security_policy() {
  std::string connect = "connect-src 'self'";
  for (std::string_view base : build::kApiBases) {
    if (!base.empty()) connect += " " + std::string(base);
  }
  if (!build::kDownloadBase.empty()) connect += " " + std::string(build::kDownloadBase);
  return "default-src 'self'; " + connect +
         "; font-src 'self' data:; img-src 'self' data: blob: https:; script-src 'self'; "
         "style-src 'self' 'unsafe-inline'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'";
}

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
  context.content_security_policy = content_security_policy();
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
  // `context` lives in this stack frame, so the thread must have ended before it is read or the
  // function returns.
  pthread_join(thread, nullptr);
  return std::move(*context);
}

}  // namespace velmor
