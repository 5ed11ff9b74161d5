// Shared pieces of the database tests: a scratch database file, a log recorder, an independent
// SHA-256 and a few one-value queries.
#pragma once

#include <openssl/evp.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "db/connection.h"
#include "db/migrations.h"

namespace velmor::db::testing {

// SHA-256 straight from OpenSSL's one-call digest, as an oracle independent of base/sha256.
inline std::string oracle_sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

// Records the messages written to one logger while it lives.
class LogRecorder {
 public:
  explicit LogRecorder(std::string_view target)
      : logger_(logger(target)), sink_(std::make_shared<Sink>()) {
    logger_->sinks().push_back(sink_);
  }
  ~LogRecorder() { std::erase(logger_->sinks(), sink_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<std::string> messages() const {
    std::lock_guard lock(sink_->records_mutex);
    return sink_->records;
  }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    void sink_it_(const spdlog::details::log_msg& message) override {
      std::lock_guard lock(records_mutex);
      records.emplace_back(message.payload.data(), message.payload.size());
    }
    void flush_() override {}
    mutable std::mutex records_mutex;
    std::vector<std::string> records;
  };
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<Sink> sink_;
};

// Opens `file` and fails the calling test if that is impossible.
Connection open_scratch(const std::filesystem::path& file);

// The first column of the first row of `sql` as text, "NULL" for SQL NULL, or "error: <text>".
std::string scalar(Connection& connection, std::string_view sql);

// Every row of `sql` with its columns joined by "|" (NULL written as "NULL").
std::vector<std::string> rows(Connection& connection, std::string_view sql);

// The migrations of MIGRATIONS up to and including the one named `last`.
std::span<const Migration> migrations_through(std::string_view last);

}  // namespace velmor::db::testing
