// Build step: applies the shipped migrations, one by one as on a first start, to a new database
// file and writes its bytes, and the `_migrations` rows it holds, as a C source for the programs to
// link (db/new_database_image).
// Usage: make_database_image <scratch database file> <output .c file>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/migration_runner.h"

namespace {

// `bytes` as the numbers of a C array's initializer, 24 to a line.
template <typename Bytes>
void append_bytes(std::string& text, const Bytes& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) text += "\n";
    text += std::to_string(static_cast<unsigned char>(bytes[i])) + ",";
  }
  text += "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <scratch database file> <output .c file>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path scratch = argv[1];
  std::string migrations;
  std::filesystem::remove(scratch);
  {
    auto connection = velmor::db::Connection::open(scratch);
    if (!connection) {
      std::fprintf(stderr, "%s\n", connection.error().text.c_str());
      return 1;
    }
    // This program links no image, so the runner applies every migration itself.
    if (auto migrated = velmor::db::run_migrations(*connection); !migrated) {
      std::fprintf(stderr, "%s\n", migrated.error().text.c_str());
      return 1;
    }
    auto listed = connection->query_all(
        "SELECT name || char(9) || checksum || char(10) FROM _migrations ORDER BY id",
        [](const velmor::db::Row& row) { return row.text(0); });
    if (!listed) {
      std::fprintf(stderr, "%s\n", listed.error().text.c_str());
      return 1;
    }
    for (const std::string& line : *listed) migrations += line;
  }
  std::ifstream in(scratch, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(scratch);
  if (bytes.empty()) {
    std::fprintf(stderr, "the migrated database is empty\n");
    return 1;
  }
  std::string text = "#include <stddef.h>\nconst unsigned char velmor_new_database_image[] = {";
  append_bytes(text, bytes);
  text += "};\nconst size_t velmor_new_database_image_size = " + std::to_string(bytes.size()) +
          ";\nconst char velmor_new_database_image_migrations[] = {";
  append_bytes(text, migrations);
  text += "0};\n";
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  return out ? 0 : 1;
}
