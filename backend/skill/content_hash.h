// The content hash of a skill: one SHA-256 over its manifest entries, so two folders with the
// same files under the same relative paths share it wherever they lie.
#pragma once

#include <span>
#include <string>

#include "records/manifest.h"

namespace velmor::skill {

// SHA-256, as 64 lower-case hex digits, over each entry in list order: the path's UTF-8 bytes,
// 0x00, the 64 characters of blobHash, 0x00, and the size as 8 little-endian bytes. An empty list
// gives the digest of empty input.
std::string compute_content_hash(std::span<const records::ManifestFile> files);

}  // namespace velmor::skill
