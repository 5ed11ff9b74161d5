// Reading the `files` argument of the cloud install and update: downloaded files with their
// bytes, which are read straight from the argument text.
#include "records/downloaded_file.h"

#include <gtest/gtest.h>

#include "records/arg_test_support.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::OutcomeCase;

// The command name is part of the refusal text, so the call and the expected messages must use the
// same one.
constexpr std::string_view kInstall = "install_cloud_skill_to_library";

// Reads `files` as a required argument and folds the result into one text: "ok " with the records
// written back as JSON, or the refusal message. One string comparison then covers both outcomes.
std::string files_outcome(std::string payload) {
  return testing::required_outcome<std::vector<DownloadedSkillFile>>(kInstall, std::move(payload),
                                                                     "files");
}

TEST(DownloadedFileTest, ReadsFilesWithTheirBytes) {
  // Adds the command and the key around the reader's own message, so the table lists only the part
  // that differs from case to case.
  const auto cause = [](std::string_view text) { return invalid_args(kInstall, "files", text); };
  // Two orders are at work in these cases. Present values are read in byte order of their keys, so
  // a bad `content` is reported before a bad `path`. Missing fields are reported in member order,
  // so `{}` names `path`, although `content` sorts first. The array form follows member order too:
  // `["a",[1,2]]` is path, then content, and it takes exactly two elements.
  const OutcomeCase cases[] = {
      {"empty file", R"({"files":[{"path":"a","content":[]}]})",
       R"(ok [{"path":"a","content":[]}])"},
      {"bytes", R"({"files":[{"content":[0, 255 ,7,
        10],"path":"d/b.sh"}]})",
       R"(ok [{"path":"d/b.sh","content":[0,255,7,10]}])"},
      {"array form", R"({"files":[["a",[1,2]]]})", R"(ok [{"path":"a","content":[1,2]}])"},
      {"further keys", R"({"files":[{"path":"a","sha256":"x","size":3,"content":[3]}]})",
       R"(ok [{"path":"a","content":[3]}])"},
      {"no files", R"({"files":[]})", "ok []"},
      {"above a byte", R"({"files":[{"path":"a","content":[1,256]}]})",
       cause("invalid value: integer `256`, expected u8")},
      {"long digits", R"({"files":[{"path":"a","content":[1000]}]})",
       cause("invalid value: integer `1000`, expected u8")},
      {"negative", R"({"files":[{"path":"a","content":[-1]}]})",
       cause("invalid value: integer `-1`, expected u8")},
      {"fraction", R"({"files":[{"path":"a","content":[1.5]}]})",
       cause("invalid type: floating point `1.5`, expected u8")},
      {"digits as text", R"({"files":[{"path":"a","content":["12"]}]})",
       cause(R"(invalid type: string "12", expected u8)")},
      {"null element", R"({"files":[{"path":"a","content":[1,null]}]})",
       cause("invalid type: null, expected u8")},
      {"nested array element", R"({"files":[{"path":"a","content":[[1]]}]})",
       cause("invalid type: sequence, expected u8")},
      {"content as text", R"({"files":[{"path":"a","content":"abc"}]})",
       cause(R"(invalid type: string "abc", expected a sequence)")},
      {"content null", R"({"files":[{"path":"a","content":null}]})",
       cause("invalid type: null, expected a sequence")},
      {"content missing", R"({"files":[{"path":"a"}]})", cause("missing field `content`")},
      {"both missing", R"({"files":[{}]})", cause("missing field `path`")},
      {"array form short", R"({"files":[["a"]]})",
       cause("invalid length 1, expected struct DownloadedSkillFile with 2 elements")},
      {"array form long", R"({"files":[["a",[],1]]})",
       cause("invalid length 3, expected fewer elements in array")},
      {"element not a record", R"({"files":[7]})",
       cause("invalid type: integer `7`, expected struct DownloadedSkillFile")},
      {"later element fails",
       R"({"files":[{"path":"a","content":[1]},{"path":"b","content":[300]}]})",
       cause("invalid value: integer `300`, expected u8")},
      // Only the last `content` counts, even when an earlier one is unreadable.
      {"repeated content", R"({"files":[{"path":"a","content":["x"],"content":[9]}]})",
       R"(ok [{"path":"a","content":[9]}])"},
      // content sorts before path, so its failure is reported first.
      {"byte order decides", R"({"files":[{"path":5,"content":[300]}]})",
       cause("invalid value: integer `300`, expected u8")},
      {"files null", R"({"files":null})", cause("invalid type: null, expected a sequence")},
      {"files object", R"({"files":{"path":"a"}})",
       cause("invalid type: map, expected a sequence")},
      {"files absent", R"({"manifest":{}})", testing::missing_key(kInstall, "files")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-fatal check, so one wrong message does not hide the results of the cases after it.
    EXPECT_EQ(files_outcome(c.payload), c.want);
  }
}

// Writes a large record and reads it back, to cover the byte reading at a size the hand-written
// cases do not reach.
TEST(DownloadedFileTest, LargeContentRoundTripsByteForByte) {
  std::vector<uint8_t> bytes(300000);
  // 7919 is odd, so the low 11 bits of the product run through all 2048 values, and the shift
  // leaves each byte value eight times per 2048 steps. Numbers of one, two and three digits are
  // therefore mixed: i = 1 gives 7919 >> 3 = 989, which is 221 as a byte, and i = 2 gives 187.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7919) >> 3);
  const DownloadedSkillFile file{"big.bin", bytes};
  // The payload comes from the project's own writer, so this checks that writer and reader agree;
  // the exact text is fixed by the table above.
  const std::string payload = R"({"files":[)" + to_json(file) + "]}";
  const auto args = CommandArgs::from_json(std::string(kInstall), payload);
  const auto files = read_arg<std::vector<DownloadedSkillFile>>(args, "files");
  // Must stop the test on failure, since the next lines look into the value.
  ASSERT_TRUE(files.has_value()) << files.error().text;
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ((*files)[0].content, bytes);
}

}  // namespace
}  // namespace velmor::records
