// compute_content_hash.
#include "skill/content_hash.h"

#include <array>
#include <cstdint>

#include "base/sha256.h"

namespace velmor::skill {

// Feeds all entries through one running hash, so reordering the list changes the result;
// build_skill_manifest sorts by path before calling.
std::string compute_content_hash(std::span<const records::ManifestFile> files) {
  Sha256 hasher;
  // The explicit length matters: built from "\0" alone, the view would be empty and separate
  // nothing.
  const std::string_view zero("\0", 1);
  for (const records::ManifestFile& file : files) {
    hasher.update(file.path);
    hasher.update(zero);
    hasher.update(file.blob_hash);
    hasher.update(zero);
    std::array<uint8_t, 8> size{};
    // Shifting fixes the byte order on every host: size 258 gives 02 01, then six zeros.
    for (size_t i = 0; i < size.size(); ++i) size[i] = static_cast<uint8_t>(file.size >> (8 * i));
    hasher.update(size);
  }
  return hasher.finish_hex();
}

}  // namespace velmor::skill
