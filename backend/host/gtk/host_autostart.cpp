// The entry is written through a temporary sibling and a rename, so a login never sees half a
// file; disabling removes it.
#include "host/gtk/host_autostart.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/io_error.h"
#include "base/replace_file.h"
#include "platform/posix/executable_updater.h"

namespace velmor::host::gtk {
namespace {

namespace stdfs = std::filesystem;

// Keeps a desktop entry named after the product in the user's autostart folder and reads it back.
// The three operations find the configuration folder and derive the same entry path from it, so
// they agree on one file, and that file is the sole record of the setting here. Enabling builds
// the text around the quoted program path and replaces the file; asking parses the file; disabling
// unlinks it.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

Result<std::string> read_file(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(fmt::format("cannot read {}", path.string()));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Result<void> write_replacing(const stdfs::path& target, const std::string& text) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (auto written = replace_file(target, bytes, 0644); !written) {
    return fail(
        fmt::format("cannot write {}: {}", target.string(), io_error_text(written.error())));
  }
  return {};
}

}  // namespace

stdfs::path autostart_entry_path(const stdfs::path& config_home, std::string_view product_name) {
  return config_home / "autostart" / (std::string(product_name) + ".desktop");
}

// For example, /opt/my app/run comes out in double quotes because of the blank, and /opt/100%/run
// becomes /opt/100%%/run without them.
std::string desktop_exec_value(std::string_view executable) {
  std::string value;
  // Decided before the loop, because one reserved character anywhere puts the whole path in quotes
  // and changes how the characters before it are escaped.
  const bool quote = executable.find_first_of(kReserved) != std::string_view::npos;
  if (quote) value += '"';
  for (const char c : executable) {
    // A single percent sign would start a field code in an Exec value, so it is doubled, quoted or
    // not.
    if (c == '%') {
      value += "%%";
    } else if (quote && (c == '"' || c == '`' || c == '$')) {
      value += '\\';
      value += c;
    } else if (c == '\\') {
      // Escaped once for the quoted argument, and that backslash again for the string value.
      value += quote ? "\\\\\\\\" : "\\\\";
    } else if (c == '\n') {
      value += "\\n";
    } else {
      value += c;
    }
  }
  if (quote) value += '"';
  return value;
}

std::string autostart_entry_text(std::string_view product_name, std::string_view executable) {
  return fmt::format(
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName={}\nComment={} startup script\n"
      "Exec={}\nStartupNotify=false\nTerminal=false\n",
      product_name, product_name, desktop_exec_value(executable));
}

bool autostart_text_enabled(std::string_view entry_text) {
  bool in_entry_group = false;
  std::istringstream lines{std::string(entry_text)};
  for (std::string raw; std::getline(lines, raw);) {
    // A line such as "Hidden = true" with a carriage return still matches: getline leaves that
    // character, and trim removes it along with the blanks round key and value.
    const std::string_view line = trim(raw);
    if (line.starts_with('[')) {
      // The group name must match exactly, so a Hidden key in another group, or before the first
      // group line, has no effect.
      in_entry_group = line == "[Desktop Entry]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_entry_group || equals == std::string_view::npos) continue;
    if (trim(line.substr(0, equals)) == "Hidden" && trim(line.substr(equals + 1)) == "true") {
      return false;
    }
  }
  return true;
}

// A relative or empty value counts as unset, for HOME too.
Result<stdfs::path> config_home() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return stdfs::path(xdg);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return stdfs::path(home) / ".config";
  }
  return fail("the user's configuration folder is unknown: HOME is not set");
}

Result<std::string> autostart_executable() {
  auto program = platform::installed_program_file();
  if (!program) return fail(fmt::format("cannot find the program: {}", program.error().text));
  return program->string();
}

// No entry means not enabled; an entry that exists but cannot be read is an error and not a plain
// false.
Result<bool> autostart_is_enabled(std::string_view product_name) {
  auto home = config_home();
  if (!home) return fail(home.error());
  const stdfs::path entry = autostart_entry_path(*home, product_name);
  std::error_code error;
  if (!stdfs::exists(entry, error)) return false;
  auto text = read_file(entry);
  if (!text) return fail(text.error());
  return autostart_text_enabled(*text);
}

// The program is located before the folder is created, so a failed lookup leaves the disk as it
// was. An existing entry is overwritten whole, which also drops a Hidden=true line in it.
Result<void> autostart_enable(std::string_view product_name) {
  auto home = config_home();
  if (!home) return fail(home.error());
  auto executable = autostart_executable();
  if (!executable) return fail(executable.error());
  const stdfs::path entry = autostart_entry_path(*home, product_name);
  std::error_code error;
  stdfs::create_directories(entry.parent_path(), error);
  if (error) {
    return fail(fmt::format("cannot create {}: {}", entry.parent_path().string(), error.message()));
  }
  return write_replacing(entry, autostart_entry_text(product_name, *executable));
}

Result<void> autostart_disable(std::string_view product_name) {
  auto home = config_home();
  if (!home) return fail(home.error());
  const stdfs::path entry = autostart_entry_path(*home, product_name);
  // An entry that is already gone is the wanted result, so disabling twice succeeds.
  if (::unlink(entry.c_str()) != 0 && errno != ENOENT) {
    return fail(fmt::format("cannot remove {}: {}", entry.string(), io_error_text(errno)));
  }
  return {};
}

}  // namespace velmor::host::gtk
