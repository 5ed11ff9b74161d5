// The files of `.velmor-intents` beside the library root, whatever they record: each is written
// to a hidden temporary sibling and renamed into place, so a reader sees a whole file or none,
// and the folder goes again with its last file.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::library_store {

inline constexpr std::string_view kIntentsDirName = ".velmor-intents";

// `.velmor-intents` beside `root`.
std::filesystem::path intents_dir(const std::filesystem::path& root);

// The intents folders to read for `root`: its own, and the canonical root's when that differs
// (commands that work on the canonical root write beside it).
std::vector<std::filesystem::path> intent_folders(const std::filesystem::path& root,
                                                  platform::FileOps& ops);

// Writes `text` as a new file "<uuid><suffix>" in the intents folder (created when missing) and
// returns its path. Fails with "无法写入操作记录 {}: {}" (the folder or the file), leaving
// nothing behind.
Result<std::filesystem::path> write_intent_file(const std::filesystem::path& root,
                                                std::string_view suffix, std::string_view text,
                                                platform::FileOps& ops);

// Removes the file, and its folder when nothing else is left there; false (logged) when the file
// could not be removed.
bool remove_intent_file(const std::filesystem::path& file, platform::FileOps& ops);

// The names in `folder` that end with `suffix` and are not hidden, in name order; empty when the
// folder is missing, cannot be listed, or is not a real folder (a link there is never listed
// through, and is logged).
std::vector<std::string> intent_file_names(const std::filesystem::path& folder,
                                           std::string_view suffix, platform::FileOps& ops);

}  // namespace velmor::library_store
