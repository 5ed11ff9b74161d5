// Texts of the refresh-token store.
#pragma once

#include <string_view>

namespace velmor::secure_session::msg {

// Fixed texts for token checking, storage and encryption failures. Those with "{}" are format
// patterns that need one argument; the others can be returned as they stand, as seal_token does
// with kEncryptFailed.
inline constexpr std::string_view kTokenInvalid = "refresh token 格式无效";
inline constexpr std::string_view kResolveDataDirFailed = "无法解析应用数据目录: {}";
inline constexpr std::string_view kCreateDataDirFailed = "无法创建应用数据目录: {}";
inline constexpr std::string_view kReadFailed = "本地会话凭据读取失败: {}";
inline constexpr std::string_view kWriteFailed = "本地会话凭据写入失败: {}";
inline constexpr std::string_view kDeleteFailed = "本地会话凭据删除失败: {}";
// The task texts differ from the plain read, write and delete ones, so a failed task can be told
// from a failed file operation.
inline constexpr std::string_view kReadTaskFailed = "本地会话凭据读取任务失败: {}";
inline constexpr std::string_view kWriteTaskFailed = "本地会话凭据写入任务失败: {}";
inline constexpr std::string_view kDeleteTaskFailed = "本地会话凭据删除任务失败: {}";


inline constexpr std::string_view kNoSecretStore = "this host has no secret store";
inline constexpr std::string_view kNoTokenKey =
    "the Secret Service holds no key for the token file (missing, or the keyring is locked)";
// One text names both causes because a failed GCM tag check cannot tell them apart.
inline constexpr std::string_view kTokenFileDamaged =
    "the token file is damaged or was protected with another key";
inline constexpr std::string_view kTokenNotUtf8 = "the stored token is not valid UTF-8";
inline constexpr std::string_view kEncryptFailed = "the token could not be encrypted";

}  // namespace velmor::secure_session::msg
