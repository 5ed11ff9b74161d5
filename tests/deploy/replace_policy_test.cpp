// Which occupant each caller may replace: the whole table of kinds and policies with the
// refusal texts.
#include "deploy/replace_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace velmor::deploy {
namespace {

// Two pure mappings are checked without touching a disk: occupant kind and policy to a refusal or
// none, and a record's mode to its policy. These texts are compared whole, so a change of wording
// fails the table.
constexpr std::string_view kForeign = "目标是外部链接，部署记录未授权替换";
constexpr std::string_view kDir = "目标是真实目录，无法证明属于本应用，拒绝覆盖";
constexpr std::string_view kFile = "目标是真实文件，本应用从不部署裸文件，拒绝操作";

TEST(ReplacePolicyTest, RefusesExactlyWhatThePolicyDoesNotCover) {
  // An empty optional means the replacement is allowed.
  constexpr std::optional<std::string_view> ok;
  const ReplacePolicy policies[] = {ReplacePolicy::ExistingCopy, ReplacePolicy::ExistingLink,
                                    ReplacePolicy::NoRecord, ReplacePolicy::Adoption,
                                    ReplacePolicy::ConfirmedOverwrite};
  struct Row {
    PathKind kind;
    // Columns pair with `policies` by index. For RealDir, index 0 (ExistingCopy) is allowed and
    // index 1 (ExistingLink) gives kDir, so reordering either list alone breaks the table.
    std::optional<std::string_view> want[5];  // in the order of `policies`
  } rows[] = {
      {PathKind::Absent, {ok, ok, ok, ok, ok}},
      {PathKind::LinkToSource, {ok, ok, ok, ok, ok}},
      {PathKind::ForeignLink, {kForeign, ok, kForeign, ok, ok}},
      {PathKind::RealDir, {ok, kDir, kDir, ok, ok}},
      {PathKind::RealFile, {kFile, kFile, kFile, kFile, ok}},
  };
  for (const auto& row : rows) {
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(path_kind_name(row.kind)) + " / policy " + std::to_string(i));
      EXPECT_EQ(deployment_conflict_message(row.kind, policies[i]), row.want[i]);
    }
  }
}

// Together with the table, a copy record may replace a real folder but not a foreign link, and a
// link record the reverse.
TEST(ReplacePolicyTest, RecordModeChoosesThePolicy) {
  EXPECT_EQ(policy_for_record(records::DeploymentMode::Copy), ReplacePolicy::ExistingCopy);
  EXPECT_EQ(policy_for_record(records::DeploymentMode::Symlink), ReplacePolicy::ExistingLink);
}

}  // namespace
}  // namespace velmor::deploy
