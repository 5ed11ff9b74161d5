// Staged icons: icon pictures the page stages on this computer before they reach the cloud,
// stored once per content under their SHA-256 digest and named by the reference "local:" with
// that digest. Icons are display data only; they never enter a skill folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "db/statement.h"

namespace velmor::library {

// The reference of a picture and the digest it carries.
struct StagedIconRef {
  std::string reference;  // "local:" and the digest
  std::string hash;       // 64 lower-case hex digits
};

// The reference of `bytes`; fails with "图标字节为空" for no bytes. No size or format limit: the
// page stages whatever picture it made.
Result<StagedIconRef> staged_icon_ref_of(std::span<const std::uint8_t> bytes);

// The 64 hex digits of a reference "local:" + 64 hex digits (either letter case), or
// "非法的暂存图标引用: {}" with the whole text.
Result<std::string> parse_staged_icon_ref(std::string_view text);

// Stores `bytes` under `ref`'s digest; a picture staged before stays untouched.
// Requires: DB lock held.
Result<void> store_staged_icon(db::Connection& connection, const StagedIconRef& ref,
                               std::span<const std::uint8_t> bytes);

// The bytes staged under `hash` (as parse_staged_icon_ref returned it from `reference`, letter
// case unchanged), or "暂存图标不存在: {}" with the reference. Requires: DB lock held.
Result<db::Blob> read_staged_icon(db::Connection& connection, std::string_view reference,
                                  std::string_view hash);

}  // namespace velmor::library
