// The schema a fully migrated database must have, table by table, written from the schema
// description rather than from the migration texts.
#pragma once

#include <string>
#include <vector>

namespace velmor::db::testing {

// Expected shape of one table, written as in the schema description:
//   column: "name TYPE [NN] [pkN] [=default]"
//   index:  "[unique ][partial ]<name | pk | u>: col[ desc], ..." (pk and u are the engine's
//           automatic indexes of PRIMARY KEY and UNIQUE)
//   fk:     "from -> table(to) <ON DELETE action>"
struct TableShape {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> indexes;
  std::vector<std::string> foreign_keys;
};

// Every table after the last migration: the working tables, `_migrations` and the dormant ones.
std::vector<TableShape> expected_schema();

}  // namespace velmor::db::testing
