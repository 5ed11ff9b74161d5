// Media types by extension: exact, case-sensitive, last extension only.
#include "skill/media_type.h"

#include <gtest/gtest.h>

namespace velmor::skill {
namespace {

// Checks media_type_for against a table of names, each paired with the type it must yield or with
// none. The rows put dots at the edges of names, vary the case and use bytes that are not valid
// UTF-8.
TEST(MediaTypeTest, ChoosesByTheLastExtension) {
  struct Case {
    const char* name;
    // No value means no type: the only dot of .md leads the name and starts no extension, while
    // ..md has a dot before its extension.
    std::optional<std::string> want;
  } cases[] = {
      {"SKILL.md", "text/markdown"},
      {"README.MD", std::nullopt},
      {"data.json", "application/json"},
      {"notes.yml", "application/yaml"},
      {"conf.yaml", "application/yaml"},
      {"a.txt", "text/plain"},
      {"a.js", "text/plain"},
      {"a.ts", "text/plain"},
      {"a.jsx", "text/plain"},
      {"a.tsx", "text/plain"},
      {"a.rs", "text/plain"},
      {"a.py", "text/plain"},
      {"run.sh", "text/plain"},
      {"Makefile", std::nullopt},
      {"archive.tar", std::nullopt},
      {"archive.tar.md", "text/markdown"},
      {".md", std::nullopt},
      {"..md", "text/markdown"},
      {"name.", std::nullopt},
      {"a.md.bak", std::nullopt},
      {"\xff.md", "text/markdown"},
      {"a.m\xff", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(media_type_for(c.name), c.want);
  }
}

}  // namespace
}  // namespace velmor::skill
