// The writer agrees byte for byte with nlohmann-json's dump (UTF-8 kept, ill-formed parts
// replaced), compact and with a two-blank indent, so either may write what the other reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "records/json_quote.h"
#include "records/record_write.h"

namespace velmor::records {
namespace {

// An indent of -1 selects the compact layout. The false keeps non-ASCII characters unescaped, and
// the replace handler writes U+FFFD where dump would otherwise throw on ill-formed UTF-8.
std::string nlohmann_text(const nlohmann::ordered_json& value, int indent = -1) {
  return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(JsonWriteNlohmannTest, EscapesRandomBytesLikeNlohmann) {
  // The fixed seed makes the texts the same on each run, so a failure can be repeated.
  std::mt19937 random(20240501);
  // Mostly bytes that need attention: controls, quotes, lead and continuation bytes.
  const std::string alphabet = std::string("\x00\x01\x1f \"\\/aZ\x7f", 10) +
                               "\x80\x9f\xa0\xbf\xc0\xc2\xdf\xe0\xe4\xed\xef\xf0\xf4\xf5\xff";
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 0 to 11, which includes the empty text and sequences cut off at the end.
    std::string text(random() % 12, '\0');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(::testing::PrintToString(text));
    ASSERT_EQ(json_string(text), nlohmann_text(text));
  }
}

struct Claim {
  std::string owner;
  std::optional<std::string> hash;
  // Keys are written in the order of this tuple, not by name.
  static constexpr auto json_fields() {
    return std::tuple{field("ownerUserId", &Claim::owner), field("listingHash", &Claim::hash)};
  }
};

struct File {
  uint32_t schema_version = 1;
  std::string rel_path;
  std::vector<Claim> claims;
  static constexpr auto json_fields() {
    return std::tuple{field("schemaVersion", &File::schema_version),
                      field("relPath", &File::rel_path), field("claims", &File::claims)};
  }
};

// The assignments must follow the order in File::json_fields and Claim::json_fields, because
// ordered_json keeps insertion order and the comparison is on bytes.
nlohmann::ordered_json as_nlohmann(const File& file) {
  nlohmann::ordered_json j;
  j["schemaVersion"] = file.schema_version;
  j["relPath"] = file.rel_path;
  // Set before the loop so that a file without claims dumps [] and not null.
  j["claims"] = nlohmann::ordered_json::array();
  for (const Claim& c : file.claims) {
    nlohmann::ordered_json claim;
    claim["ownerUserId"] = c.owner;
    claim["listingHash"] = c.hash ? nlohmann::ordered_json(*c.hash) : nullptr;
    j["claims"].push_back(claim);
  }
  return j;
}

TEST(JsonWriteNlohmannTest, LayoutsMatchCompactAndIndented) {
  const File files[] = {
      File{1, "team/ws-1/pdf", {}},
      File{1, "技能/a\"b", {Claim{"u1", std::nullopt}, Claim{"u2", "h\n"}}},
  };
  for (const File& file : files) {
    SCOPED_TRACE(file.rel_path);
    EXPECT_EQ(to_json(file), nlohmann_text(as_nlohmann(file)));
    EXPECT_EQ(to_indented_json(file), nlohmann_text(as_nlohmann(file), 2));
  }
}

}  // namespace
}  // namespace velmor::records
