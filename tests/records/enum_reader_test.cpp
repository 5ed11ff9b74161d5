// Enumerations: their texts, how they are read from arguments in both forms, the stored-text
// parsers and the debug texts.
#include <gtest/gtest.h>

#include "records/arg_test_support.h"
#include "records/enums.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::OutcomeCase;
using testing::required_outcome;

// The texts are the stored and transmitted form of the values, so renaming an enumerator must not
// change them.
TEST(EnumsTest, WritesEveryValueAsItsText) {
  // Takes values of one or several enumeration types and writes each to JSON, quotes included. The
  // list is built in argument order, so one vector comparison checks both the texts and which
  // value each belongs to.
  const auto texts = [](auto... values) { return std::vector<std::string>{to_json(values)...}; };
  using DH = DeploymentHealth;
  EXPECT_EQ(texts(DeploymentScope::AgentGlobal, DeploymentScope::Project),
            (std::vector<std::string>{R"("agent_global")", R"("project")"}));
  EXPECT_EQ(texts(DeploymentMode::Copy, DeploymentMode::Symlink),
            (std::vector<std::string>{R"("copy")", R"("symlink")"}));
  EXPECT_EQ(
      texts(DH::Ok, DH::Behind, DH::LocallyModified, DH::Diverged, DH::LinkBroken, DH::LinkReplaced,
            DH::TargetMissing),
      (std::vector<std::string>{R"("ok")", R"("behind")", R"("locally_modified")", R"("diverged")",
                                R"("link_broken")", R"("link_replaced")", R"("target_missing")"}));
  EXPECT_EQ(texts(IconSource::Author, IconSource::AutoSystem, IconSource::Custom),
            (std::vector<std::string>{R"("author")", R"("auto_system")", R"("custom")"}));
  EXPECT_EQ(
      texts(CloudWorkspaceType::Personal, CloudWorkspaceType::Team, CloudWorkspaceType::Creator),
      (std::vector<std::string>{R"("personal")", R"("team")", R"("creator")"}));
  EXPECT_EQ(texts(LinkReplacedAction::KeepTarget, LinkReplacedAction::UseLibrary,
                  LinkReplacedAction::KeepBoth),
            (std::vector<std::string>{R"("keep_target")", R"("use_library")", R"("keep_both")"}));
  EXPECT_EQ(texts(ClaimAction::Associate, ClaimAction::Defer),
            (std::vector<std::string>{R"("associate")", R"("defer")"}));
  EXPECT_EQ(texts(ActionState::Idle, ActionState::CanUpload, ActionState::CanUpdate,
                  ActionState::Conflict),
            (std::vector<std::string>{R"("idle")", R"("can_upload")", R"("can_update")",
                                      R"("conflict")"}));
  EXPECT_EQ(texts(ListingSyncState::NotUploaded, ListingSyncState::Synced, ListingSyncState::Stale),
            (std::vector<std::string>{R"("not_uploaded")", R"("synced")", R"("stale")"}));
  EXPECT_EQ(
      texts(LibrarySkillSource::Local, LibrarySkillSource::Personal, LibrarySkillSource::Team),
      (std::vector<std::string>{R"("local")", R"("personal")", R"("team")"}));
  EXPECT_EQ(texts(ScannedSkillSource::ToolInstalled, ScannedSkillSource::Project),
            (std::vector<std::string>{R"("tool_installed")", R"("project")"}));
  // With a single value there is nothing to tell apart, but the text still has to match the one
  // used for the same word in the other enumerations.
  EXPECT_EQ(texts(ScanSourceKind::Project), (std::vector<std::string>{R"("project")"}));
}

// A value may come as plain text or as an object whose single key is the text and whose value is
// null.
TEST(EnumsTest, ReadsModeArgumentInBothForms) {
  constexpr std::string_view kSwitch = "switch_deployment_mode";
  const auto cause = [&](std::string_view text) { return invalid_args(kSwitch, "mode", text); };
  // The order of checks shows in the cases where two things are wrong. `{"Copy":true}` is refused
  // for its unknown key before the value is looked at, while `{"symlink":true}` gets past the key
  // and fails on the value. Keys are counted after repeats are merged, so `copy` given twice is
  // one key and is accepted, whereas no key and two different keys share one message.
  const OutcomeCase cases[] = {
      {"text", R"({"mode":"copy"})", R"(ok "copy")"},
      {"single key object", R"({"mode":{"symlink":null}})", R"(ok "symlink")"},
      {"letter case counts", R"({"mode":"Copy"})",
       cause("unknown variant `Copy`, expected `copy` or `symlink`")},
      {"not trimmed", R"({"mode":" copy"})",
       cause("unknown variant ` copy`, expected `copy` or `symlink`")},
      {"object with value", R"({"mode":{"symlink":true}})",
       cause("invalid type: boolean `true`, expected unit")},
      {"object with unknown key", R"({"mode":{"Copy":true}})",
       cause("unknown variant `Copy`, expected `copy` or `symlink`")},
      {"empty object", R"({"mode":{}})",
       cause("invalid value: map, expected map with a single key")},
      {"two keys", R"({"mode":{"copy":null,"symlink":null}})",
       cause("invalid value: map, expected map with a single key")},
      {"repeated single key", R"({"mode":{"copy":null,"copy":null}})", R"(ok "copy")"},
      {"null", R"({"mode":null})", cause("invalid type: null, expected string or map")},
      {"boolean", R"({"mode":false})",
       cause("invalid type: boolean `false`, expected string or map")},
      {"number", R"({"mode":1})", cause("invalid type: integer `1`, expected string or map")},
      {"array", R"({"mode":["copy"]})", cause("invalid type: sequence, expected string or map")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto args = CommandArgs::from_json(std::string(kSwitch), c.payload);
    // This goes through the named reader for the mode and not the generic one, so the table also
    // covers the wrapper.
    const auto mode = deployment_mode_from_arg(args, "mode");
    EXPECT_EQ(mode ? "ok " + to_json(*mode) : mode.error().text, c.want);
  }
  // An absent key has a message of its own; it is not treated like the explicit null above, which
  // is refused as a wrong type.
  EXPECT_EQ(deployment_mode_from_arg(CommandArgs::from_json(std::string(kSwitch), "{}"), "mode")
                .error()
                .text,
            testing::missing_key(kSwitch, "mode"));
}

// The wording of an unknown value depends on how many texts are possible: one stands alone, two
// are joined by "or", three are listed after "one of". The mode cases above cover the count of
// two.
TEST(EnumsTest, ListsExpectedTextsByCount) {
  // Folds value and refusal into one text, as the table for the mode does.
  const auto workspace = [](std::string payload) {
    const auto args = CommandArgs::from_json("complete_library_skill_claim", std::move(payload));
    const auto value = cloud_workspace_type_from_arg(args, "workspaceType");
    return value ? "ok " + to_json(*value) : value.error().text;
  };
  EXPECT_EQ(workspace(R"({"workspaceType":"creator"})"), R"(ok "creator")");
  EXPECT_EQ(workspace(R"({"workspaceType":"Team"})"),
            invalid_args("complete_library_skill_claim", "workspaceType",
                         "unknown variant `Team`, expected one of `personal`, `team`, `creator`"));
  // `Project` differs from the accepted text only in its capital, so this also shows that letter
  // case counts for an enumeration with a single value.
  EXPECT_EQ(required_outcome<ScanSourceKind>("cmd", R"({"v":"Project"})", "v"),
            invalid_args("cmd", "v", "unknown variant `Project`, expected `project`"));
  // The payload is a temporary that is gone after this statement, which is fine because the reader
  // hands back a plain enumeration value.
  const auto action = link_replaced_action_from_arg(
      CommandArgs::from_json("resolve_library_link_replaced", R"({"action":"keep_both"})"),
      "action");
  ASSERT_TRUE(action.has_value());
  EXPECT_EQ(*action, LinkReplacedAction::KeepBoth);
}

// These parsers take bare text, not JSON, and match it exactly: no trimming and no change of case.
// The refusal ends with the input as it was given, so `ok ` keeps its trailing blank and an empty
// text leaves nothing after the colon.
TEST(EnumsTest, StoredTextParsersNameTheStoredText) {
  struct Case {
    std::string name;
    std::string got;
    std::string want;
  };
  // Generic because each parser returns a result of a different enumeration type; folding them to
  // text lets one table hold them together.
  const auto text = [](const auto& result) {
    return result ? "ok " + to_json(*result) : result.error().text;
  };
  // The calls run while the table is being built, so the loop below only compares texts and names
  // the case that differs.
  const Case cases[] = {
      {"scope", text(parse_deployment_scope("project")), R"(ok "project")"},
      {"scope case", text(parse_deployment_scope("Agent_Global")), "未知部署范围: Agent_Global"},
      {"mode", text(parse_deployment_mode("symlink")), R"(ok "symlink")"},
      {"mode unknown", text(parse_deployment_mode("junction")), "未知部署模式: junction"},
      {"health", text(parse_health_status("target_missing")), R"(ok "target_missing")"},
      {"health blank", text(parse_health_status("ok ")), "未知部署状态: ok "},
      {"icon", text(parse_icon_source("auto_system")), R"(ok "auto_system")"},
      {"icon empty", text(parse_icon_source("")), "未知图标来源: "},
      {"workspace", text(parse_workspace_type("creator")), R"(ok "creator")"},
      {"workspace case", text(parse_workspace_type("Team")), "未知工作区类型: Team"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// The debug texts are the enumerator names with a capital, unlike the JSON text `copy`. They must
// not be mixed up, since the readers above refuse `Copy`.
TEST(EnumsTest, DebugTextsOfModes) {
  EXPECT_EQ(deployment_mode_debug_text(DeploymentMode::Copy), "Copy");
  EXPECT_EQ(deployment_mode_debug_text(DeploymentMode::Symlink), "Symlink");
}

}  // namespace
}  // namespace velmor::records
