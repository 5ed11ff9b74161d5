// How a copied deployment stands against the library, judged from three content hashes: the
// copy's now, the one recorded when it was last written, and the library folder's now.
#pragma once

#include <optional>
#include <string_view>

#include "records/enums.h"

namespace velmor::deploy {

// No copy hash: "target_missing". Copy equal to the recorded hash: "ok" when the library still
// equals it too, else "behind". Copy changed: "ok" when it now equals the library (checked
// first), "locally_modified" when only the copy changed, else "diverged". Never any other value.
records::DeploymentHealth copy_status_from_hashes(std::optional<std::string_view> copy_hash,
                                                  std::string_view deployed_hash,
                                                  std::string_view library_hash);

}  // namespace velmor::deploy
