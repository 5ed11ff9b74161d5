// The states the deployment commands work with, taken the way every command takes them: the
// library root and the self-write suppression looked up, then the database lock taken once and
// lent, with them, to the deploy subsystem.
#pragma once

#include <type_traits>

#include "commands/command.h"
#include "deploy/deploy_env.h"
#include "library/library_states.h"
#include "watcher/watcher_suppression.h"

namespace velmor {

// Lends `work` a DeployEnv on the locked connection. Fails, without calling `work`, with the
// missing-state text or "poisoned lock: another task failed inside".
template <class F>
std::invoke_result_t<F, deploy::DeployEnv&> with_deploy_env(AppHandle& app,
                                                            const records::CommandArgs& args,
                                                            F&& work) {
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  auto suppression = app.states().get<watcher::WatcherSuppression>("suppression", args.command());
  if (!suppression) return fail(suppression.error());
  return with_database(app, args, [&](db::Connection& connection) {
    deploy::DeployEnv env{connection, (*root)->root, **suppression};
    return work(env);
  });
}

}  // namespace velmor
