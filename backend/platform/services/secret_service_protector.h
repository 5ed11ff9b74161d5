// The token key in the Secret Service (libsecret's binary password API): schema
// "com.velmor.desktop.TokenKey", attribute purpose = "refresh-token-key". Every call runs
// asynchronously on its own GLib thread and is cancelled after a time-out, because a keyring that
// wants to prompt with no one to answer would otherwise block forever.
#pragma once

#include <chrono>

#include "platform/protector.h"
#include "platform/services/glib_worker.h"

namespace velmor::platform {

class SecretServiceProtector final : public Protector {
 public:
  static constexpr std::chrono::seconds kDefaultTimeout{30};

  explicit SecretServiceProtector(std::chrono::milliseconds timeout = kDefaultTimeout)
      : timeout_(timeout) {}

  // A stored value of the wrong size counts as no key, so the next store replaces it.
  Result<std::optional<Key>> find_key() override;
  Result<void> store_key(const Key& key) override;

 private:
  std::chrono::milliseconds timeout_;
  GlibWorker worker_;
};

}  // namespace velmor::platform
