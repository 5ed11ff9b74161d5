// Reading and hashing the files a manifest build cannot take from the cache. A small folder is
// hashed on the calling thread; a large one is spread over helpers from the blocking pool. Either
// way the digests are the same, and so is the failure: that of the first failing file in list
// order, as if the files were read one after another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "skill/manifest_walk.h"

namespace velmor::skill {

struct FileDigest {
  std::string blob_hash;  // SHA-256, lower-case hex
  uint64_t size = 0;      // the bytes read, which differ from the walked size if the file changed
};

// How many helpers of the blocking pool are worth asking for to read `files` files of `bytes`
// bytes in all: none for little to read, else one per spare core (the pool's size at most).
size_t helpers_for_reading(size_t files, uint64_t bytes);

// The digest of walked[i] for each i of `indices`, in that order. Each file is opened inside the
// resolved `root` and read in pieces of 256 KiB. Fails with "无法读取文件 {}: {}" (the resolved
// path) for the first file in `indices` that cannot be opened or read.
Result<std::vector<FileDigest>> hash_walked_files(const std::filesystem::path& root,
                                                  const std::vector<WalkedFile>& walked,
                                                  std::span<const size_t> indices);

// Test seam: `observer` is called with the resolved path of every file whose content is read
// (an empty function removes it), from whichever thread reads it. Set it only while no build runs.
void TEST_set_content_read_observer(std::function<void(const std::filesystem::path&)> observer);

}  // namespace velmor::skill
