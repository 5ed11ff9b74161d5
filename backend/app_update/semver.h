// Semantic versions (semver.org 2.0.0) as update manifests give them, ordered by precedence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::app_update {

struct Semver {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers
  std::string build;             // build metadata, ignored by precedence

  // The canonical text, e.g. "1.2.3-beta.1+abc".
  std::string text() const;
};

// Parses a strict semantic version; nullopt for anything else (leading zeros, empty
// identifiers, missing parts, other characters).
std::optional<Semver> parse_semver(std::string_view text);

// Precedence: negative, zero or positive. Build metadata does not count.
int compare_precedence(const Semver& a, const Semver& b);

}  // namespace velmor::app_update
