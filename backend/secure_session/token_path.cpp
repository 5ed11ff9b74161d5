// The token file's path; the folder is created on every resolution, for loads and deletes too.
#include "secure_session/token_path.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "secure_session/messages.h"

namespace velmor::secure_session {

Result<std::filesystem::path> refresh_token_path(const platform::PathResolver& paths) {
  auto dir = paths.app_data_dir();
  if (!dir) return fail(fmt::format(msg::kResolveDataDirFailed, dir.error().text));
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return fail(fmt::format(msg::kCreateDataDirFailed, io_error_text(ec)));
  return *dir / "refresh-token";
}

}  // namespace velmor::secure_session
