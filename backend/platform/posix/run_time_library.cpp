// dlopen and dlsym.
#include "platform/posix/run_time_library.h"

#include <dlfcn.h>

namespace velmor::platform {
namespace {

std::string loader_text(const char* name) {
  const char* text = ::dlerror();
  return text != nullptr ? std::string(text) : std::string(name) + ": cannot be loaded";
}

}  // namespace

std::expected<RunTimeLibrary, std::string> RunTimeLibrary::open(const char* name) {
  // Never closed: what it set up lives as long as the process.
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(loader_text(name));
  return RunTimeLibrary(name, handle);
}

void* RunTimeLibrary::address_of(const char* symbol) const { return ::dlsym(handle_, symbol); }

std::string RunTimeLibrary::last_error() const { return loader_text(name_); }

}  // namespace velmor::platform
