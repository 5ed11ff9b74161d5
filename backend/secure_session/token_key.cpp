// Lookup-or-create under one process-wide mutex; plain lookups need none.
#include "secure_session/token_key.h"

#include <openssl/rand.h>

#include <mutex>

#include "secure_session/messages.h"

namespace velmor::secure_session {
namespace {

std::mutex& key_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

Result<TokenKey> token_key_for_store(platform::Protector& protector) {
  std::lock_guard lock(key_mutex());
  auto found = protector.find_key();
  if (!found) return fail(found.error());
  if (*found) return **found;
  TokenKey key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    return fail(std::string(msg::kEncryptFailed));
  }
  if (auto stored = protector.store_key(key); !stored) return fail(stored.error());
  return key;
}

Result<std::optional<TokenKey>> token_key_for_load(platform::Protector& protector) {
  // No lock: a sealed file is only ever written after its key was stored, so a load that found
  // one finds its key without waiting for a store's lookup-or-create (with which it may share
  // the lookup instead).
  return protector.find_key();
}

}  // namespace velmor::secure_session
