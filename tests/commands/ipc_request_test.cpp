// Reading a call message: the form that takes the text over answers exactly what the copying
// form answers, its arguments cut from the same buffer.
#include "commands/ipc_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

std::string summary(const Result<IpcRequest>& request) {
  if (!request) return "error: " + request.error().text;
  return request->id_json + "|" + request->token + "|" + request->invocation.command + "|" +
         request->invocation.args_json;
}

TEST(IpcRequestTest, TakingTheTextOverAnswersAsCopying) {
  const std::vector<std::string> messages = {
      R"({"id":7,"cmd":"install","args":{"files":[{"path":"a","content":[1,2,3]}]}})",
      R"({"args" : { "x" : [1] } , "cmd":"c\u0041","id":"q","token":"t"})",
      R"({"id":1,"cmd":"c","args":{"a":1},"args":{"b":2}})",
      R"({"id":1,"cmd":"c"})",
      R"({"id":1,"args":{}})",
      R"({"id":1,"cmd":3,"args":{}})",
      R"(not json)",
  };
  for (const std::string& message : messages) {
    SCOPED_TRACE(message);
    const std::string copied = summary(parse_ipc_request(std::string_view(message)));
    EXPECT_EQ(summary(parse_ipc_request(std::string(message))), copied);
  }
  EXPECT_EQ(summary(parse_ipc_request(std::string(messages[2]))), R"(1||c|{"b":2})");
}

}  // namespace
}  // namespace velmor
