// Check, download and install against a local HTTPS server, a test CA and a test signing key.
#include "app_update/signed_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "base/path_text.h"
#include "platform/posix/curl_transport.h"
#include "platform/posix/executable_updater.h"
#include "support/fixed_paths.h"
#include "support/https_test_server.h"
#include "support/minisign_signer.h"
#include "support/temp_home.h"

namespace velmor::app_update {
namespace {

namespace stdfs = std::filesystem;
using testing::HttpsTestServer;
using testing::MinisignSigner;
using testing::TestResponse;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

Bytes read_bytes(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const stdfs::path& file, const Bytes& content) {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<long>(content.size()));
}

class SignedUpdateTest : public ::testing::Test {
 protected:
  SignedUpdateTest() {
    write_bytes(program, bytes("the running program"));
    stdfs::permissions(program, stdfs::perms::owner_all);
  }

  // Publishes `version` with `package`, signed by `signer` unless a signature is given.
  void publish(const std::string& version, const Bytes& package,
               std::optional<std::string> signature = std::nullopt) {
    const std::string package_path = "/pkg/velmor-" + version + ".bin";
    nlohmann::json manifest = {
        {"version", version},
        {"notes", "What changed in " + version},
        {"pub_date", "2024-03-05T09:07:02.250+08:00"},
        {"platforms",
         {{"linux-x86_64",
           {{"url", server.url(package_path)},
            {"signature", signature ? *signature : signer.sign_base64(package)}}}}}};
    server.set("/updates/latest.json", TestResponse{200, manifest.dump()});
    server.set(package_path, TestResponse{200, std::string(package.begin(), package.end())});
  }

  std::string endpoint() const { return server.url("/updates/latest.json"); }
  stdfs::path cache() const { return home.cache_home() / "app-updates"; }
  int package_requests() const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path.starts_with("/pkg/") ? 1 : 0;
    return n;
  }

  testing::TempHome home;
  HttpsTestServer server;
  MinisignSigner signer;
  stdfs::path program = home.root() / "bin" / "Velmor.AppImage";
  platform::CurlTransport http{server.ca_file()};
  platform::ExecutableUpdater updater{
      platform::UpdateTrust{{"127.0.0.1"}, "\n  " + signer.public_key_base64() + "\n"}, program};
  testing::FixedPaths paths{home.data_home(), home.cache_home()};
  UpdateServices services{updater, http, paths};
};

TEST_F(SignedUpdateTest, CheckReportsOnlyNewerReleases) {
  const struct {
    const char* version;
    bool newer;
  } cases[] = {{"0.6.7", true},       {"1.0.0", true},  {"0.6.7-rc.1", true}, {"0.6.6", false},
               {"0.6.6-beta", false}, {"0.6.5", false}, {"v0.6.6", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    publish(c.version, bytes("pkg"));
    auto update = check_signed_update(services, endpoint());
    ASSERT_TRUE(update.has_value()) << update.error().text;
    ASSERT_EQ(update->has_value(), c.newer);
    if (c.newer) {
      EXPECT_EQ((*update)->current_version, "0.6.6");
      EXPECT_EQ((*update)->version, c.version);
      EXPECT_EQ((*update)->date, "2024-03-05 9:07:02.25 +08:00:00");
      EXPECT_EQ((*update)->body, std::string("What changed in ") + c.version);
    }
  }
  EXPECT_EQ(package_requests(), 0);
  EXPECT_EQ(server.requests().back().headers.at("accept"), "application/json");
}

TEST_F(SignedUpdateTest, DownloadStoresTheVerifiedPackageAndPrunesOtherVersions) {
  write_bytes(cache() / "0.6.7" / "package.bin", bytes("older download"));
  write_bytes(cache() / "stray.txt", bytes("a file stays"));
  const Bytes package = bytes("#!/bin/sh\necho new program 1.0.0\n");
  publish("1.0.0", package);

  auto downloaded = download_signed_update(services, endpoint(), "1.0.0");
  ASSERT_TRUE(downloaded.has_value()) << downloaded.error().text;
  const stdfs::path stored = cache() / "1.0.0" / "package.bin";
  EXPECT_EQ(downloaded->version, "1.0.0");
  EXPECT_EQ(downloaded->file_path, path_text(stored));
  EXPECT_EQ(downloaded->size, package.size());
  EXPECT_EQ(read_bytes(stored), package);
  EXPECT_FALSE(stdfs::exists(cache() / "0.6.7"));
  EXPECT_TRUE(stdfs::exists(cache() / "stray.txt"));

  // The same version again writes the same file.
  auto again = download_signed_update(services, endpoint(), "1.0.0");
  ASSERT_TRUE(again.has_value()) << again.error().text;
  EXPECT_EQ(*again, *downloaded);
  EXPECT_EQ(read_bytes(stored), package);
}

TEST_F(SignedUpdateTest, DownloadRefusalsWriteNothing) {
  MinisignSigner stranger;
  const Bytes package = bytes("new program");
  const Bytes tampered = bytes("new programme");
  const struct {
    const char* name;
    std::string offered;
    Bytes served;
    std::optional<std::string> signature;
    std::string expected;
    std::string want;
    bool package_requested;
  } cases[] = {
      {"other version", "1.0.1", package, std::nullopt, "1.0.0",
       "签名更新版本与预期不一致: 预期 1.0.0，实际 1.0.1", false},
      {"path-like version", "1.0.0", package, std::nullopt, "../../escape",
       "签名更新版本与预期不一致: 预期 ../../escape，实际 1.0.0", false},
      {"not newer", "0.6.6", package, std::nullopt, "0.6.6", "当前没有可安装的新版本", false},
      {"tampered package", "1.0.0", tampered, signer.sign_base64(package), "1.0.0",
       "签名更新下载失败: the update package does not match its signature", true},
      {"stranger's key", "1.0.0", package, stranger.sign_base64(package), "1.0.0",
       "签名更新下载失败: the update package was signed with another key than the updater "
       "public key",
       true},
      {"garbage signature", "1.0.0", package, std::string("bm90IGEgc2lnbmF0dXJl"), "1.0.0",
       "签名更新下载失败: the update signature is not a minisign signature", true},
      {"empty package", "1.0.0", Bytes{}, std::nullopt, "1.0.0", "签名更新安装包为空", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = package_requests();
    publish(c.offered, c.served, c.signature);
    auto downloaded = download_signed_update(services, endpoint(), c.expected);
    ASSERT_FALSE(downloaded.has_value());
    EXPECT_EQ(downloaded.error().text, c.want);
    EXPECT_EQ(package_requests() > before, c.package_requested);
    EXPECT_FALSE(stdfs::exists(cache()));
    EXPECT_FALSE(stdfs::exists(home.cache_home() / "escape"));
  }
}

TEST_F(SignedUpdateTest, DownloadRefusesAPackageOffTheTrustedHosts) {
  const Bytes package = bytes("new program");
  const std::string good = server.url("/pkg/velmor-1.0.0.bin");
  const std::string port_and_path = good.substr(good.find("127.0.0.1") + 9);
  const std::string addresses[] = {
      "http://127.0.0.1" + port_and_path,
      "https://localhost" + port_and_path,
      "https://user:secret@127.0.0.1" + port_and_path,
      "https://download.example.org/pkg/velmor-1.0.0.bin",
      "velmor-1.0.0.bin",
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    const nlohmann::json manifest = {
        {"version", "1.0.0"},
        {"platforms",
         {{"linux-x86_64", {{"url", address}, {"signature", signer.sign_base64(package)}}}}}};
    server.set("/updates/latest.json", TestResponse{200, manifest.dump()});
    server.set("/pkg/velmor-1.0.0.bin", TestResponse{200, "new program"});
    auto downloaded = download_signed_update(services, endpoint(), "1.0.0");
    ASSERT_FALSE(downloaded.has_value());
    EXPECT_EQ(downloaded.error().text,
              "签名更新下载失败: the update package address is not an HTTPS address on a "
              "trusted update host: " +
                  address);
  }
  EXPECT_EQ(package_requests(), 0);
  EXPECT_FALSE(stdfs::exists(cache()));
}

TEST_F(SignedUpdateTest, TransportFailuresAreTheUpdatersText) {
  publish("1.0.0", bytes("pkg"));
  server.set("/pkg/velmor-1.0.0.bin", TestResponse{404, ""});
  auto missing = download_signed_update(services, endpoint(), "1.0.0");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text,
            "签名更新下载失败: Download request failed with status: 404 Not Found");

  server.set("/updates/latest.json", TestResponse{500, ""});
  auto broken = check_signed_update(services, endpoint());
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().text,
            "签名更新检查失败: update manifest request failed with status: 500 Internal Server "
            "Error");

  server.set("/updates/latest.json", TestResponse{200, "{\"version\":\"1.0.0\"}"});
  auto shapeless = download_signed_update(services, endpoint(), "1.0.0");
  ASSERT_FALSE(shapeless.has_value());
  EXPECT_EQ(shapeless.error().text,
            "签名更新检查失败: the update manifest is not valid: missing field `url`");
}

TEST_F(SignedUpdateTest, ManifestAddressAndKeyAreCheckedBeforeAnyRequest) {
  platform::ExecutableUpdater keyless{platform::UpdateTrust{{"127.0.0.1"}, "  \n"}, program};
  UpdateServices no_key{keyless, http, paths};
  auto a = check_signed_update(no_key, "not even an address");
  ASSERT_FALSE(a.has_value());
  EXPECT_EQ(a.error().text, "当前构建未配置 updater 签名公钥");
  auto b = download_signed_update(no_key, endpoint(), "1.0.0");
  ASSERT_FALSE(b.has_value());
  EXPECT_EQ(b.error().text, "当前构建未配置 updater 签名公钥");

  const struct {
    std::string endpoint;
    const char* want;
  } cases[] = {
      {"latest.json", "更新清单地址无效"},
      {server.url("/updates/release.json"), "更新清单必须是受信任更新源的 HTTPS latest.json"},
      {"https://download.velmor.app/latest.json", "更新清单必须是受信任更新源的 HTTPS latest.json"},
      {server.url("/updates/latest.json").replace(0, 5, "http"),
       "更新清单必须是受信任更新源的 HTTPS latest.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint);
    auto update = check_signed_update(services, c.endpoint);
    ASSERT_FALSE(update.has_value());
    EXPECT_EQ(update.error().text, c.want);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(SignedUpdateTest, InstallReplacesTheProgramWithTheVerifiedPackage) {
  const Bytes package = bytes("#!/bin/sh\necho installed\n");
  publish("1.0.0", package);
  ASSERT_TRUE(download_signed_update(services, endpoint(), "1.0.0").has_value());

  auto installed = install_signed_update(services, endpoint(), "1.0.0");
  ASSERT_TRUE(installed.has_value()) << installed.error().text;
  EXPECT_EQ(read_bytes(program), package);
  struct stat st;
  ASSERT_EQ(stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(read_bytes(cache() / "1.0.0" / "package.bin"), package);  // the package stays
  for (const auto& entry : stdfs::directory_iterator(program.parent_path())) {
    EXPECT_EQ(entry.path(), program);  // no staged sibling left behind
  }
}

TEST_F(SignedUpdateTest, InstallRefusesATamperedCacheFile) {
  const Bytes package = bytes("new program");
  publish("1.0.0", package);
  ASSERT_TRUE(download_signed_update(services, endpoint(), "1.0.0").has_value());
  Bytes altered = package;
  altered[0] ^= 0x20;
  write_bytes(cache() / "1.0.0" / "package.bin", altered);

  auto installed = install_signed_update(services, endpoint(), "1.0.0");
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error().text,
            "签名更新安装失败: the update package does not match its signature");
  EXPECT_EQ(read_bytes(program), bytes("the running program"));
}

TEST_F(SignedUpdateTest, InstallWithoutAStoredPackageMakesNoRequest) {
  publish("1.0.0", bytes("new program"));
  // A signed package outside the cache, where a path-like version would lead.
  write_bytes(home.cache_home() / "outside" / "package.bin", bytes("new program"));
  write_bytes(cache() / "0.9.0" / "package.bin", Bytes{});
  const char* versions[] = {"1.0.0", "../outside", "0.9.0", "", "..", "."};
  for (const char* version : versions) {
    SCOPED_TRACE(version);
    auto installed = install_signed_update(services, endpoint(), version);
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error().text, "更新包尚未下载完成，请重新检查更新");
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(read_bytes(program), bytes("the running program"));
}

TEST_F(SignedUpdateTest, InstallChecksTheManifestAgain) {
  publish("1.0.0", bytes("new program"));
  ASSERT_TRUE(download_signed_update(services, endpoint(), "1.0.0").has_value());
  publish("1.0.1", bytes("newer program"));
  auto installed = install_signed_update(services, endpoint(), "1.0.0");
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error().text, "签名更新版本与预期不一致: 预期 1.0.0，实际 1.0.1");
  EXPECT_EQ(read_bytes(program), bytes("the running program"));
}

// A signed package of an older (or the same) version stays uninstalled, even when the manifest
// offers it and the package verifies.
TEST_F(SignedUpdateTest, InstallOnlyANewerVersionThanTheRunningOne) {
  for (const char* version : {"0.6.5", "0.6.6", "0.6.6-rc.1"}) {
    SCOPED_TRACE(version);
    const Bytes package = bytes(std::string("old program ") + version);
    write_bytes(cache() / version / "package.bin", package);
    publish(version, package);
    auto installed = install_signed_update(services, endpoint(), version);
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error().text, "当前没有可安装的新版本");
  }
  EXPECT_EQ(package_requests(), 0);
  EXPECT_EQ(read_bytes(program), bytes("the running program"));
}

TEST_F(SignedUpdateTest, InstallFailureKeepsProgramAndPackage) {
  const Bytes package = bytes("new program");
  publish("1.0.0", package);
  ASSERT_TRUE(download_signed_update(services, endpoint(), "1.0.0").has_value());
  platform::ExecutableUpdater nowhere{updater.trust(), home.root() / "missing" / "Velmor"};
  UpdateServices broken{nowhere, http, paths};
  auto installed = install_signed_update(broken, endpoint(), "1.0.0");
  ASSERT_FALSE(installed.has_value());
  EXPECT_TRUE(installed.error().text.starts_with("签名更新安装失败: ")) << installed.error().text;
  EXPECT_EQ(read_bytes(cache() / "1.0.0" / "package.bin"), package);
}

}  // namespace
}  // namespace velmor::app_update
