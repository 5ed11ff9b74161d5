// The per-user key of the token file, kept by the platform's secret store.
#pragma once

#include <optional>

#include "base/result.h"
#include "platform/protector.h"
#include "secure_session/token_cipher.h"

namespace velmor::secure_session {

// The stored key, or a new random one stored first when there is none. Concurrent first stores
// of this process share one key. Fails with the store's error text.
Result<TokenKey> token_key_for_store(platform::Protector& protector);

// The stored key; nullopt when the store holds none or shows none (a locked keyring). Does not
// wait for a store's lookup-or-create.
Result<std::optional<TokenKey>> token_key_for_load(platform::Protector& protector);

}  // namespace velmor::secure_session
