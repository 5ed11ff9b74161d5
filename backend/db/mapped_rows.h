// Mapping rows into records: a reader that takes a row's columns into a record's fields in the
// order it is told, so that of several bad values the first in that order is the one reported.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "db/statement.h"

namespace velmor::db {

// Usage: RowFields fields(row); fields.text(0, r.id).text(3, r.description); if (!fields.ok())
// return fail(fields.error()). After the first failure every further read is skipped.
class RowFields {
 public:
  explicit RowFields(const Row& row) : row_(row) {}

  // A text column; SQL NULL is the column-type error.
  RowFields& text(int column, std::string& target) {
    if (!error_) take(row_.text(column), target);
    return *this;
  }

  // A text column where SQL NULL gives an absent value.
  RowFields& text(int column, std::optional<std::string>& target) {
    if (!error_) take(row_.optional_text(column), target);
    return *this;
  }

  // Converts a text read earlier from `column` with `parse` (Result<E>(std::string_view)); a
  // text the parser refuses is the column's conversion error carrying the parser's message.
  template <class E, class Parse>
  RowFields& convert(int column, const std::string& text, Parse parse, E& target) {
    if (error_) return *this;
    auto parsed = parse(text);
    if (parsed) {
      target = *parsed;
    } else {
      error_ = row_.conversion_error(column, parsed.error().text);
    }
    return *this;
  }

  // As convert, for a nullable column: an absent text stays an absent value.
  template <class E, class Parse>
  RowFields& convert(int column, const std::optional<std::string>& text, Parse parse,
                     std::optional<E>& target) {
    if (error_ || !text) return *this;
    E value{};
    convert(column, *text, parse, value);
    if (!error_) target = value;
    return *this;
  }

  bool ok() const { return !error_; }
  const Error& error() const { return *error_; }

 private:
  template <class T>
  void take(Result<T> read, T& target) {
    if (read) {
      target = std::move(*read);
    } else {
      error_ = std::move(read.error());
    }
  }

  const Row& row_;
  std::optional<Error> error_;
};

}  // namespace velmor::db
