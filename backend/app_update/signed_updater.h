// The updater bound to one manifest address and the build's public key: it checks the manifest,
// downloads the package and verifies it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_update/minisign.h"
#include "app_update/update_manifest.h"
#include "base/result.h"
#include "platform/http_transport.h"
#include "platform/updater_facility.h"

namespace velmor::app_update {

class SignedUpdater {
 public:
  SignedUpdater(platform::UpdaterFacility& facility, platform::HttpTransport& http,
                std::string manifest_url, MinisignPublicKey key)
      : facility_(facility), http_(http), manifest_url_(std::move(manifest_url)), key_(key) {}

  // The manifest's release when it is newer than the running program, else nullopt. Fails with
  // the updater's own text (transport, status, manifest shape).
  Result<std::optional<RemoteRelease>> check() const;
  // Downloads the release's package and verifies it; no byte is returned unverified. A package
  // address that is not https on a trusted update host is refused before any request. Fails with
  // the updater's own text.
  Result<std::vector<std::uint8_t>> download(const RemoteRelease& release) const;
  // Verifies `package` against the release's signature with the build's key.
  Result<void> verify(std::span<const std::uint8_t> package, const RemoteRelease& release) const;

  platform::UpdaterFacility& facility() const { return facility_; }

 private:
  platform::UpdaterFacility& facility_;
  platform::HttpTransport& http_;
  std::string manifest_url_;
  MinisignPublicKey key_;
};

// An updater for `endpoint`, the address of a "latest.json". Fails with
// "当前构建未配置 updater 签名公钥" when the build has no key (checked first), "更新清单地址无效"
// when the address does not parse, the address check's text, or the updater's key text.
Result<SignedUpdater> build_signed_updater(platform::UpdaterFacility& facility,
                                           platform::HttpTransport& http,
                                           std::string_view endpoint);

}  // namespace velmor::app_update
