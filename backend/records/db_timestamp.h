// Stored time texts of library skills and how they are sent: the engine's "YYYY-MM-DD HH:MM:SS"
// becomes "YYYY-MM-DDTHH:MM:SSZ", a text the program made itself passes unchanged.
#pragma once

#include <string>
#include <string_view>

#include "records/json_write.h"

namespace velmor::records {

// "" stays ""; a text holding "T" or "+", or ending in "Z", is unchanged; otherwise every blank
// (U+0020 only) becomes "T" and "Z" is appended.
std::string serialize_db_timestamp(std::string_view stored);

// A library skill's stored time: a record member of this type is written through
// serialize_db_timestamp. Every other stored time is a plain std::string, written unchanged.
struct DbTimestamp {
  std::string text;
};

template <>
struct JsonWrite<DbTimestamp> {
  static void write(JsonOut& out, const DbTimestamp& value) {
    out.string(serialize_db_timestamp(value.text));
  }
};

}  // namespace velmor::records
