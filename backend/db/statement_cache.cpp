// Keeping compiled statements between uses.
#include "db/statement_cache.h"

#include <sqlite3.h>

#include <utility>

namespace velmor::db {

StatementCache::~StatementCache() { close(); }

StatementCache::Taken StatementCache::take(std::string_view sql) {
  if (closed_) return {};
  auto it = idle_.find(sql);
  if (it == idle_.end()) {
    if (idle_.size() >= kMaxTexts) return {};
    it = idle_.emplace(std::string(sql), nullptr).first;
  }
  return Taken{std::exchange(it->second, nullptr), &it->first};
}

void StatementCache::give_back(const std::string& key, sqlite3_stmt* statement) {
  if (!closed_) {
    auto it = idle_.find(key);
    if (it != idle_.end() && it->second == nullptr) {
      // The reset's code only repeats the last step's error, which that step already reported.
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
      it->second = statement;
      return;
    }
  }
  sqlite3_finalize(statement);
}

void StatementCache::close() {
  for (auto& [text, statement] : idle_) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  closed_ = true;
}

}  // namespace velmor::db
