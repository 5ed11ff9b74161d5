// Result and Error: how every fallible function in the program reports failure.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace velmor {

// The few failure classes a caller branches on; everything else is Other.
enum class ErrorKind { Other, NotFound, AccessDenied, CrossDevice, AlreadyExists };

// A failure: the text the page (or the log) sees, plus a kind where callers need one.
struct Error {
  std::string text;
  ErrorKind kind = ErrorKind::Other;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string text, ErrorKind kind = ErrorKind::Other) {
  return std::unexpected<Error>(Error{std::move(text), kind});
}

inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace velmor
