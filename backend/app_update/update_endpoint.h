// The rule every release and manifest address must meet before anything is requested from it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app_update/update_url.h"
#include "base/result.h"

namespace velmor::app_update {

// True when `url` is https, names one of `trusted_hosts` exactly and carries no user name or
// password: the rule for every address the updater requests (the package's too).
bool is_trusted_https(const ParsedUrl& url, std::span<const std::string> trusted_hosts);

// Succeeds when `url` is https, names one of `trusted_hosts` exactly, carries no user name or
// password, and has a path that begins with "/", ends with "/" + `file_name` and holds only ASCII
// letters, digits and "-", ".", "/", "_". Port, query and fragment are not looked at. Otherwise
// fails with "{label}必须是受信任更新源的 HTTPS {file_name}".
Result<void> check_update_endpoint(const ParsedUrl& url, std::string_view file_name,
                                   std::string_view label,
                                   std::span<const std::string> trusted_hosts);

}  // namespace velmor::app_update
