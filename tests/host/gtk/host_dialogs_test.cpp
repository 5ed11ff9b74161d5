/*
 * Checks how the content of a dialog's answer file turns into the JSON body handed to a callback.
 * The fixture keeps one folder per process; its helper writes or leaves out the file, runs
 * answer_dialog_from_file and returns what the callback received. The table covers cancelled,
 * single and multiple choices, and the last test also passes a SaveChoices and looks at what was
 * recorded in it.
 */
#include "host/gtk/host_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace velmor::host::gtk {
namespace {

namespace stdfs = std::filesystem;

class DialogAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = stdfs::temp_directory_path() / ("velmor-dialog-answer-" + std::to_string(getpid()));
    stdfs::create_directories(folder_);
  }
  void TearDown() override { stdfs::remove_all(folder_); }

  std::optional<Answer> answer(const std::optional<std::string>& content, bool multiple) {
    const stdfs::path file = folder_ / "answer";
    // The cases share one file name, so a file left by the case before would otherwise be read as
    // this one's.
    stdfs::remove(file);
    if (content) std::ofstream(file, std::ios::binary) << *content;
    std::optional<Answer> got;
    const bool answered = answer_dialog_from_file(file, multiple, [&](Answer a) { got = std::move(a); });
    // The callback must have run before the call returns, and the return value must say whether it
    // did.
    EXPECT_EQ(answered, got.has_value());
    return got;
  }

  stdfs::path folder_;
};

TEST_F(DialogAnswerTest, AnswersWithThePathInTheFileOrCancelled) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    bool multiple;
    const char* want;
  };
  const Case cases[] = {
      {"missing file: cancelled", std::nullopt, false, "null"},
      {"empty file: cancelled", "", false, "null"},
      {"only a line break: cancelled", "\n", false, "null"},
      {"a folder", "/work/app\n", false, "\"/work/app\""},
      {"blanks and quotes kept", "/work/a \"b\"/c\r\n", false, "\"/work/a \\\"b\\\"/c\""},
      {"multiple choice: a list", "/work/app", true, "[\"/work/app\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = answer(c.content, c.multiple);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(got->body, c.want);
  }
}

TEST_F(DialogAnswerTest, AnAnsweredSaveDialogCountsAsTheUsersChoice) {
  const stdfs::path file = folder_ / "answer";
  std::ofstream(file, std::ios::binary) << "/work/out/export.png\n";
  platform::SaveChoices saved;
  std::optional<Answer> got;
  ASSERT_TRUE(answer_dialog_from_file(file, false, [&](Answer a) { got = std::move(a); }, &saved));
  EXPECT_EQ(got->body, "\"/work/out/export.png\"");
  // The chosen path can be taken once: the second take of the same path fails.
  EXPECT_TRUE(saved.take("/work/out/export.png"));
  EXPECT_FALSE(saved.take("/work/out/export.png"));

  std::ofstream(file, std::ios::binary | std::ios::trunc) << "";
  platform::SaveChoices cancelled;
  ASSERT_TRUE(answer_dialog_from_file(file, false, [&](Answer a) { got = std::move(a); }, &cancelled));
  EXPECT_EQ(got->body, "null");
  // A cancelled dialog records no choice, not even an empty path.
  EXPECT_FALSE(cancelled.take(""));
}

}  // namespace
}  // namespace velmor::host::gtk
