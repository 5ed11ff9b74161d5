// The routing core: exact names, main thread versus tasks, one answer per call.
#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "commands/app_handle.h"

namespace velmor {
namespace {

// Written by record_thread without a lock of its own. The tests read it only once the answer is
// in: either the command ran inside dispatch_command, or Answers::wait_for has taken the mutex
// that the reply held after the write.
std::thread::id g_ran_on;

Result<std::string> record_thread(AppHandle&, const records::CommandArgs&) {
  g_ran_on = std::this_thread::get_id();
  return std::string("\"ran\"");
}

// Returns the raw JSON text of the value, not a decoded string: {"name":"x"} answers "x" with its
// quotes still on, and {"name":7} answers 7. The tests compare bodies on that basis.
Result<std::string> needs_name(AppHandle&, const records::CommandArgs& args) {
  auto raw = args.raw("name");
  if (!raw) return fail(args.missing("name"));
  return std::string(*raw);
}

// The exception must not escape the task. The tests expect its what() text as the body of a failed
// answer.
Result<std::string> throws(AppHandle&, const records::CommandArgs&) {
  throw std::runtime_error("boom inside");
}

Result<std::string> fails(AppHandle&, const records::CommandArgs&) {
  return fail(std::string("失败了"));
}

// Three pieces of an array; "fail_after" makes the stream fail after the first one.
Result<ResultStream> streams(AppHandle&, const records::CommandArgs& args) {
  // Only the presence of the key counts, not its value. It is read here and captured as a plain
  // bool because the stream runs later, when the arguments may be gone.
  const bool fail_after = args.raw("fail_after").has_value();
  // Refusing before a stream exists gives an ordinary failed answer, which is how the "refused"
  // case differs from a stream that breaks off.
  if (args.raw("refuse")) return fail(std::string("refused before any piece"));
  return ResultStream([fail_after](const ResultSink& sink) -> Result<void> {
    sink("[1");
    if (fail_after) {
      // The pieces sent so far join to "[1]", which is well-formed JSON, so only the returned
      // failure can tell the collector that the answer is not whole.
      sink("]");
      return fail(std::string("broke off"));
    }
    sink(",2");
    sink(",3]");
    return {};
  });
}

// record_thread and needs_name each appear under both Runs values, so the same handler is seen on
// the main thread and in a task.
constexpr CommandRow kRows[] = {
    {"streamed_task", Runs::Task, streams},      {"main_window_ready", Runs::Main, record_thread},
    {"task_command", Runs::Task, record_thread}, {"echo_name", Runs::Main, needs_name},
    {"task_echo_name", Runs::Task, needs_name},  {"throwing_task", Runs::Task, throws},
    {"failing_main", Runs::Main, fails},
};

// Collects answers from any thread.
struct Answers {
  // Guards `got`, which replies may fill from several task threads at once.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Answer> got;
  // The returned callback holds a pointer to this object, so an Answers must outlive each call it
  // was handed to. Tests therefore wait for their answers before the object leaves scope.
  Reply reply() {
    return [this](Answer a) {
      std::lock_guard lock(mutex);
      got.push_back(std::move(a));
      // Notified with the mutex still held: the waiter cannot leave wait_for, and so cannot end
      // the life of this object, before notify_all has returned.
      changed.notify_all();
    };
  }
  void wait_for(size_t n) {
    std::unique_lock lock(mutex);
    // The predicate covers an answer that came before the wait began as well as spurious wake-ups.
    // Because it accepts more than n answers, tests for "exactly once" join the runtime and then
    // check the size themselves.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return got.size() >= n; }));
  }
};

// Each test gets a fresh runtime, so joining it in one test does not affect the next. The app
// handle is built from the runtime, so `runtime` has to stay declared before `app`: members are
// constructed in declaration order and destroyed in reverse.
class DispatchTest : public ::testing::Test {
 protected:
  TaskRuntime runtime;
  AppHandle app{platform::Platform{}, runtime};
  CommandTable table{kRows};
};

// The near misses differ from a known name by case, a trailing space, a missing or extra ending,
// or a prefix. Each must be turned down with a false return and no reply at all, which leaves the
// caller to answer.
TEST_F(DispatchTest, MatchesOnlyExactNames) {
  struct Case {
    const char* name;
    bool known;
  } cases[] = {
      {"main_window_ready", true},         {"Main_window_ready", false},
      {"main_window_ready ", false},       {"main_window", false},
      {"main_window_ready_", false},       {"", false},
      {"plugin:main_window_ready", false}, {"task_command", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answers answers;
    const bool handled = dispatch_command(app, table, Invocation{c.name, "{}"}, answers.reply());
    EXPECT_EQ(handled, c.known);
    if (!c.known) {
      EXPECT_TRUE(answers.got.empty());
    } else {
      // Needed for task_command, whose answer may come after dispatch_command returns, while
      // `answers` is destroyed at the end of this round.
      answers.wait_for(1);
    }
  }
}

TEST_F(DispatchTest, UnknownNameText) {
  EXPECT_EQ(command_not_found_text("main_window"), "Command main_window not found");
}

TEST_F(DispatchTest, MainThreadCommandAnswersBeforeReturning) {
  Answers answers;
  ASSERT_TRUE(dispatch_command(app, table, Invocation{"main_window_ready", "{}"}, answers.reply()));
  // There is deliberately no wait_for here: finding the answer already present shows that the
  // reply was called before dispatch_command returned.
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(g_ran_on, std::this_thread::get_id());
  EXPECT_EQ(answers.got[0].body, "\"ran\"");
}

TEST_F(DispatchTest, TaskCommandRunsOffTheCallingThread) {
  Answers answers;
  ASSERT_TRUE(dispatch_command(app, table, Invocation{"task_command", "{}"}, answers.reply()));
  // The wait has to come before g_ran_on is read, since the task may not have run yet.
  answers.wait_for(1);
  EXPECT_NE(g_ran_on, std::this_thread::get_id());
  EXPECT_TRUE(answers.got[0].ok);
}

// A reader failure still counts as a handled command: dispatch returns true and the reader's text
// arrives as a failed answer. An empty payload reads like {}, so the key is "missing", while a
// JSON array such as [1,2] gets the same wording as a real bytes payload.
TEST_F(DispatchTest, ArgumentFailuresUseTheReaderText) {
  struct Case {
    const char* command;
    Invocation invocation;
    bool ok;
    std::string body;
  } cases[] = {
      {"present", {"echo_name", R"({"name":"x","extra":1})"}, true, R"("x")"},
      {"duplicate last wins", {"echo_name", R"({"name":"a","name":"b"})"}, true, R"("b")"},
      {"missing",
       {"echo_name", "{}"},
       false,
       "invalid args `name` for command `echo_name`: command echo_name missing required key name"},
      {"no payload",
       {"echo_name", ""},
       false,
       "invalid args `name` for command `echo_name`: command echo_name missing required key name"},
      {"not an object",
       {"echo_name", "[1,2]"},
       false,
       "invalid args `name` for command `echo_name`: command echo_name expected a value for key "
       "name but the IPC call used a bytes payload"},
      {"bytes payload",
       {"task_echo_name", "", true},
       false,
       "invalid args `name` for command `task_echo_name`: command task_echo_name expected a value "
       "for key name but the IPC call used a bytes payload"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.command);
    Answers answers;
    ASSERT_TRUE(dispatch_command(app, table, c.invocation, answers.reply()));
    // The cases mix main-thread and task commands; for the main-thread ones the answer is already
    // there and this returns at once.
    answers.wait_for(1);
    EXPECT_EQ(answers.got[0].ok, c.ok);
    EXPECT_EQ(answers.got[0].body, c.body);
  }
}

TEST_F(DispatchTest, FailuresAndExceptionsAnswerOnce) {
  Answers answers;
  ASSERT_TRUE(dispatch_command(app, table, Invocation{"throwing_task", "{}"}, answers.reply()));
  ASSERT_TRUE(dispatch_command(app, table, Invocation{"failing_main", "{}"}, answers.reply()));
  answers.wait_for(2);
  // Joining after the wait gives a surplus answer the chance to arrive, so the size check below
  // can catch a call that answered twice.
  runtime.join();
  ASSERT_EQ(answers.got.size(), 2u);
  std::vector<std::string> bodies{answers.got[0].body, answers.got[1].body};
  // The task and the main-thread command may answer in either order. Sorting fixes it: "b" is byte
  // 0x62 and sorts before the first UTF-8 byte of the Chinese text, 0xE5.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"boom inside", "失败了"}));
  EXPECT_FALSE(answers.got[0].ok);
  EXPECT_FALSE(answers.got[1].ok);
}

TEST_F(DispatchTest, ConcurrentTaskCallsEachAnswerOnce) {
  Answers answers;
  constexpr int kCalls = 50;
  for (int i = 0; i < kCalls; ++i) {
    // Each call carries its own number as the name, so call 7 sends {"name":7} and must answer 7.
    ASSERT_TRUE(dispatch_command(
        app, table, Invocation{"task_echo_name", "{\"name\":" + std::to_string(i) + "}"},
        answers.reply()));
  }
  answers.wait_for(kCalls);
  runtime.join();
  std::vector<int> seen;
  for (const auto& a : answers.got) seen.push_back(std::stoi(a.body));
  std::sort(seen.begin(), seen.end());
  ASSERT_EQ(seen.size(), static_cast<size_t>(kCalls));
  // With 50 sorted values, seen[i] == i rules out both losses and repeats: if 3 came twice and 4
  // never, index 4 would hold 3.
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(DispatchTest, StreamedResultsRunWhenTheAnswerIsSent) {
  struct Case {
    const char* label;
    const char* args;
    bool streamed;     // the answer carries the stream (no check refused the call)
    bool ok;           // once collected
    std::string body;  // once collected
  } cases[] = {
      {"whole", "{}", true, true, "[1,2,3]"},
      {"refused", R"({"refuse":1})", false, false, "refused before any piece"},
      {"broken off", R"({"fail_after":1})", true, false, "broke off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Answers answers;
    ASSERT_TRUE(dispatch_command(app, table, Invocation{"streamed_task", c.args}, answers.reply()));
    answers.wait_for(1);
    EXPECT_EQ(static_cast<bool>(answers.got[0].stream), c.streamed);
    // Passed without a move because the same answer is collected again below. The stream thus runs
    // twice, and it can, as its lambda holds nothing but a bool. In the "whole" case the pieces
    // add up to 2, 4 and then 7 bytes, so the third one passes the limit of 4.
    const Answer limited = answer_text(answers.got[0], 4);
    const Answer collected = answer_text(std::move(answers.got[0]));
    EXPECT_FALSE(collected.stream);
    EXPECT_EQ(collected.ok, c.ok);
    EXPECT_EQ(collected.body, c.body);
    // A text that would outgrow the limit is given up as soon as it does.
    EXPECT_FALSE(limited.ok);
    if (c.ok) {
      EXPECT_EQ(limited.body, "the answer is longer than 4 bytes");
    }
  }
}

// The 54 commands the web interface may call and where each one runs.
struct KnownCommand {
  std::string_view name;
  Runs runs;
};
// The check below goes one way: a row of the command table must be listed here with the same Runs
// value, while a name listed here does not need a row.
constexpr KnownCommand kKnownCommands[] = {
    {"main_window_ready", Runs::Main},
    {"open_local_path", Runs::Main},
    {"save_exported_file", Runs::Main},
    {"clear_app_update_cache", Runs::Main},
    {"notify_critical_failure", Runs::Task},
    {"restart_app", Runs::Task},
    {"fetch_app_release", Runs::Task},
    {"check_signed_app_update", Runs::Task},
    {"download_signed_app_update", Runs::Task},
    {"install_signed_app_update", Runs::Task},
    {"read_skill_file", Runs::Task},
    {"inspect_skill_manifest", Runs::Task},
    {"prepare_skill_upload", Runs::Task},
    {"scan_agents", Runs::Task},
    {"canonicalize_scan_source_path", Runs::Task},
    {"get_skill_scan_state", Runs::Task},
    {"save_skill_scan_state", Runs::Task},
    {"uninstall_skills", Runs::Task},
    {"configure_scan_watcher", Runs::Task},
    {"list_library_skills", Runs::Task},
    {"ingest_skill_into_library", Runs::Task},
    {"set_library_skill_display_metadata", Runs::Task},
    {"fork_library_skill_to_space", Runs::Task},
    {"relocate_library_skill_to_space", Runs::Task},
    {"migrate_library_entities_to_spaces", Runs::Task},
    {"apply_cloud_skill_icon_to_library", Runs::Task},
    {"set_library_skill_icon_record", Runs::Task},
    {"copy_skill_to_agents", Runs::Task},
    {"get_skill_icon_template_bytes", Runs::Task},
    {"read_staged_skill_icon", Runs::Main},
    {"save_staged_skill_icon", Runs::Main},
    {"list_skill_icon_templates", Runs::Main},
    {"add_library_skill_deployment", Runs::Task},
    {"remove_deployment", Runs::Task},
    {"remove_from_library", Runs::Task},
    {"switch_deployment_mode", Runs::Task},
    {"repair_library_skill_deployment", Runs::Task},
    {"resolve_library_link_replaced", Runs::Task},
    {"push_project_deployment", Runs::Task},
    {"pull_project_deployment", Runs::Task},
    {"resolve_project_divergence", Runs::Task},
    {"install_cloud_skill_to_library", Runs::Task},
    {"update_managed_cloud_skill", Runs::Task},
    {"observe_library_cloud_versions", Runs::Task},
    {"complete_library_skill_claim", Runs::Task},
    {"mark_library_skill_listing_synced", Runs::Task},
    {"clear_library_skill_attribution", Runs::Task},
    {"snapshot_library_skill_to_workspace", Runs::Task},
    {"reconcile_library_cloud_claims", Runs::Task},
    {"confirm_library_cloud_claims", Runs::Task},
    {"refresh_library_identity_index", Runs::Task},
    {"store_refresh_token", Runs::Task},
    {"load_refresh_token", Runs::Task},
    {"delete_refresh_token", Runs::Task},
};

TEST(CommandTableTest, EveryProgramCommandIsKnownAndRunsWhereItShould) {
  // Adding or dropping a name above stops the build until this count is changed too.
  static_assert(std::size(kKnownCommands) == 54);
  const auto rows = command_table().rows();
  ASSERT_FALSE(rows.empty());
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_NE(rows[i - 1].name, rows[i].name);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    auto known = std::find_if(std::begin(kKnownCommands), std::end(kKnownCommands),
                              [&](const KnownCommand& k) { return k.name == row.name; });
    ASSERT_NE(known, std::end(kKnownCommands));
    EXPECT_EQ(row.runs, known->runs);
    // Compares addresses, not names. Two rows with one name fail here even when they are not
    // neighbours, because find gives one address for both.
    EXPECT_EQ(command_table().find(row.name), &row);
  }
}

}  // namespace
}  // namespace velmor
