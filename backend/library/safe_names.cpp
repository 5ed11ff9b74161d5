// safe_dir_name.
#include "library/safe_names.h"

#include <fmt/format.h>

#include <array>

#include "base/uuid.h"

namespace velmor::library {
namespace {

constexpr std::array<std::string_view, 24> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool is_ascii_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Every character outside [A-Za-z0-9._-] becomes "-". A non-ASCII character may become several
// "-", one per byte; the collapse that follows makes that the same as one.
std::string map_characters(std::string_view name) {
  std::string out(name);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (!is_ascii_alnum(c) && c != '-' && c != '.' && c != '_') ch = '-';
  }
  return out;
}

// Splits on "-", drops empty pieces and joins the rest with "-".
std::string collapse_dashes(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t dash = text.find('-', start);
    if (dash == std::string_view::npos) dash = text.size();
    if (dash > start) {
      if (!out.empty()) out.push_back('-');
      out.append(text.substr(start, dash - start));
    }
    start = dash + 1;
  }
  return out;
}

std::string trim_dashes_and_dots(std::string_view text) {
  const size_t first = text.find_first_not_of("-.");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of("-.");
  return std::string(text.substr(first, last - first + 1));
}

bool is_reserved(std::string_view stem) {
  for (const std::string_view reserved : kReservedNames) {
    if (stem.size() != reserved.size()) continue;
    bool same = true;
    for (size_t i = 0; i < stem.size() && same; ++i) same = ascii_upper(stem[i]) == reserved[i];
    if (same) return true;
  }
  return false;
}

std::string base_name(std::string_view name) {
  std::string text = trim_dashes_and_dots(collapse_dashes(map_characters(name)));
  if (text.empty()) return "skill";
  const size_t dot = text.find('.');
  if (!is_reserved(std::string_view(text).substr(0, dot))) return text;
  if (dot == std::string::npos) return text + "_";
  for (char& c : text) {
    if (c == '.') c = '-';
  }
  // The reserved test is made once: what the dot replacement gives is used as it is.
  return collapse_dashes(text);
}

}  // namespace

std::string safe_dir_name(std::string_view name, const NameTakenFn& taken) {
  const std::string base = base_name(name);
  if (!taken(base)) return base;
  for (int n = 2; n <= 999; ++n) {
    std::string candidate = fmt::format("{}-{}", base, n);
    if (!taken(candidate)) return candidate;
  }
  return fmt::format("{}-{}", base, uuid_text());
}

}  // namespace velmor::library
