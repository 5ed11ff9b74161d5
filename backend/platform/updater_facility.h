// The platform half of the signed self-update: what this build trusts, what it is, and how a
// verified package replaces the installed program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmor::platform {

// The update sources and the signing key the program accepts. The hosts always construct it from
// the build settings; only tests build other values.
struct UpdateTrust {
  std::vector<std::string> hosts;  // exact host names an update address may name
  std::string public_key;          // base64 of the minisign public key file; may be empty
};

class UpdaterFacility {
 public:
  virtual ~UpdaterFacility() = default;
  virtual const UpdateTrust& trust() const = 0;
  // The key under which an update manifest lists this platform's package.
  virtual std::string_view platform_key() const = 0;
  // The running program's version.
  virtual std::string_view current_version() const = 0;
  // Replaces the installed program with `package`, whose signature the caller has verified.
  // On success the caller ends the program so that the new one starts; fails with the OS text,
  // leaving the installed program as it was.
  virtual Result<void> install(std::span<const std::uint8_t> package) = 0;
};

}  // namespace velmor::platform
