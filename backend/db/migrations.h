// The ordered schema migrations that bring velmor.db to the current schema.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace velmor::db {

// A named SQL batch. The name is its identity in `_migrations`.
struct Migration {
  std::string_view name;
  std::string_view sql;
};

inline constexpr std::size_t kMigrationCount = 36;

// Every migration in the order it is applied. Shipped texts are frozen byte for byte.
extern const std::array<Migration, kMigrationCount> MIGRATIONS;

}  // namespace velmor::db
