// An HTTP status as people read it: "404 Not Found", or "599 <unknown status code>" for a code
// without a registered reason phrase.
#pragma once

#include <string>

namespace velmor {

std::string http_status_text(long status);

}  // namespace velmor
