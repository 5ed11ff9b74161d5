// The update commands through the dispatcher (in process, with a local HTTPS server) and through
// the headless host.
#include "commands/app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "commands/dispatch.h"
#include "platform/posix/curl_transport.h"
#include "platform/posix/executable_updater.h"
#include "support/fixed_paths.h"
#include "support/headless_process.h"
#include "support/https_test_server.h"
#include "support/minisign_signer.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::TempHome;

// The fixture joins a local HTTPS server, a signer and an updater that trusts both, with a control
// that counts exits and restarts where a real one would end the test process. publish() puts a
// signed package on the server, and dispatch() runs one command to its end and returns its
// answers, so a command that restarts shows up as an empty list. Install works from the package an
// earlier download stored, which is why the tests call the two in that order or leave the download
// out. The last test drives a separate host process instead.
struct RecordingControl final : platform::AppControl {
  void request_exit(int) override { ++exits; }
  void request_restart() override { ++restarts; }
  // Atomic, so that a command's task may count on another thread than the one the test reads from.
  std::atomic<int> exits{0};
  std::atomic<int> restarts{0};
};

// A file that cannot be opened reads as empty text, so a missing program shows as a failed
// comparison and not as an exception.
std::string read_text(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AppUpdateCommandsTest : public ::testing::Test {
 protected:
  AppUpdateCommandsTest() {
    stdfs::create_directories(program.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before a test
    // reads or replaces the file.
    std::ofstream(program) << "old program";
    services.paths = &paths;
    services.control = &control;
    services.http = &http;
    services.updater = &updater;
  }

  // The signature covers the package bytes, so manifest and package have to be published together.
  // A second call replaces what both addresses serve.
  void publish(const std::string& version, const std::string& package) {
    const std::vector<std::uint8_t> bytes(package.begin(), package.end());
    const json manifest = {{"version", version},
                           {"url", server.url("/pkg.bin")},
                           {"signature", signer.sign_base64(bytes)}};
    server.set("/latest.json", testing::TestResponse{200, manifest.dump()});
    server.set("/pkg.bin", testing::TestResponse{200, package});
  }

  // Dispatches one call and collects its answers once its task has ended.
  std::vector<Answer> dispatch(const std::string& command, const json& args) {
    // The answers and their mutex are declared before the runtime, so they outlive the tasks that
    // write to them through the callback.
    std::vector<Answer> answers;
    std::mutex mutex;
    TaskRuntime runtime;
    AppHandle app(services, runtime);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(
        dispatch_command(app, command_table(), Invocation{command, args.dump()}, [&](Answer a) {
          std::lock_guard lock(mutex);
          answers.push_back(std::move(a));
        }));
    // After the join no task can still add an answer, so the list is returned without taking the
    // lock.
    runtime.join();
    return answers;
  }

  // The order of these members matters, as they are built from top to bottom: program and paths
  // need home, http needs the server's CA file, and updater needs the signer's key and program.
  TempHome home;
  testing::HttpsTestServer server;
  testing::MinisignSigner signer;
  stdfs::path program = home.root() / "bin" / "velmor";
  testing::FixedPaths paths{home.data_home(), home.cache_home()};
  RecordingControl control;
  platform::CurlTransport http{server.ca_file()};
  platform::ExecutableUpdater updater{
      platform::UpdateTrust{{"127.0.0.1"}, signer.public_key_base64()}, program};
  platform::Platform services;
};

TEST_F(AppUpdateCommandsTest, DownloadAnswersTheRecordAndInstallNeverAnswers) {
  publish("2.0.0", "new program");
  const json args = {{"endpoint", server.url("/latest.json")}, {"expectedVersion", "2.0.0"}};
  auto downloaded = dispatch("download_signed_app_update", args);
  ASSERT_EQ(downloaded.size(), 1u);
  ASSERT_TRUE(downloaded[0].ok) << downloaded[0].body;
  const stdfs::path stored = home.cache_home() / "app-updates" / "2.0.0" / "package.bin";
  // The size is that of the published package: "new program" has 3 + 1 + 7 = 11 bytes.
  EXPECT_EQ(json::parse(downloaded[0].body),
            json({{"version", "2.0.0"}, {"filePath", stored.string()}, {"size", 11}}));

  // The same arguments as for the download, since the stored package is looked up by its version.
  // Success shows as a restart and a replaced program, not as an answer.
  auto installed = dispatch("install_signed_app_update", args);
  EXPECT_TRUE(installed.empty());
  EXPECT_EQ(control.restarts, 1);
  EXPECT_EQ(read_text(program), "new program");
}

// The package is on the server but was not downloaded, and install does not fetch it by itself.
TEST_F(AppUpdateCommandsTest, FailedInstallAnswersAndDoesNotRestart) {
  publish("2.0.0", "new program");
  const json args = {{"endpoint", server.url("/latest.json")}, {"expectedVersion", "2.0.0"}};
  auto installed = dispatch("install_signed_app_update", args);
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_FALSE(installed[0].ok);
  EXPECT_EQ(installed[0].body, "更新包尚未下载完成，请重新检查更新");
  EXPECT_EQ(control.restarts, 0);
  EXPECT_EQ(read_text(program), "old program");
}

TEST_F(AppUpdateCommandsTest, CheckAnswersTheRecordOrNull) {
  publish("2.0.0", "new program");
  auto newer = dispatch("check_signed_app_update", {{"endpoint", server.url("/latest.json")}});
  ASSERT_EQ(newer.size(), 1u);
  ASSERT_TRUE(newer[0].ok) << newer[0].body;
  // Compared as text, so the order of the keys counts as well. The manifest from publish() has no
  // date and no notes, and both appear as null instead of being left out.
  EXPECT_EQ(newer[0].body,
            R"({"currentVersion":"0.6.6","version":"2.0.0","date":null,"body":null})");
  // The offered version now equals the current 0.6.6, which is no update. That is a successful
  // answer whose body is the JSON text null, not a failure.
  publish("0.6.6", "same program");
  auto same = dispatch("check_signed_app_update", {{"endpoint", server.url("/latest.json")}});
  ASSERT_EQ(same.size(), 1u);
  EXPECT_TRUE(same[0].ok);
  EXPECT_EQ(same[0].body, "null");
}

TEST_F(AppUpdateCommandsTest, RestartNeverAnswers) {
  EXPECT_TRUE(dispatch("restart_app", json::object()).empty());
  EXPECT_EQ(control.restarts, 1);
}

// An empty object lacks both keys but is refused for endpoint; once endpoint is there, the refusal
// moves on to expectedVersion.
TEST_F(AppUpdateCommandsTest, ArgumentsAreReadInOrderBeforeAnyWork) {
  const struct {
    const char* command;
    json args;
    const char* want;
  } cases[] = {
      {"download_signed_app_update", json::object(),
       "invalid args `endpoint` for command `download_signed_app_update`: command "
       "download_signed_app_update missing required key endpoint"},
      {"download_signed_app_update",
       {{"endpoint", "x"}},
       "invalid args `expectedVersion` for command `download_signed_app_update`: command "
       "download_signed_app_update missing required key expectedVersion"},
      {"install_signed_app_update",
       {{"endpoint", 5}, {"expectedVersion", "1.0.0"}},
       "invalid args `endpoint` for command `install_signed_app_update`: invalid type: integer "
       "`5`, expected a string"},
      {"fetch_app_release",
       {{"endpoint", nullptr}},
       "invalid args `endpoint` for command `fetch_app_release`: invalid type: null, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto answers = dispatch(c.command, c.args);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].body, c.want);
  }
  EXPECT_TRUE(server.requests().empty());
}

// Through the real host, which trusts only the build settings.
TEST(AppUpdateHeadlessTest, CommandsAnswerWithTheBuildsTrust) {
  TempHome home;
  const stdfs::path old_version =
      home.cache_home() / "com.velmor.desktop" / "app-updates" / "1.0.0";
  stdfs::create_directories(old_version);
  std::ofstream(old_version / "package.bin") << "x";
  HeadlessProcess host(home.environment());

  EXPECT_EQ(host.call("fetch_app_release", {{"endpoint", "https://127.0.0.1/release.json"}})["err"],
            "更新信息必须是受信任更新源的 HTTPS release.json");
  EXPECT_EQ(host.call("fetch_app_release", {{"endpoint", "::"}})["err"], "更新源检查地址无效");
  // A build that has a key gets past this refusal, so the text is expected just for builds without
  // one.
  if (build::kUpdaterPublicKey.empty()) {
    for (const char* command : {"check_signed_app_update", "download_signed_app_update"}) {
      SCOPED_TRACE(command);
      const json answer = host.call(
          command, {{"endpoint", "https://127.0.0.1/latest.json"}, {"expectedVersion", "9.0.0"}});
      EXPECT_EQ(answer["err"], "当前构建未配置 updater 签名公钥");
    }
  }
  // The cache holds a package for 1.0.0, which must not be taken for the 9.0.0 asked for here.
  EXPECT_EQ(host.call("install_signed_app_update", {{"endpoint", "https://127.0.0.1/latest.json"},
                                                    {"expectedVersion", "9.0.0"}})["err"],
            "更新包尚未下载完成，请重新检查更新");

  const json cleared = host.call("clear_app_update_cache");
  ASSERT_TRUE(cleared.contains("ok")) << cleared;
  EXPECT_EQ(cleared["ok"], nullptr);
  // The parent is the app-updates folder: it goes as a whole, while the application's cache folder
  // around it stays.
  EXPECT_FALSE(stdfs::exists(old_version.parent_path()));
  EXPECT_TRUE(stdfs::is_directory(home.cache_home() / "com.velmor.desktop"));
  EXPECT_EQ(host.call("clear_app_update_cache")["ok"], nullptr);  // nothing left to remove

  // restart_app ends the host without answering.
  const int restart = host.send("restart_app");
  // The host has ended before the answer is looked for, so an answer that is missing now cannot
  // just be late.
  EXPECT_EQ(host.finish(), 0);
  EXPECT_THROW(host.wait_answer(restart, std::chrono::milliseconds(100)), std::runtime_error);
}

}  // namespace
}  // namespace velmor
