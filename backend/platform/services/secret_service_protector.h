// The token key in the Secret Service (libsecret's binary password API): schema
// "com.velmor.desktop.TokenKey", attribute purpose = "refresh-token-key". Every call runs
// asynchronously on its own GLib thread and is cancelled after a time-out, because a keyring that
// wants to prompt with no one to answer would otherwise block forever. A service that did not
// answer is not asked again for a short while: lookups that arrive while one is waiting share
// it, and calls soon after a time-out fail at once with its text, so a silent service costs the
// time-out once rather than once per queued call.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/protector.h"
#include "platform/services/glib_worker.h"

namespace velmor::platform {

class SecretServiceProtector final : public Protector {
 public:
  static constexpr std::chrono::seconds kDefaultTimeout{30};
  static constexpr std::chrono::seconds kDefaultRetryAfter{10};

  // `timeout`: how long a call waits for the service. `retry_after`: how long after a time-out
  // every call fails at once with the time-out's text.
  explicit SecretServiceProtector(std::chrono::milliseconds timeout = kDefaultTimeout,
                                  std::chrono::milliseconds retry_after = kDefaultRetryAfter)
      : timeout_(timeout), retry_after_(retry_after) {}

  // A stored value of the wrong size counts as no key, so the next store replaces it. A lookup
  // asked for while another is waiting gets that lookup's outcome.
  Result<std::optional<Key>> find_key() override;
  Result<void> store_key(const Key& key) override;

 private:
  struct Lookup;

  // The failure of a recent time-out, if any.
  std::optional<Error> recent_silence(std::chrono::steady_clock::time_point now);
  // Records a time-out at `now` and returns its failure.
  Error silence(std::chrono::steady_clock::time_point now);

  const std::chrono::milliseconds timeout_;
  const std::chrono::milliseconds retry_after_;
  GlibWorker worker_;

  std::mutex mutex_;                // guards what follows
  std::shared_ptr<Lookup> lookup_;  // the lookup in flight, if any
  std::chrono::steady_clock::time_point silent_until_;
};

}  // namespace velmor::platform
