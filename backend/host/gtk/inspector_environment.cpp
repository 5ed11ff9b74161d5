// The names are collected first: unsetenv changes the environment being walked.
#include "host/gtk/inspector_environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmor::host::gtk {

void clear_inspector_variables() {
  constexpr std::string_view kPrefix = "WEBKIT_INSPECTOR_";
  std::vector<std::string> names;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with(kPrefix)) names.emplace_back(variable.substr(0, variable.find('=')));
  }
  for (const std::string& name : names) ::unsetenv(name.c_str());
}

}  // namespace velmor::host::gtk
