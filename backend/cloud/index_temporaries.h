// The temporary siblings "<name>.tmp-<uuid>" that index writes (index_writes.h) leave when the
// process dies between writing one and renaming it over its file. Readers pass them over (only
// ".json" names count), so they are harmless but never go by themselves; start-up removes them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/file_ops.h"

namespace velmor::cloud {

// Whether `name` is such a temporary: a non-empty file name, ".tmp-", then a UUID as uuid_text
// writes it.
bool is_index_temporary_name(std::string_view name);

// Removes every regular file with such a name from the space folders of the library's claims
// folder (<resolved root>/.velmor-index/claims/<space>/) and returns how many went. A
// `.velmor-index`, claims or space folder that is a link is never looked into, and nothing but a
// regular file is removed. Failures are logged and passed over.
size_t remove_index_temporaries(const std::filesystem::path& library_root,
                                platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::cloud
