// The refresh-token commands through the headless host, with a real Secret Service (an unlocked
// or a locked gnome-keyring on a private bus) or with none.
#include "commands/session.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/headless_process.h"
#include "support/keyring_daemon.h"
#include "support/private_bus.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::KeyringDaemon;
using testing::PrivateBus;
using testing::TempHome;

// Stores, loads and deletes the refresh token through the headless host and compares the answers
// with the bytes left in the token file. The address handed to environment() decides what the host
// finds: a bus with a keyring daemon, a bus without one, or no bus. The fixture is built anew for
// each test, so the temporary home and the token file in it are never shared. Where a test needs a
// fresh start, it ends one host and launches another on the same home.
constexpr const char* kToken = "rt.v1.ABCdef-123_456 with a blank \u00a0and more";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string read_file(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TokenCommandsTest : public ::testing::Test {
 protected:
  // Sets the bus address last, so it replaces any address already present in the temporary home's
  // environment.
  std::map<std::string, std::string> environment(const std::string& bus_address) const {
    auto env = home.environment();
    env["DBUS_SESSION_BUS_ADDRESS"] = bus_address;
    return env;
  }
  stdfs::path token_file() const { return home.app_data() / "refresh-token"; }
  // Sorts the names because a directory iterator gives them in no fixed order. The iterator throws
  // if the app data folder is missing, so call this after something has created it.
  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(home.app_data())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempHome home;
};

TEST_F(TokenCommandsTest, RoundTripWithAnUnlockedKeyring) {
  PrivateBus bus(home.root());
  // Declared after the bus, so the daemon is destroyed before the bus it runs on.
  KeyringDaemon keyring(bus, home.home(), "keyring password");
  {
    // The block ends this host before the file is read, while the keyring lives on for the second
    // host below.
    HeadlessProcess host(environment(bus.address()));
    EXPECT_EQ(host.call("load_refresh_token")["ok"], nullptr);
    EXPECT_EQ(host.call("store_refresh_token", {{"token", kToken}})["ok"], nullptr);
    EXPECT_EQ(host.call("load_refresh_token")["ok"], kToken);
    EXPECT_EQ(host.finish(), 0);
  }
  const std::string stored = read_file(token_file());
  // The length of 8 covers six letters, the NUL and the byte after it. Without it the string would
  // stop at the NUL and compare six letters.
  EXPECT_TRUE(stored.starts_with(std::string("VELMOR\0\1", 8)));
  // kToken begins with "rt.v1", so finding that text would mean the token was written in the
  // clear.
  EXPECT_EQ(stored.find("rt.v1"), std::string::npos);

  // A later run finds the same key in the keyring.
  HeadlessProcess again(environment(bus.address()));
  EXPECT_EQ(again.call("load_refresh_token")["ok"], kToken);
  EXPECT_EQ(again.call("store_refresh_token", {{"token", "second"}})["ok"], nullptr);
  EXPECT_EQ(again.call("load_refresh_token")["ok"], "second");
  EXPECT_EQ(again.call("delete_refresh_token")["ok"], nullptr);
  EXPECT_EQ(again.call("delete_refresh_token")["ok"], nullptr);
  EXPECT_EQ(again.call("load_refresh_token")["ok"], nullptr);
  EXPECT_EQ(again.finish(), 0);
  EXPECT_FALSE(stdfs::exists(token_file()));
}

TEST_F(TokenCommandsTest, ALockedKeyringIsNoKey) {
  PrivateBus bus(home.root());
  {
    // Host and daemon both end with this block, so the second daemon can start on the same bus and
    // home with a different password.
    KeyringDaemon keyring(bus, home.home(), "right password");
    HeadlessProcess host(environment(bus.address()));
    EXPECT_EQ(host.call("store_refresh_token", {{"token", kToken}})["ok"], nullptr);
    EXPECT_EQ(host.finish(), 0);
  }
  const std::string sealed = read_file(token_file());
  KeyringDaemon locked(bus, home.home(), "wrong password");
  HeadlessProcess host(environment(bus.address()));
  EXPECT_EQ(host.call("load_refresh_token")["err"],
            "本地会话凭据读取失败: the Secret Service holds no key for the token file (missing, "
            "or the keyring is locked)");
  const json stored = host.call("store_refresh_token", {{"token", "new token"}});
  ASSERT_TRUE(stored.contains("err")) << stored;
  EXPECT_TRUE(stored["err"].get<std::string>().starts_with("本地会话凭据写入失败: ")) << stored;
  EXPECT_EQ(host.finish(), 0);
  // The failed store must leave the earlier sealed token byte for byte, so unlocking the keyring
  // later can still make it readable.
  EXPECT_EQ(read_file(token_file()), sealed);
}

TEST_F(TokenCommandsTest, WithoutASecretServiceNothingIsWritten) {
  PrivateBus bus(home.root());  // nothing on it serves secrets
  // Two ways to have no service: a live bus on which nothing answers for secrets, and a socket
  // path that does not exist.
  for (const std::string& address : {bus.address(), std::string("unix:path=/nonexistent")}) {
    SCOPED_TRACE(address);
    HeadlessProcess host(environment(address));
    const json stored = host.call("store_refresh_token", {{"token", kToken}});
    ASSERT_TRUE(stored.contains("err")) << stored;
    EXPECT_TRUE(stored["err"].get<std::string>().starts_with("本地会话凭据写入失败: ")) << stored;
    EXPECT_EQ(stored["err"].get<std::string>().find("rt.v1"), std::string::npos);
    EXPECT_EQ(host.call("load_refresh_token")["ok"], nullptr);
    EXPECT_EQ(host.finish(), 0);
    // Searches the names for a part, not the whole, so a leftover temporary such as
    // "refresh-token.tmp" would fail too.
    for (const auto& name : folder_entries()) {
      EXPECT_FALSE(name.find("refresh-token") != std::string::npos) << name;
    }
  }
}

TEST_F(TokenCommandsTest, BadTokensAreRefusedBeforeAnyStoreWork) {
  // With no bus to reach, a check made after the store work would answer with the write failure
  // text instead of the format text.
  HeadlessProcess host(environment("unix:path=/nonexistent"));
  for (const std::string& token : {std::string("abc\n"), std::string(""), std::string(4097, 'a')}) {
    // Traces the length (4, 0 or 4097) to keep the long token out of the failure output.
    SCOPED_TRACE(token.size());
    EXPECT_EQ(host.call("store_refresh_token", {{"token", token}})["err"],
              "refresh token 格式无效");
  }
  EXPECT_EQ(host.call("store_refresh_token", json::object())["err"],
            "invalid args `token` for command `store_refresh_token`: command store_refresh_token "
            "missing required key token");
  EXPECT_EQ(host.call("store_refresh_token", {{"token", 42}})["err"],
            "invalid args `token` for command `store_refresh_token`: invalid type: integer `42`, "
            "expected a string");
  EXPECT_EQ(host.finish(), 0);
  EXPECT_FALSE(stdfs::exists(token_file()));
}

TEST_F(TokenCommandsTest, APlainFileOfAnEarlierVersionIsReadWithoutTheKeyring) {
  stdfs::create_directories(home.app_data());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // host reads it.
  std::ofstream(token_file()) << "legacy-token";
  HeadlessProcess host(environment("unix:path=/nonexistent"));
  EXPECT_EQ(host.call("load_refresh_token")["ok"], "legacy-token");
  std::ofstream(token_file()) << "legacy-token\n";
  EXPECT_EQ(host.call("load_refresh_token")["err"], "refresh token 格式无效");
  EXPECT_EQ(host.finish(), 0);
  // A refused file is neither removed nor rewritten by the load.
  EXPECT_EQ(read_file(token_file()), "legacy-token\n");
}

}  // namespace
}  // namespace velmor
