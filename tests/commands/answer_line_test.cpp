// The headless host's answer lines: whole results and failures, and streamed results passed on
// piece by piece, including a stream that breaks off before or after its first piece.
#include "commands/answer_line.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace velmor {
namespace {

// A stream of `pieces`, failing with "disk gone" after them when `fails`.
ResultStream pieces_then(std::vector<std::string> pieces, bool fails) {
  return [pieces, fails](const ResultSink& sink) -> Result<void> {
    for (const auto& piece : pieces) sink(piece);
    if (fails) return fail(std::string("disk \"gone\""));
    return {};
  };
}

TEST(AnswerLineTest, WritesEachFormOfAnswer) {
  struct Case {
    const char* label;
    Answer answer;
    std::string line;
    size_t min_writes;  // a streamed result arrives in at least this many writes
  } cases[] = {
      {"result", Answer{true, "{\"a\":[1]}"}, "{\"id\":7,\"ok\":{\"a\":[1]}}\n", 1},
      {"failure", Answer{false, "无法读取 \"x\"\n"},
       "{\"id\":7,\"err\":\"无法读取 \\\"x\\\"\\n\"}\n", 1},
      {"stream", Answer{pieces_then({"[1", ",2", "]"}, false)}, "{\"id\":7,\"ok\":[1,2]}\n", 4},
      {"empty stream", Answer{pieces_then({"[]"}, false)}, "{\"id\":7,\"ok\":[]}\n", 2},
      {"stream failing at once", Answer{pieces_then({}, true)},
       "{\"id\":7,\"err\":\"disk \\\"gone\\\"\"}\n", 1},
      {"stream failing after a piece", Answer{pieces_then({"[1", "]"}, true)},
       "{\"id\":7,\"ok\":[1],\"err\":\"disk \\\"gone\\\"\"}\n", 3},
      {"stream throwing", Answer{ResultStream([](const ResultSink&) -> Result<void> {
         throw std::runtime_error("no memory");
       })},
       "{\"id\":7,\"err\":\"no memory\"}\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string line;
    size_t writes = 0;
    write_answer_line("7", c.answer, [&](std::string_view piece) {
      line += piece;
      ++writes;
    });
    EXPECT_EQ(line, c.line);
    EXPECT_GE(writes, c.min_writes);
    // Every line is one JSON object, whatever happened.
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }
}

}  // namespace
}  // namespace velmor
