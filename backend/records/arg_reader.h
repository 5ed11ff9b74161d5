// The one way a command reads its arguments. Each argument is the member of the argument object
// under its key, read by its type; a failure is the whole command's error:
//   "invalid args `{key}` for command `{command}`: {cause}"
// with the cause "command {command} missing required key {key}" for an absent required argument,
// the bytes-payload cause when the call carried no JSON object, or the JSON reader's message.
// Absent or null optional arguments are none. Nothing is changed by a failed read.
//
// A handler reads its arguments in the command's declared order, before any other work:
//   auto path = read_arg<std::string>(args, "path");
//   if (!path) return fail(path.error());
// or all at once with read_args<T> for a struct that lists them with arg_fields().
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "base/result.h"
#include "records/command_args.h"
#include "records/json_read.h"
#include "records/record_read.h"

namespace velmor::records {

template <class T>
Result<T> read_arg(const CommandArgs& args, std::string_view key) {
  const std::optional<std::string_view> raw =
      args.is_bytes_payload() ? std::nullopt : args.raw(key);
  if (!raw) return fail(args.missing(key));
  T value{};
  if (auto r = read_json(ReadCtx{*raw, ReadMode::Argument}, *raw, value); !r) {
    return fail(args.invalid(key, r.error().message));
  }
  return value;
}

template <class T>
Result<std::optional<T>> read_optional_arg(const CommandArgs& args, std::string_view key) {
  if (args.is_bytes_payload()) return fail(args.missing(key));
  const std::optional<std::string_view> raw = args.raw(key);
  if (!raw || *raw == "null") return std::optional<T>();
  std::optional<T> value(std::in_place);
  if (auto r = read_json(ReadCtx{*raw, ReadMode::Argument}, *raw, *value); !r) {
    return fail(args.invalid(key, r.error().message));
  }
  return value;
}

namespace detail {

template <class O, class M>
Result<void> read_arg_field(const CommandArgs& args, O& out, const Field<O, M>& f) {
  if constexpr (kIsOptional<M>) {
    auto value = read_optional_arg<typename M::value_type>(args, f.key);
    if (!value) return fail(value.error());
    out.*(f.member) = std::move(*value);
  } else {
    auto value = read_arg<M>(args, f.key);
    if (!value) return fail(value.error());
    out.*(f.member) = std::move(*value);
  }
  return {};
}

}  // namespace detail

// Reads every argument listed by T::arg_fields() in that order; std::optional members are
// optional arguments. The first failure is returned.
template <CommandArgFields T>
Result<T> read_args(const CommandArgs& args) {
  T out{};
  Result<void> status;
  std::apply(
      [&](const auto&... f) {
        (void)((status = detail::read_arg_field(args, out, f)).has_value() && ...);
      },
      T::arg_fields());
  if (!status) return fail(status.error());
  return out;
}

}  // namespace velmor::records
