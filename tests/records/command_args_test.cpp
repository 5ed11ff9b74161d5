// The argument payload of a call: which payloads carry arguments, and that the arguments stay
// readable wherever the payload object is moved.
#include "records/command_args.h"

#include <gtest/gtest.h>

#include "records/arg_reader.h"

namespace velmor::records {
namespace {

TEST(CommandArgsTest, ShortPayloadsSurviveMoves) {
  // A short payload fits in the string object itself; the member spans must not point there.
  std::vector<CommandArgs> moved;
  for (int i = 0; i < 8; ++i) {
    moved.push_back(CommandArgs::from_json("cmd", "{\"k\":\"" + std::to_string(i) + "\"}"));
  }
  for (int i = 0; i < 8; ++i) {
    const auto value = read_arg<std::string>(moved[i], "k");
    ASSERT_TRUE(value.has_value()) << value.error().text;
    EXPECT_EQ(*value, std::to_string(i));
  }
}

TEST(CommandArgsTest, KeepsTheCommandAndTheMembers) {
  const auto args = CommandArgs::from_json("the_command", R"( {"a":1,"b":[2],"a":3} )");
  EXPECT_EQ(args.command(), "the_command");
  EXPECT_FALSE(args.is_bytes_payload());
  ASSERT_EQ(args.members().size(), 3u);
  EXPECT_EQ(args.raw("a"), "3");
  EXPECT_EQ(args.raw("b"), "[2]");
  EXPECT_FALSE(args.raw("c").has_value());
  for (const char* payload : {"[]", "1", "\"x\"", "{bad", "{} {}", "null", " null "}) {
    SCOPED_TRACE(payload);
    EXPECT_TRUE(CommandArgs::from_json("c", payload).is_bytes_payload());
  }
  for (const char* payload : {"", "  "}) {
    SCOPED_TRACE(payload);
    const auto none = CommandArgs::from_json("c", payload);
    EXPECT_FALSE(none.is_bytes_payload());
    EXPECT_TRUE(none.members().empty());
  }
}

}  // namespace
}  // namespace velmor::records
