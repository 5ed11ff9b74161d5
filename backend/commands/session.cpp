// The token commands: the format check runs in the command's task, the file and secret-store
// work on the blocking pool. A failure of the pool work itself gets the "任务失败" texts.
#include "commands/session.h"

#include <fmt/format.h>

#include <exception>
#include <string>
#include <tuple>

#include "commands/arg_lists.h"
#include "commands/command.h"
#include "records/json.h"
#include "secure_session/messages.h"
#include "secure_session/token_format.h"
#include "secure_session/token_store.h"

namespace velmor::commands {
namespace {

namespace msg = secure_session::msg;

// Runs `work` on the blocking pool; an exception there becomes `task_failed(its message)`.
template <class F, class G>
auto on_blocking_pool(AppHandle& app, G task_failed, F&& work) -> decltype(work()) {
  try {
    return app.runtime().run_blocking(std::forward<F>(work));
  } catch (const std::exception& e) {
    return fail(task_failed(e.what()));
  }
}

std::string write_task_failed(std::string_view cause) {
  return fmt::format(msg::kWriteTaskFailed, cause);
}
std::string read_task_failed(std::string_view cause) {
  return fmt::format(msg::kReadTaskFailed, cause);
}
std::string delete_task_failed(std::string_view cause) {
  return fmt::format(msg::kDeleteTaskFailed, cause);
}

}  // namespace

Result<std::string> store_refresh_token(AppHandle& app, const records::CommandArgs& args) {
  auto a = records::read_args<TokenArgs>(args);
  if (!a) return fail(a.error());
  if (auto valid = secure_session::check_refresh_token(a->token); !valid) {
    return fail(valid.error());
  }
  const auto& platform = app.platform();
  auto stored = on_blocking_pool(app, write_task_failed, [&] {
    return secure_session::write_refresh_token_file(*platform.paths, platform.protector, a->token);
  });
  if (!stored) return fail(stored.error());
  return null_result();
}

Result<std::string> load_refresh_token(AppHandle& app, const records::CommandArgs&) {
  const auto& platform = app.platform();
  auto token = on_blocking_pool(app, read_task_failed, [&] {
    return secure_session::read_refresh_token_file(*platform.paths, platform.protector);
  });
  if (!token) return fail(token.error());
  return records::to_json(*token);
}

Result<std::string> delete_refresh_token(AppHandle& app, const records::CommandArgs&) {
  const auto& platform = app.platform();
  auto deleted = on_blocking_pool(app, delete_task_failed, [&] {
    return secure_session::delete_refresh_token_file(*platform.paths);
  });
  if (!deleted) return fail(deleted.error());
  return null_result();
}

}  // namespace velmor::commands
