// New content is written to storage before the last other copy of it is removed: a power loss
// just after the removal must not leave neither the old nor the new content. Callers make this
// call right before their destructive step.
#pragma once

#include <filesystem>

#include "platform/file_ops.h"

namespace velmor::fs {

// Syncs the file system holding `content` (its files, its folders and the rename that placed
// it). A failure is logged and the caller goes on: the error syncfs reports may belong to any
// earlier write on that file system, and keeping the old copy would not make the new one whole.
// The database commits without waiting for the disk, so the rows that say where the content now
// is are made durable here too: the database's file system is synced as well when it is not the
// content's (or when either cannot be told).
void make_durable(const std::filesystem::path& content,
                  platform::FileOps& ops = platform::system_file_ops());

// Names the database file whose file system make_durable keeps in step with the content's. Set
// once at start-up, right after the database is opened; an empty path forgets it.
void register_database_file(const std::filesystem::path& file);

}  // namespace velmor::fs
