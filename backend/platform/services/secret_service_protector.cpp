// Lookup and store through libsecret's asynchronous calls, waited for with a time-out; one
// lookup at a time, shared by those that ask meanwhile.
#include "platform/services/secret_service_protector.h"

#include <fmt/format.h>

#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/services/desktop_libraries.h"

namespace velmor::platform {
namespace {

// Finds and stores one key in the Secret Service, turning libsecret's asynchronous calls into
// blocking ones with a time limit. The caller's thread creates a PendingCall, posts the start of
// the libsecret call to worker_ and waits on a future; lookup_done() or store_done() fulfils the
// promise on the worker's thread. A caller that waits too long cancels the call and records a
// silence, which makes calls fail at once for a while. mutex_ guards the shared lookup and the
// silence, and is not held during the wait.
const SecretSchema kTokenKeySchema = {
    "com.velmor.desktop.TokenKey",
    SECRET_SCHEMA_NONE,
    {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};
constexpr const char* kPurpose = "refresh-token-key";
constexpr const char* kLabel = "Velmor refresh-token key";
constexpr std::string_view kNoAnswer = "the Secret Service did not answer within {} ms";

// The calls, once a caller has checked that the libraries are loaded.
const DesktopCalls& calls() { return **desktop_calls(); }

// One call in flight: its outcome, and the means to cancel it.
template <class T>
struct PendingCall {
  std::promise<Result<T>> outcome;
  GCancellable* cancellable = calls().cancellable_new();
  // Runs when the last shared_ptr goes, whether the waiting side or the callback holds it, so
  // neither can lose the cancellable while still using it.
  ~PendingCall() { calls().object_unref(cancellable); }
};

std::string take_error(GError* error) {
  std::string text = error->message != nullptr ? error->message : "unknown Secret Service error";
  calls().error_free(error);
  return text;
}

using LookupCall = PendingCall<std::optional<Protector::Key>>;
using StoreCall = PendingCall<void>;

void lookup_done(GObject*, GAsyncResult* result, gpointer data) {
  // Takes over the heap-allocated shared_ptr passed as user data when the call was started, so
  // every return path drops the callback's share.
  std::unique_ptr<std::shared_ptr<LookupCall>> call(
      static_cast<std::shared_ptr<LookupCall>*>(data));
  GError* error = nullptr;
  SecretValue* value = calls().password_lookup_binary_finish(result, &error);
  if (error != nullptr) {
    (*call)->outcome.set_value(fail(take_error(error)));
    return;
  }
  std::optional<Protector::Key> key;
  // A null value without an error means that no entry matches, which is a success holding nullopt.
  if (value != nullptr) {
    gsize length = 0;
    const gchar* bytes = calls().value_get(value, &length);
    if (length == Protector::Key{}.size()) {
      key.emplace();
      std::memcpy(key->data(), bytes, length);
    }
    calls().value_unref(value);
  }
  (*call)->outcome.set_value(key);
}

void store_done(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<StoreCall>> call(static_cast<std::shared_ptr<StoreCall>*>(data));
  GError* error = nullptr;
  if (!calls().password_store_finish(result, &error)) {
    (*call)->outcome.set_value(fail(take_error(error)));
    return;
  }
  (*call)->outcome.set_value(Result<void>());
}

}  // namespace

// A lookup that later lookups share while it waits.
struct SecretServiceProtector::Lookup {
  std::shared_ptr<LookupCall> call;
  std::shared_future<Result<std::optional<Key>>> outcome;
  // Fixed when the lookup starts, so a late sharer waits only for the rest: with a 30 s time-out,
  // one that joins after 20 s waits at most 10 s.
  std::chrono::steady_clock::time_point deadline;
  bool timed_out = false;  // guarded by the protector's mutex
};

// The caller must hold mutex_. The end is exclusive: after a time-out at second 30 with a 10 s
// retry_after_, calls fail until second 40, and one at exactly 40 asks the service again.
std::optional<Error> SecretServiceProtector::recent_silence(
    std::chrono::steady_clock::time_point now) {
  if (now >= silent_until_) return std::nullopt;
  return Error{fmt::format(kNoAnswer, timeout_.count())};
}

Error SecretServiceProtector::silence(std::chrono::steady_clock::time_point now) {
  silent_until_ = now + retry_after_;
  return Error{fmt::format(kNoAnswer, timeout_.count())};
}

Result<std::optional<Protector::Key>> SecretServiceProtector::find_key() {
  if (auto loaded = desktop_calls(); !loaded) return fail(loaded.error());
  std::shared_ptr<Lookup> lookup;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (auto silent = recent_silence(now)) return fail(*silent);
    // An answered lookup stays in lookup_ until it is replaced here. The zero wait tests for that
    // without blocking, so an old answer is not reused as a cache.
    if (!lookup_ ||
        lookup_->outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      auto call = std::make_shared<LookupCall>();
      lookup_ = std::make_shared<Lookup>(
          Lookup{call, call->outcome.get_future().share(), now + timeout_});
      worker_.post([call] {
        calls().password_lookup(&kTokenKeySchema, call->cancellable, lookup_done,
                                new std::shared_ptr<LookupCall>(call), "purpose", kPurpose,
                                nullptr);
      });
    }
    // The local copy keeps this lookup alive while the mutex is free, when another caller may
    // replace or reset lookup_.
    lookup = lookup_;
  }
  const bool answered = lookup->outcome.wait_until(lookup->deadline) == std::future_status::ready;
  std::lock_guard lock(mutex_);
  // Once one sharer has given up, all do, with the same text: the outcome a sharer may still
  // see is the cancellation.
  if (lookup->timed_out) return fail(Error{fmt::format(kNoAnswer, timeout_.count())});
  if (answered) return lookup->outcome.get();
  lookup->timed_out = true;
  // The call is cancelled and left to finish on its own.
  calls().cancellable_cancel(lookup->call->cancellable);
  // The lookup may have been answered just after the wait ended and another caller may have
  // started a new one; that one must stay.
  if (lookup_ == lookup) lookup_.reset();
  return fail(silence(std::chrono::steady_clock::now()));
}

Result<void> SecretServiceProtector::store_key(const Key& key) {
  if (auto loaded = desktop_calls(); !loaded) return fail(loaded.error());
  {
    std::lock_guard lock(mutex_);
    if (auto silent = recent_silence(std::chrono::steady_clock::now())) return fail(*silent);
  }
  auto call = std::make_shared<StoreCall>();
  std::future<Result<void>> outcome = call->outcome.get_future();
  // Captures copies, because after a time-out store_key() can return before this work has run, and
  // a reference to the caller's key could then dangle.
  worker_.post([call, key] {
    SecretValue* value =
        calls().value_new(reinterpret_cast<const gchar*>(key.data()),
                          static_cast<gssize>(key.size()), "application/octet-stream");
    calls().password_store_binary(
        &kTokenKeySchema, SECRET_COLLECTION_DEFAULT, kLabel, value, call->cancellable, store_done,
        new std::shared_ptr<StoreCall>(call), "purpose", kPurpose, nullptr);
    calls().value_unref(value);
  });
  const bool answered = outcome.wait_for(timeout_) == std::future_status::ready;
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (answered) {
    Result<void> stored = outcome.get();
    // A store ended by another call's time-out (they share the service's set-up) reports it.
    if (!stored) {
      if (auto silent = recent_silence(now)) return fail(*silent);
    }
    return stored;
  }
  // The cancellation may come too late to stop the write, so a time-out does not prove that the
  // keyring is unchanged.
  calls().cancellable_cancel(call->cancellable);
  return fail(silence(now));
}

}  // namespace velmor::platform
