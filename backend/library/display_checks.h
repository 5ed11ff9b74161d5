// The checks of the display values a user may set over a skill's own texts: the display name,
// the description and the version. Each normalises what it accepts; blank input means "no new
// value". Shared by the display-metadata command, the ingest and the cloud code. Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/result.h"

namespace velmor::library {

// Limits in characters (Unicode scalar values) of the trimmed text.
inline constexpr std::size_t kDisplayNameMaxChars = 120;
inline constexpr std::size_t kDisplayDescriptionMaxChars = 2000;

// Absent, or blank after trimming Unicode white space: none. Otherwise the trimmed text, unless
// it is longer than 120 characters: "显示名称最长 {} 个字符" (120).
Result<std::optional<std::string>> check_display_name(const std::optional<std::string>& name);

// The same with 2000 characters and "技能简介最长 {} 个字符" (2000).
Result<std::optional<std::string>> check_display_description(
    const std::optional<std::string>& description);

// Absent: none. The text is trimmed and every leading "v"/"V" dropped; nothing left gives none.
// The rest must be three "."-separated non-empty runs of ASCII digits and is returned as it is
// (leading zeros stay); anything else fails with
// "版本号格式错误，请使用 semver 格式（如 1.0.0）：{}" quoting the text as passed.
Result<std::optional<std::string>> check_semver_version(const std::optional<std::string>& version);

// The three display values after their checks.
struct DisplayValues {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> version;
};

// Checks the name, then the description, then the version; the first refusal is returned.
Result<DisplayValues> check_display_values(const std::optional<std::string>& name,
                                           const std::optional<std::string>& description,
                                           const std::optional<std::string>& version);

}  // namespace velmor::library
