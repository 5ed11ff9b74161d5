// The per-user secret that protects local credentials (the refresh-token file): a random key kept
// in the user's secret store, never on disk next to what it protects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/result.h"

namespace velmor::platform {

class Protector {
 public:
  using Key = std::array<std::uint8_t, 32>;

  virtual ~Protector() = default;
  // The stored key, or nullopt when the store holds none or cannot show it (a locked keyring
  // looks the same as a missing item). Fails when the store cannot be reached or does not answer
  // in time. Safe from any thread; may block.
  virtual Result<std::optional<Key>> find_key() = 0;
  // Stores `key` as the user's key, replacing an earlier one. Fails with the store's error text.
  virtual Result<void> store_key(const Key& key) = 0;
};

}  // namespace velmor::platform
