// A shared library opened by its run-time name when it is first needed, and kept for the rest of
// the process, with typed look-ups of its functions.
#pragma once

#include <expected>
#include <string>

namespace velmor::platform {

class RunTimeLibrary {
 public:
  // Opens `name` (resolving all its symbols now, keeping them to itself), or the loader's text.
  static std::expected<RunTimeLibrary, std::string> open(const char* name);

  // Points `function` at the symbol `symbol` of the library or of one it depends on; false,
  // leaving it null, when there is none.
  template <class Function>
  bool look_up(const char* symbol, Function& function) const {
    function = reinterpret_cast<Function>(address_of(symbol));
    return function != nullptr;
  }

  // The loader's text for the last failure.
  std::string last_error() const;

 private:
  explicit RunTimeLibrary(const char* name, void* handle) : name_(name), handle_(handle) {}
  void* address_of(const char* symbol) const;

  const char* name_;
  void* handle_;
};

}  // namespace velmor::platform
