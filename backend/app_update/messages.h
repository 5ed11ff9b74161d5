// Texts of the release check and the signed self-update.
#pragma once

#include <string_view>

namespace velmor::app_update::msg {

// Addresses.
inline constexpr std::string_view kEndpointUntrusted = "{}必须是受信任更新源的 HTTPS {}";
// This label fits the first placeholder of kEndpointUntrusted and the file name the second, which
// reads "更新信息必须是受信任更新源的 HTTPS release.json".
inline constexpr std::string_view kReleaseLabel = "更新信息";
inline constexpr std::string_view kReleaseFileName = "release.json";
inline constexpr std::string_view kManifestLabel = "更新清单";
inline constexpr std::string_view kManifestFileName = "latest.json";
// Answered when the address does not parse at all, before the rule on trusted hosts is applied.
inline constexpr std::string_view kReleaseAddressInvalid = "更新源检查地址无效";
inline constexpr std::string_view kManifestAddressInvalid = "更新清单地址无效";

// The release description.
inline constexpr std::string_view kClientBuildFailed = "构建更新源客户端失败: {}";
// For transport failures after the client was built; a failure while building it uses the text
// above.
inline constexpr std::string_view kReleaseRequestFailed = "更新源检查失败: {}";
// Answered for status 404 alone; other statuses outside 200 to 299 use the next text.
inline constexpr std::string_view kReleaseNotPublished =
    "更新源尚无公开可访问的版本，请先发布正式版本或配置公开更新源";
inline constexpr std::string_view kReleaseStatusFailed = "更新源检查失败 ({})";
// The status was already accepted here, but the body could not be read to its end.
inline constexpr std::string_view kReleaseReadFailed = "读取更新源响应失败: {}";
inline constexpr std::string_view kReleaseInvalid = "更新源返回了无效的发布信息";

// The signed update.
inline constexpr std::string_view kNoPublicKey = "当前构建未配置 updater 签名公钥";
inline constexpr std::string_view kCheckFailed = "签名更新检查失败: {}";
// Download and install fail with this when the manifest offers nothing newer, while a plain check
// reports the same case as an empty success.
inline constexpr std::string_view kNoNewerRelease = "当前没有可安装的新版本";
// The expected version goes first, the offered one second.
inline constexpr std::string_view kVersionMismatch = "签名更新版本与预期不一致: 预期 {}，实际 {}";
// Used by the download; the install answers kPackageNotDownloaded for the same kind of version
// text.
inline constexpr std::string_view kVersionInvalid = "更新版本号无效: {}";
inline constexpr std::string_view kDownloadFailed = "签名更新下载失败: {}";
inline constexpr std::string_view kPackageEmpty = "签名更新安装包为空";
// Covers both a version that cannot name a cache folder and a stored package that cannot be read.
inline constexpr std::string_view kPackageNotDownloaded = "更新包尚未下载完成，请重新检查更新";
// Shared by two steps of the install: verifying the stored bytes and handing them to the platform.
// The cause tells them apart.
inline constexpr std::string_view kInstallFailed = "签名更新安装失败: {}";

// The update cache.
inline constexpr std::string_view kCacheUnavailable = "更新缓存目录不可用: {}";
inline constexpr std::string_view kCacheCreateFailed = "更新缓存目录创建失败: {}";
inline constexpr std::string_view kCacheWriteFailed = "更新缓存写入失败: {}";
inline constexpr std::string_view kCacheClearFailed = "更新缓存清理失败: {}";

// A host without the update services (never one of the program's own hosts).
inline constexpr std::string_view kNoUpdateServices = "this host cannot update the program";

// The updater's own causes, shown after the texts above.
inline constexpr std::string_view kManifestStatusFailed =
    "update manifest request failed with status: {}";
inline constexpr std::string_view kManifestInvalid = "the update manifest is not valid: {}";
inline constexpr std::string_view kManifestNoPlatform =
    "the update manifest offers no package for platform {}";
inline constexpr std::string_view kPackageAddressUntrusted =
    "the update package address is not an HTTPS address on a trusted update host: {}";
inline constexpr std::string_view kDownloadStatusFailed = "Download request failed with status: {}";
inline constexpr std::string_view kDownloadReadFailed = "reading the update package failed: {}";
inline constexpr std::string_view kPublicKeyInvalid =
    "the updater public key is not a minisign public key";
inline constexpr std::string_view kSignatureInvalid =
    "the update signature is not a minisign signature";
// Comes from comparing the two 8-byte key ids, before any signature is checked.
inline constexpr std::string_view kKeyIdMismatch =
    "the update package was signed with another key than the updater public key";
// Also the answer when libsodium cannot be initialised.
inline constexpr std::string_view kSignatureMismatch =
    "the update package does not match its signature";
// By the time this is reported, the signature over the package itself has already matched.
inline constexpr std::string_view kTrustedCommentMismatch =
    "the trusted comment of the update signature does not match its global signature";

}  // namespace velmor::app_update::msg
