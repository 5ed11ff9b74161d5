// Compiled statements kept for reuse: a command runs the same few dozen statements again and
// again, and compiling one costs more than running it. One idle statement is kept per SQL text;
// a statement is handed out to one user at a time, so a nested query with the same text gets a
// freshly compiled one. Requires: used only under the connection's lock, like the connection.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace velmor::db {

class StatementCache {
 public:
  // At this many texts, further texts are compiled for one use only.
  static constexpr size_t kMaxTexts = 256;

  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  struct Taken {
    sqlite3_stmt* idle = nullptr;  // a kept statement for the text, or null: compile one
    const std::string* key = nullptr;  // where to give it back; null: finalize it after use
  };
  Taken take(std::string_view sql);

  // Rewinds `statement`, clears its bindings and keeps it for `key`; finalizes it when one is
  // already kept for that text or the connection is closed.
  void give_back(const std::string& key, sqlite3_stmt* statement);

  // Finalizes every kept statement; statements given back later are finalized at once. Called
  // before the connection closes.
  void close();

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // text -> kept statement or null; entries are never erased, so keys handed out stay valid
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> idle_;
  bool closed_ = false;
};

}  // namespace velmor::db
