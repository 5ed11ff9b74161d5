// Statement stepping, binding and strict column reads over the engine's C interface.
#include "db/statement.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <utility>

#include "db/engine_error.h"
#include "db/messages.h"
#include "db/statement_cache.h"

namespace velmor::db {
namespace {

// Runs prepared SQLite statements: values are bound, the statement is stepped, and a Row reads the
// columns of the row it stands on. The typed reads check index and stored type before fetching, so
// the engine's own conversions do not come into play. A Statement owns its handle until release()
// finalizes it or gives it back to its cache. To run one again, call reset(), bind every value
// anew, then step.
std::string_view type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

// Binding failures (index out of range, value too big) are reported by their result code; the
// connection's message is not always set for them.
Result<void> bound(int code) {
  if (code != SQLITE_OK) return fail(engine_error_for_code(code));
  return {};
}

}  // namespace

int Row::column_count() const { return sqlite3_column_count(statement_); }

// Does not check the index itself; the optional reads test the range before they call it.
bool Row::is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

Error Row::type_error(int column) const {
  // Also reached for a column out of range, where the engine has no name to give, hence the empty
  // fallback below.
  const char* name = sqlite3_column_name(statement_, column);
  return Error{fmt::format(msg::kInvalidColumnType,
                           type_name(sqlite3_column_type(statement_, column)), column,
                           name != nullptr ? name : "")};
}

Error Row::conversion_error(int column, std::string_view cause) const {
  return Error{fmt::format(msg::kConversionFailed,
                           type_name(sqlite3_column_type(statement_, column)), column, cause)};
}

Result<std::string> Row::text(int column) const {
  // The type is tested before the fetch because sqlite3_column_text converts other types: an
  // INTEGER 42 would come back as the text "42".
  if (column < 0 || column >= column_count() ||
      sqlite3_column_type(statement_, column) != SQLITE_TEXT) {
    return fail(type_error(column));
  }
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Asked for after the text, so it is the byte length of that UTF-8 form. Building the string
  // from it keeps embedded zero bytes.
  const int size = sqlite3_column_bytes(statement_, column);
  return std::string(data != nullptr ? data : "", static_cast<std::size_t>(size));
}

Result<std::optional<std::string>> Row::optional_text(int column) const {
  // Only a NULL in a real column counts as absent; an index out of range falls through to text(),
  // which reports it.
  if (column >= 0 && column < column_count() && is_null(column)) return std::nullopt;
  auto value = text(column);
  if (!value) return fail(value.error());
  return std::optional<std::string>(std::move(*value));
}

Result<std::int64_t> Row::integer(int column) const {
  // A REAL such as 2.0 is refused too, not cut down to an integer.
  if (column < 0 || column >= column_count() ||
      sqlite3_column_type(statement_, column) != SQLITE_INTEGER) {
    return fail(type_error(column));
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
}

Result<std::optional<std::int64_t>> Row::optional_integer(int column) const {
  if (column >= 0 && column < column_count() && is_null(column)) return std::nullopt;
  auto value = integer(column);
  if (!value) return fail(value.error());
  return std::optional<std::int64_t>(*value);
}

Result<Blob> Row::blob(int column) const {
  if (column < 0 || column >= column_count() ||
      sqlite3_column_type(statement_, column) != SQLITE_BLOB) {
    return fail(type_error(column));
  }
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  // The engine gives a null pointer for a zero-length BLOB, which is a valid empty value here and
  // not an error.
  if (data == nullptr) return Blob{};
  return Blob(data, data + size);
}

Result<std::optional<Blob>> Row::optional_blob(int column) const {
  if (column >= 0 && column < column_count() && is_null(column)) return std::nullopt;
  auto value = blob(column);
  if (!value) return fail(value.error());
  return std::optional<Blob>(std::move(*value));
}

Statement::~Statement() { release(); }

void Statement::release() {
  // Only a statement that came from a cache and still holds its handle goes back. A moved-from one
  // has a null handle and reaches sqlite3_finalize, which does nothing with null.
  if (cache_ && key_ != nullptr && statement_ != nullptr) {
    cache_->give_back(*key_, statement_);
  } else {
    sqlite3_finalize(statement_);
  }
  statement_ = nullptr;
}

// Handle and key are nulled in the source, so its destructor neither finalizes nor gives back what
// now belongs here.
Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      cache_(std::move(other.cache_)),
      key_(std::exchange(other.key_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The old handle goes first, while cache_ and key_ still describe it. Without the
    // self-assignment test this would release the very handle being moved.
    release();
    statement_ = std::exchange(other.statement_, nullptr);
    cache_ = std::move(other.cache_);
    key_ = std::exchange(other.key_, nullptr);
  }
  return *this;
}

Result<void> Statement::check_parameter_count(int given) const {
  // The engine answers with the highest parameter number, so a repeated ?1 counts once: "a = ?1 OR
  // b = ?1" needs one value, not two.
  const int needed = sqlite3_bind_parameter_count(statement_);
  if (given != needed) return fail(fmt::format(msg::kWrongParameterCount, given, needed));
  return {};
}

Result<void> Statement::bind(int index, std::string_view value) {
  // An empty text is still TEXT, not NULL, even when the view holds no pointer.
  const char* data = value.data() != nullptr ? value.data() : "";
  // SQLITE_TRANSIENT makes the engine copy the text before the call returns, so the view may point
  // at a temporary.
  return bound(
      sqlite3_bind_text64(statement_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Result<void> Statement::bind(int index, std::int64_t value) {
  return bound(sqlite3_bind_int64(statement_, index, value));
}

Result<void> Statement::bind(int index, std::span<const std::uint8_t> value) {
  // A zero-length blob is still a BLOB, not NULL, so it must not bind a null pointer.
  static constexpr std::uint8_t kEmpty = 0;
  const void* data = value.empty() ? &kEmpty : value.data();
  // The length passed for an empty value is 0, so the placeholder byte is not stored.
  return bound(sqlite3_bind_blob64(statement_, index, data, value.size(), SQLITE_TRANSIENT));
}

Result<void> Statement::bind(int index, std::nullopt_t) {
  return bound(sqlite3_bind_null(statement_, index));
}

Result<bool> Statement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // Read from the connection at once, before another engine call can replace its message.
  return fail(engine_error(sqlite3_db_handle(statement_)));
}

Result<std::int64_t> Statement::execute() {
  // Rows are stepped over because a statement that yields them, such as one with RETURNING, is
  // finished only at SQLITE_DONE.
  for (;;) {
    auto stepped = step();
    if (!stepped) return fail(stepped.error());
    if (!*stepped) break;
  }
  // The engine keeps this count per connection, for its latest INSERT, UPDATE or DELETE, so it has
  // meaning only after one of those.
  return static_cast<std::int64_t>(sqlite3_changes64(sqlite3_db_handle(statement_)));
}

void Statement::reset() {
  // The reset's code only repeats the last step's error, which that step already reported.
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise a value from
  // the last run could carry into the next.
  sqlite3_clear_bindings(statement_);
}

}  // namespace velmor::db
