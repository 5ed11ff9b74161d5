// The desktop-service commands through the headless host: notifications captured by a stand-in
// notification server on a private bus, folders opened through a test handler for
// inode/directory, and exported files (through the headless host, which has no save dialog, and
// in process with the save dialog's answers).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <thread>

#include "commands/app.h"
#include "commands/dispatch.h"
#include "support/child_process.h"
#include "support/headless_process.h"
#include "support/private_bus.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::ChildProcess;
using testing::HeadlessProcess;
using testing::PrivateBus;
using testing::TempHome;

// The helper programs are expected in the same folder as the headless host's binary.
stdfs::path tool(const char* name) { return stdfs::path(VELMOR_HEADLESS_BIN).parent_path() / name; }

// Turns pairs of hex digits back into bytes, so "4f6b" gives "Ok". A lone dash stands for an empty
// text, because an empty field would vanish between the spaces of the line.
std::string unhex(const std::string& text) {
  if (text == "-") return "";
  std::string out;
  // The bound i + 1 keeps substr on whole pairs; a single digit left at the end is ignored.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return out;
}

struct Shown {
  std::string app, summary, body;
};

std::optional<Shown> next_notification(ChildProcess& server) {
  auto line = server.read_line();
  if (!line) return std::nullopt;
  std::istringstream fields(*line);
  std::string app, summary, body;
  fields >> app >> summary >> body;
  return Shown{unhex(app), unhex(summary), unhex(body)};
}

// Binary mode keeps every byte as written. A file that cannot be opened gives an empty text, not
// an error.
std::string read_file(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class NotifyCommandTest : public ::testing::Test {
 protected:
  std::unique_ptr<ChildProcess> start_server(bool refuse) {
    std::vector<std::string> argv = {tool("fake_notifications").string()};
    if (refuse) argv.push_back("--refuse");
    auto server = std::make_unique<ChildProcess>(
        argv, std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    // Waiting for this line ensures that the server is up before the host sends anything. It also
    // takes the line out of the stream, so the next one read is a notification.
    EXPECT_EQ(server->read_line(), "ready");
    return server;
  }
  std::map<std::string, std::string> environment() const {
    auto env = home.environment();
    // Host and server get the same private address, so the test's notifications do not go to the
    // session of the user running it.
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    return env;
  }

  TempHome home;
  // Uses the temp folder, so it is declared after home and is destroyed before it.
  PrivateBus bus{home.root()};
};

TEST_F(NotifyCommandTest, ShowsTheCleanedTexts) {
  auto server = start_server(false);
  HeadlessProcess host(environment());
  // The cases cover trimming and a dropped tab, a sensitive word that replaces only the text it
  // stands in, and the cut to 180 characters. The word "cookie" begins after 300 characters and
  // still counts, so the search comes before the cut.
  const struct {
    const char* title;
    std::string message;
    const char* summary;
    std::string body;
  } cases[] = {
      {"  新版本可用\n", "Velmor 1.2.0 已发布，\t请更新。 ", "新版本可用",
       "Velmor 1.2.0 已发布，请更新。"},
      {"Refresh TOKEN rejected", "see log", "操作失败，详细信息已脱敏", "see log"},
      {"Sync failed", std::string(300, 'x') + "cookie", "Sync failed", "操作失败，详细信息已脱敏"},
      {"Long", std::string(200, 'y'), "Long", std::string(180, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const json answer =
        host.call("notify_critical_failure", {{"title", c.title}, {"message", c.message}});
    EXPECT_EQ(answer["ok"], nullptr) << answer;
    // Taking one notification per call keeps the answers and the server's lines in step; a missing
    // or an extra one would shift the later cases.
    const auto shown = next_notification(*server);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->app, "Velmor");
    EXPECT_EQ(shown->summary, c.summary);
    EXPECT_EQ(shown->body, c.body);
  }
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(NotifyCommandTest, EmptyTextsShowNothing) {
  auto server = start_server(false);
  HeadlessProcess host(environment());
  // White space alone counts as empty, including the wide ideographic space U+3000 and pure
  // control characters. Either text being empty is enough to refuse the call.
  const json cases[] = {
      {{"title", "   \u3000"}, {"message", "x"}},
      {{"title", "x"}, {"message", ""}},
      {{"title", "\n\t\r"}, {"message", "x"}},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.dump());
    EXPECT_EQ(host.call("notify_critical_failure", args)["err"], "通知内容无效");
  }
  EXPECT_EQ(host.call("notify_critical_failure", {{"title", "x"}})["err"],
            "invalid args `message` for command `notify_critical_failure`: command "
            "notify_critical_failure missing required key message");
  EXPECT_EQ(host.finish(), 0);
  // The host has ended by now, so nothing more can be sent. The short limit is needed because the
  // expected result is that no line comes.
  EXPECT_FALSE(server->read_line(std::chrono::milliseconds(200)).has_value());
}

TEST_F(NotifyCommandTest, TheServersRefusalIsTheCommandsError) {
  auto server = start_server(true);
  HeadlessProcess host(environment());
  const json answer = host.call("notify_critical_failure", {{"title", "t"}, {"message", "m"}});
  ASSERT_TRUE(answer.contains("err")) << answer;
  // Only the server's own wording is looked for, as the text around it is not part of what is
  // tested.
  EXPECT_NE(answer["err"].get<std::string>().find("notifications are switched off"),
            std::string::npos)
      << answer;
  EXPECT_EQ(host.finish(), 0);
}

class OpenLocalPathTest : public ::testing::Test {
 protected:
  // A handler for inode/directory that writes the folder it was given into `marker`.
  void install_handler() {
    const stdfs::path script = home.root() / "opener.sh";
    // The path goes to a side file that is then renamed, so the marker appears complete and a
    // waiting test cannot read half of it. printf adds no line break, which lets the content equal
    // the folder's path exactly.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker().string()
                          << ".tmp' && mv '" << marker().string() << ".tmp' '" << marker().string()
                          << "'\n";
    // A file made by ofstream has no execute permission, and the handler could not be started
    // without it.
    stdfs::permissions(script, stdfs::perms::owner_all);
    stdfs::create_directories(home.data_home() / "applications");
    // The %f is replaced by the path of the folder being opened, which the script receives as its
    // first argument.
    std::ofstream(home.data_home() / "applications" / "velmor-test-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" << script.string()
        << " %f\nMimeType=inode/directory;\n";
    // Names the entry above as the default for folders, so the choice does not depend on the order
    // in which handlers are found.
    std::ofstream(home.config_home() / "mimeapps.list")
        << "[Default Applications]\ninode/directory=velmor-test-opener.desktop\n";
  }
  stdfs::path marker() const { return home.root() / "opened.txt"; }
  std::map<std::string, std::string> environment() const {
    auto env = home.environment();
    env["XDG_DATA_DIRS"] = home.data_home().string();  // no system handlers
    // No bus can be reached at this address, so a desktop service cannot open the folder in place
    // of the test handler.
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent";
    return env;
  }
  // The handler is a process of its own and may finish after the command has answered. Up to 200
  // pauses of 50 ms give it about ten seconds, and the last check decides the result.
  bool wait_for_marker() const {
    for (int i = 0; i < 200 && !stdfs::exists(marker()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return stdfs::exists(marker());
  }

  TempHome home;
};

TEST_F(OpenLocalPathTest, StartsTheDesktopsHandlerOnAFolder) {
  install_handler();
  // The space in the name shows that the path reaches the handler as one argument.
  const stdfs::path folder = home.root() / "my skill";
  stdfs::create_directories(folder);
  HeadlessProcess host(environment());
  EXPECT_EQ(host.call("open_local_path", {{"path", folder.string()}})["ok"], nullptr);
  ASSERT_TRUE(wait_for_marker());
  EXPECT_EQ(read_file(marker()), folder.string());
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(OpenLocalPathTest, RefusesAnythingButAFolder) {
  // The handler is installed although nothing should be opened: without it a missing marker would
  // prove nothing.
  install_handler();
  const stdfs::path file = home.root() / "run.sh";
  std::ofstream(file) << "#!/bin/sh\n";
  HeadlessProcess host(environment());
  // An existing file, a missing path and a relative one get the same message, which repeats the
  // path as it was sent.
  for (const std::string& path :
       {file.string(), (home.root() / "missing").string(), std::string("relative/../nothing")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(host.call("open_local_path", {{"path", path}})["err"], "目录不存在：" + path);
  }
  EXPECT_EQ(host.call("open_local_path", json::object())["err"],
            "invalid args `path` for command `open_local_path`: command open_local_path missing "
            "required key path");
  EXPECT_EQ(host.finish(), 0);
  EXPECT_FALSE(stdfs::exists(marker()));
}

TEST_F(OpenLocalPathTest, NoHandlerIsAStartFailure) {
  // No handler is installed here, and the environment hides the system's. The folder itself
  // exists, so the call passes the folder check and fails only when the opening starts.
  HeadlessProcess host(environment());
  const json answer = host.call("open_local_path", {{"path", home.root().string()}});
  ASSERT_TRUE(answer.contains("err")) << answer;
  // Only the beginning is compared, because the reason that follows is left open.
  EXPECT_TRUE(answer["err"].get<std::string>().starts_with("无法打开目录：")) << answer;
  EXPECT_EQ(host.finish(), 0);
}

std::string not_chosen(const std::string& path) {
  return "refused to write " + path +
         ": only a file chosen in the save dialog can be written, once per choice";
}

// The headless host has no save dialog, so nothing was ever chosen: every path is refused after
// the arguments were read, and nothing is written.
TEST(SaveExportedFileTest, TheHeadlessHostRefusesEveryPath) {
  TempHome home;
  const stdfs::path profile = home.home() / ".bashrc";
  stdfs::create_directories(profile.parent_path());
  std::ofstream(profile) << "export PATH=/usr/bin\n";
  HeadlessProcess host(home.environment());
  const stdfs::path created = home.root() / "invite.png";
  // An existing file, a new file in an existing folder and a file in a missing folder are refused
  // alike, so the answer does not reveal which of them exists.
  for (const stdfs::path& path : {profile, created, home.root() / "no" / "x.png"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(host.call("save_exported_file", {{"path", path.string()}, {"bytes", {1, 2}}})["err"],
              not_chosen(path.string()));
  }
  // This path was never chosen either, yet the error is about the bytes: the arguments are read
  // before the choice is looked up.
  EXPECT_EQ(
      host.call("save_exported_file", {{"path", created.string()}, {"bytes", "iVBOR"}})["err"],
      "invalid args `bytes` for command `save_exported_file`: invalid type: string "
      "\"iVBOR\", expected a sequence");
  // A byte ends at 255, so 256 is the first value that must be rejected rather than wrapped to 0.
  EXPECT_EQ(
      host.call("save_exported_file", {{"path", created.string()}, {"bytes", {1, 256}}})["err"],
      "invalid args `bytes` for command `save_exported_file`: invalid value: integer `256`, "
      "expected u8");
  EXPECT_EQ(host.finish(), 0);
  EXPECT_EQ(read_file(profile), "export PATH=/usr/bin\n");
  EXPECT_FALSE(stdfs::exists(created));
  EXPECT_FALSE(stdfs::exists(home.root() / "no"));
}

class ChosenExportTest : public ::testing::Test {
 protected:
  // Runs the command in process with its own runtime and returns the answer handed to the
  // callback.
  Answer save(const stdfs::path& path, const json& bytes) {
    std::optional<Answer> answer;
    TaskRuntime runtime;
    AppHandle app(platform, runtime);
    const json args = {{"path", path.string()}, {"bytes", bytes}};
    EXPECT_TRUE(dispatch_command(app, command_table(),
                                 Invocation{"save_exported_file", args.dump()},
                                 [&](Answer a) { answer = std::move(a); }));
    // The callback writes into a local variable, so the work must be finished before that variable
    // is read and goes out of scope.
    runtime.join();
    // A command that never answers becomes a failed answer with a text of its own, so the test
    // reports it instead of reading an empty optional.
    return answer.value_or(Answer{false, "no answer"});
  }

  TempHome home;
  platform::SaveChoices chosen;  // the save dialog's answers, as the desktop host records them
  // Keeps a pointer to chosen, which is therefore declared before it and outlives it.
  platform::Platform platform{.save_choices = &chosen};
};

TEST_F(ChosenExportTest, WritesEachChosenFileOncePerChoice) {
  const stdfs::path file = home.root() / "invite.png";
  const stdfs::path twice = home.root() / "twice.png";
  // The second file is added twice on purpose: choices are counted, so it may be written twice and
  // the third attempt is refused.
  for (const stdfs::path& path : {file, twice, twice}) chosen.add(path.string());

  const Answer first = save(file, {137, 80, 0, 255});
  EXPECT_TRUE(first.ok) << first.body;
  EXPECT_EQ(first.body, "null");
  // The length is given because the third byte is zero and would otherwise end the text. The four
  // bytes are 137, 80 (the letter P), 0 and 255.
  EXPECT_EQ(read_file(file), std::string("\x89P\0\xFF", 4));
  // The one choice is used up, so even an empty export is refused, and the file keeps its first
  // content.
  EXPECT_EQ(save(file, json::array()).body, not_chosen(file.string()));
  EXPECT_EQ(read_file(file), std::string("\x89P\0\xFF", 4));

  EXPECT_TRUE(save(twice, {1}).ok);
  // An empty list is a valid export: it uses the second choice and leaves the file with no bytes
  // instead of the one written before.
  EXPECT_TRUE(save(twice, json::array()).ok);
  EXPECT_EQ(stdfs::file_size(twice), 0u);
  EXPECT_EQ(save(twice, {1}).body, not_chosen(twice.string()));
}

TEST_F(ChosenExportTest, RefusesOtherPathsAndSpellings) {
  const stdfs::path file = home.root() / "invite.png";
  chosen.add(file.string());
  // The last two lead to the chosen file by a detour, and joining paths does not shorten them.
  // They are refused because a choice holds for the exact text of the path only.
  const stdfs::path others[] = {home.root() / "other.png", home.root() / "." / "invite.png",
                                home.root() / "x" / ".." / "invite.png"};
  for (const stdfs::path& other : others) {
    SCOPED_TRACE(other);
    EXPECT_EQ(save(other, {1}).body, not_chosen(other.string()));
  }
  EXPECT_FALSE(stdfs::exists(file));
  EXPECT_FALSE(stdfs::exists(others[0]));
  // The refused attempts did not use up the choice, so the chosen spelling can still be written.
  EXPECT_TRUE(save(file, {1}).ok);
}

TEST_F(ChosenExportTest, AChosenFileInAMissingFolderFailsAndCreatesNothing) {
  const stdfs::path file = home.root() / "no" / "x.png";
  // Choosing the path gets the call past the save dialog's check, so the failure below comes from
  // the write itself. The missing folder is not created to make it succeed.
  chosen.add(file.string());
  const Answer answer = save(file, {1});
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with("写入文件失败：")) << answer.body;
  EXPECT_FALSE(stdfs::exists(home.root() / "no"));
}

}  // namespace
}  // namespace velmor
