// The headless command host end to end: start-up, the JSON-lines protocol and bad input.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

using nlohmann::json;
using testing::HeadlessProcess;
using testing::TempHome;

TEST(HeadlessHostTest, StartsAndAnswersAndExitsAtEndOfInput) {
  TempHome home;
  HeadlessProcess host(home.environment());
  // The first call carries id 1, and a command without a result answers with a null under "ok".
  EXPECT_EQ(host.call("main_window_ready"), json::parse(R"({"id":1,"ok":null})"));
  EXPECT_EQ(host.finish(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(home.app_data()));
  EXPECT_TRUE(std::filesystem::is_directory(home.app_data() / "system-assets"));
}

TEST(HeadlessHostTest, UnknownAndMalformedCallsGetAnErrorAndTheHostGoesOn) {
  TempHome home;
  HeadlessProcess host(home.environment());
  // Command names are matched exactly: neither the letter case nor a trailing blank is forgiven,
  // and the error repeats the name as it was sent.
  EXPECT_EQ(host.call("Main_Window_Ready")["err"], "Command Main_Window_Ready not found");
  EXPECT_EQ(host.call("main_window_ready ")["err"], "Command main_window_ready  not found");
  for (const char* garbage :
       {"not json", "[1,2]", "{\"id\":7}", "{\"cmd\":5}", "{\"cmd\":", "\x01\x02\xff"}) {
    SCOPED_TRACE(garbage);
    host.send_line(garbage);
    auto line = host.read_line();
    ASSERT_TRUE(line.has_value());
    const json answer = json::parse(*line);
    // The id is null even for {"id":7}, which is valid JSON with an id but has no command.
    EXPECT_TRUE(answer["id"].is_null());
    EXPECT_TRUE(answer["err"].get<std::string>().starts_with("malformed request"));
  }
  // Deep nesting could exhaust the stack of a parser that recurses for each bracket. The host must
  // still answer this line and take the next call.
  host.send_line(std::string(50000, '['));
  ASSERT_TRUE(host.read_line().has_value());
  EXPECT_EQ(host.call("main_window_ready")["ok"], nullptr);
  EXPECT_EQ(host.finish(), 0);
}

TEST(HeadlessHostTest, EchoesAnyIdForm) {
  TempHome home;
  HeadlessProcess host(home.environment());
  // The id is a text here, and it must come back as the same text, not as a number or null.
  host.send_line(R"({"id":"abc","cmd":"main_window_ready"})");
  EXPECT_EQ(json::parse(*host.read_line()), json::parse(R"({"id":"abc","ok":null})"));
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
