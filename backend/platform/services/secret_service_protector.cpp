// Lookup and store through libsecret's asynchronous calls, waited for with a time-out.
#include "platform/services/secret_service_protector.h"

#include <fmt/format.h>
#include <libsecret/secret.h>

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <utility>

namespace velmor::platform {
namespace {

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

// One call in flight: its outcome, and the means to cancel it.
template <class T>
struct PendingCall {
  std::promise<Result<T>> outcome;
  GCancellable* cancellable = g_cancellable_new();
  ~PendingCall() { g_object_unref(cancellable); }
};

std::string take_error(GError* error) {
  std::string text = error->message != nullptr ? error->message : "unknown Secret Service error";
  g_error_free(error);
  return text;
}

// Starts `start(call)` on the worker and waits for its outcome; on time-out the call is
// cancelled and left to finish on its own.
template <class T, class Start>
Result<T> run_call(GlibWorker& worker, std::chrono::milliseconds timeout, Start start) {
  auto call = std::make_shared<PendingCall<T>>();
  std::future<Result<T>> outcome = call->outcome.get_future();
  worker.post([call, start] { start(call); });
  if (outcome.wait_for(timeout) == std::future_status::ready) return outcome.get();
  g_cancellable_cancel(call->cancellable);
  return fail(fmt::format("the Secret Service did not answer within {} ms", timeout.count()));
}

using LookupCall = PendingCall<std::optional<Protector::Key>>;
using StoreCall = PendingCall<void>;

void lookup_done(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<LookupCall>> call(
      static_cast<std::shared_ptr<LookupCall>*>(data));
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_finish(result, &error);
  if (error != nullptr) {
    (*call)->outcome.set_value(fail(take_error(error)));
    return;
  }
  std::optional<Protector::Key> key;
  if (value != nullptr) {
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    if (length == Protector::Key{}.size()) {
      key.emplace();
      std::memcpy(key->data(), bytes, length);
    }
    secret_value_unref(value);
  }
  (*call)->outcome.set_value(key);
}

void store_done(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<StoreCall>> call(static_cast<std::shared_ptr<StoreCall>*>(data));
  GError* error = nullptr;
  if (!secret_password_store_finish(result, &error)) {
    (*call)->outcome.set_value(fail(take_error(error)));
    return;
  }
  (*call)->outcome.set_value(Result<void>());
}

}  // namespace

Result<std::optional<Protector::Key>> SecretServiceProtector::find_key() {
  return run_call<std::optional<Key>>(worker_, timeout_, [](std::shared_ptr<LookupCall> call) {
    secret_password_lookup(&kTokenKeySchema, call->cancellable, lookup_done,
                           new std::shared_ptr<LookupCall>(call), "purpose", kPurpose, nullptr);
  });
}

Result<void> SecretServiceProtector::store_key(const Key& key) {
  return run_call<void>(worker_, timeout_, [key](std::shared_ptr<StoreCall> call) {
    SecretValue* value =
        secret_value_new(reinterpret_cast<const gchar*>(key.data()),
                         static_cast<gssize>(key.size()), "application/octet-stream");
    secret_password_store_binary(
        &kTokenKeySchema, SECRET_COLLECTION_DEFAULT, kLabel, value, call->cancellable, store_done,
        new std::shared_ptr<StoreCall>(call), "purpose", kPurpose, nullptr);
    secret_value_unref(value);
  });
}

}  // namespace velmor::platform
