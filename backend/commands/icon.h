// Commands of skill icons: the built-in templates and their pictures, staged pictures, and the
// custom icon of a library skill.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// Main thread. No argument, no state. Result: the 33 SkillIconTemplate records in table order.
// Never fails.
Result<std::string> list_skill_icon_templates(AppHandle& app, const records::CommandArgs& args);

// Task. Argument: key (text). States: DatabaseState (db), AssetCacheDirState (cacheDir). Result:
// the template's PNG as an array of numbers, from the cache or downloaded from the download host;
// see library/icon_template_bytes.h for the locks and failure texts.
Result<std::string> get_skill_icon_template_bytes(AppHandle& app, const records::CommandArgs& args);

// Main thread. Argument: bytes (array of numbers). State: DatabaseState, whose lock it takes on
// the main thread. Result: the reference "local:" + digest as a JSON string; the same bytes
// staged twice give the same reference and one row. Fails with "图标字节为空", the poisoned-lock
// text or the database error.
Result<std::string> save_staged_skill_icon(AppHandle& app, const records::CommandArgs& args);

// Main thread. Argument: reference (text). State: DatabaseState, whose lock it takes on the main
// thread. Result: the staged bytes as an array of numbers. Fails with "非法的暂存图标引用: {}",
// "暂存图标不存在: {}", the poisoned-lock text or the database error.
Result<std::string> read_staged_skill_icon(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, icon (texts), iconBlobRef (optional text). State:
// DatabaseState. Result: null. Stores the icon as the skill's custom icon (an absent iconBlobRef
// clears the stored one); an id that names no skill changes nothing. Fails with the
// poisoned-lock text or the database error.
Result<std::string> set_library_skill_icon_record(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
