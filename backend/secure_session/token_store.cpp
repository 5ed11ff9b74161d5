// Store, load and delete of the token file.
#include "secure_session/token_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/file_bytes.h"
#include "base/io_error.h"
#include "base/replace_file.h"
#include "base/utf8.h"
#include "secure_session/messages.h"
#include "secure_session/token_cipher.h"
#include "secure_session/token_format.h"
#include "secure_session/token_key.h"
#include "secure_session/token_path.h"

namespace velmor::secure_session {
namespace {

// Each call resolves the path first, then works on that one file. A write obtains the key, seals
// the token in memory and replaces the file; a read reverses this, also accepts unsealed bytes,
// and validates the text before returning it; a delete only unlinks. Nothing is kept here between
// calls, so the file and the key held by the protector are the whole state.
Error write_failed(std::string_view cause) {
  return Error{fmt::format(msg::kWriteFailed, cause)};
}
Error read_failed(std::string_view cause) {
  return Error{fmt::format(msg::kReadFailed, cause)};
}

// The whole file; nullopt when it does not exist. Only a regular file is read.
Result<std::optional<std::vector<std::uint8_t>>> read_whole(const std::filesystem::path& file) {
  auto bytes = read_regular_file(file);
  // Absence has to be picked out before the general failure below, or a user with no stored token
  // would get a read error instead of an empty result.
  if (!bytes && bytes.error() == ENOENT) return std::optional<std::vector<std::uint8_t>>();
  if (!bytes) return fail(read_failed(io_error_text(bytes.error())));
  return std::optional<std::vector<std::uint8_t>>(std::move(*bytes));
}

// The token text of a file's bytes: unprotected when sealed, else the earlier plain form.
Result<std::string> token_bytes(platform::Protector* protector,
                                const std::vector<std::uint8_t>& file) {
  // The file's own bytes choose the form, so a plain file can be read even when protector is null.
  if (!is_sealed_token_file(file)) return std::string(file.begin(), file.end());
  if (protector == nullptr) return fail(read_failed(msg::kNoSecretStore));
  auto key = token_key_for_load(*protector);
  if (!key) return fail(read_failed(key.error().text));
  // The outer result is a failed lookup, the inner optional a key that is not there; both must be
  // ruled out before **key. No key is created here, since a new random one could not open a file
  // sealed earlier.
  if (!*key) return fail(read_failed(msg::kNoTokenKey));
  auto token = open_sealed_token(**key, file);
  if (!token) return fail(read_failed(msg::kTokenFileDamaged));
  return std::move(*token);
}

}  // namespace

Result<void> write_refresh_token_file(const platform::PathResolver& paths,
                                      platform::Protector* protector, std::string_view token) {
  auto path = refresh_token_path(paths);
  if (!path) return fail(path.error());
  if (protector == nullptr) return fail(write_failed(msg::kNoSecretStore));
  // The key is stored before any sealed file exists; the lock-free lookup in token_key_for_load
  // relies on this order.
  auto key = token_key_for_store(*protector);
  if (!key) return fail(write_failed(key.error().text));
  auto sealed = seal_token(*key, token);
  if (!sealed) return fail(write_failed(sealed.error().text));
  // The token file is private to the user: 0600.
  if (auto written = replace_file(*path, *sealed, 0600); !written) {
    return fail(write_failed(io_error_text(written.error())));
  }
  return {};
}

Result<std::optional<std::string>> read_refresh_token_file(const platform::PathResolver& paths,
                                                           platform::Protector* protector) {
  auto path = refresh_token_path(paths);
  if (!path) return fail(path.error());
  auto file = read_whole(*path);
  if (!file) return fail(file.error());
  if (!*file) return std::optional<std::string>();
  auto token = token_bytes(protector, **file);
  if (!token) return fail(token.error());
  if (lossy_utf8(*token) != *token) return fail(read_failed(msg::kTokenNotUtf8));
  if (auto valid = check_refresh_token(*token); !valid) return fail(valid.error());
  return std::optional<std::string>(std::move(*token));
}

Result<void> delete_refresh_token_file(const platform::PathResolver& paths) {
  auto path = refresh_token_path(paths);
  if (!path) return fail(path.error());
  // ENOENT counts as success, so deleting twice works. The key stays in the secret store for the
  // next write.
  if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
    return fail(fmt::format(msg::kDeleteFailed, io_error_text(errno)));
  }
  return {};
}

}  // namespace velmor::secure_session
