// Writing records and enumerations: a record is an object with every field's key in declaration
// order (an absent optional as null, an empty array as []), an enumeration is its text.
#pragma once

#include <string>

#include "records/enum_text.h"
#include "records/json_write.h"
#include "records/record_fields.h"

namespace velmor::records {

template <class O, class M>
void write_field(JsonOut& out, const O& owner, const Field<O, M>& f) {
  out.key(f.key);
  write_json(out, owner.*(f.member));
}

template <class W, class O, class M>
void write_field(JsonOut& out, const O& owner, const ConvertedField<W, O, M>& f) {
  out.key(f.key);
  write_json(out, W{owner.*(f.member)});
}

template <class T>
void write_fields(JsonOut& out, const T& value);

template <class O, class M>
void write_field(JsonOut& out, const O& owner, const FlatField<O, M>& f) {
  write_fields(out, owner.*(f.member));
}

// The members of a record without its braces.
template <class T>
void write_fields(JsonOut& out, const T& value) {
  std::apply([&](const auto&... f) { (write_field(out, value, f), ...); }, T::json_fields());
}

template <JsonFields T>
struct JsonWrite<T> {
  static void write(JsonOut& out, const T& value) {
    out.begin_object();
    write_fields(out, value);
    out.end_object();
  }
};

template <JsonEnum E>
struct JsonWrite<E> {
  static void write(JsonOut& out, E value) { out.string(enum_text(value)); }
};

// The compact JSON text of a value: a command's result, or a text stored in the database.
template <class T>
std::string to_json(const T& value) {
  std::string text;
  JsonOut out(text);
  write_json(out, value);
  return text;
}

template <class T>
void append_json(std::string& buffer, const T& value) {
  JsonOut out(buffer);
  write_json(out, value);
}

// The two-blank indented text of a value (identity index files).
template <class T>
std::string to_indented_json(const T& value) {
  std::string text;
  JsonOut out(text, 2);
  write_json(out, value);
  return text;
}

}  // namespace velmor::records
