// The Secret Service key store in this process's own forked children (each needs its own session
// bus connection): a key round trip, and the time-out when the service never answers.
#include "platform/services/secret_service_protector.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/keyring_daemon.h"
#include "support/private_bus.h"
#include "support/temp_home.h"

namespace velmor::platform {
namespace {

using testing::KeyringDaemon;
using testing::PrivateBus;
using testing::TempHome;

// Fills the key with a byte pattern that depends on the seed: seed 1 gives 1, 30, 63 and so on,
// seed 2 gives 2, 29, 60. Two different seeds differ in every byte, so keys cannot be mistaken for
// each other.
Protector::Key key_of(std::uint8_t seed) {
  Protector::Key key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed ^ (i * 31));
  return key;
}

// Child side: prints what went wrong and answers 1, or answers 0.
int check(bool ok, const char* what) {
  // The child's verdict reaches the test only as an exit code, so the reason goes to stderr.
  if (!ok) std::fprintf(stderr, "failed: %s\n", what);
  return ok ? 0 : 1;
}

TEST(SecretServiceProtectorTest, StoresAndFindsTheKey) {
  TempHome home;
  PrivateBus bus(home.root());
  KeyringDaemon keyring(bus, home.home(), "pw");
  const int code = testing::run_in_child([&] {
    // Set before the protector is used, so that it connects to the private bus. The change stays
    // in the child and does not reach the test process.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    SecretServiceProtector protector(std::chrono::seconds(10));
    auto none = protector.find_key();
    // The outer result says the lookup worked and the inner optional says no key was there; an
    // error would fail this check. Each check that fails gives 1, which ends the child at once.
    if (int c = check(none.has_value() && !none->has_value(), "no key at first")) return c;
    if (int c = check(protector.store_key(key_of(1)).has_value(), "first store")) return c;
    auto first = protector.find_key();
    // Compares an optional with a key, so a lookup that succeeds without finding one counts as
    // unequal.
    if (int c = check(first && *first == key_of(1), "first key found")) return c;
    if (int c = check(protector.store_key(key_of(2)).has_value(), "second store")) return c;
    auto second = protector.find_key();
    return check(second && *second == key_of(2), "the second store replaced the key");
  });
  EXPECT_EQ(code, 0);
}

TEST(SecretServiceProtectorTest, GivesUpOnAServiceThatNeverAnswers) {
  TempHome home;
  PrivateBus bus(home.root());
  KeyringDaemon keyring(bus, home.home(), "pw");
  keyring.freeze();
  const int code = testing::run_in_child([&] {
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    SecretServiceProtector protector(std::chrono::milliseconds(1500));
    const auto started = std::chrono::steady_clock::now();
    auto stored = protector.store_key(key_of(1));
    auto found = protector.find_key();
    const auto waited = std::chrono::steady_clock::now() - started;
    // The message carries the time-out in milliseconds, so it must match the value given to the
    // protector above.
    const std::string want = "the Secret Service did not answer within 1500 ms";
    if (int c = check(!stored && stored.error().text == want, "store times out")) return c;
    if (int c = check(!found && found.error().text == want, "lookup times out")) return c;
    // Two full time-outs take about 3 s; the wide bound only catches a call that hangs.
    return check(waited < std::chrono::seconds(20), "both gave up in time");
  });
  EXPECT_EQ(code, 0);
}

TEST(SecretServiceProtectorTest, AfterATimeOutTheServiceRestsAWhile) {
  TempHome home;
  PrivateBus bus(home.root());
  KeyringDaemon keyring(bus, home.home(), "pw");
  keyring.freeze();
  const int code = testing::run_in_child([&] {
    using namespace std::chrono_literals;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    constexpr auto kTimeout = 1500ms;
    constexpr auto kRetryAfter = 2000ms;
    SecretServiceProtector protector(kTimeout, kRetryAfter);
    const std::string want = "the Secret Service did not answer within 1500 ms";
    const auto since = [](auto start) { return std::chrono::steady_clock::now() - start; };

    // Lookups that arrive together share one: all give up at its time-out, with its text.
    auto start = std::chrono::steady_clock::now();
    // Each slot starts as a successful lookup without a key, so a slot that was never filled would
    // fail the check below.
    std::vector<Result<std::optional<Protector::Key>>> found(4, std::nullopt);
    std::vector<std::thread> lookups;
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own slot of a vector that no longer grows, and the slots are read after the joins, so no
    // lock is needed.
    for (int i = 0; i < 4; ++i) lookups.emplace_back([&, i] { found[i] = protector.find_key(); });
    for (auto& lookup : lookups) lookup.join();
    for (const auto& f : found) {
      if (int c = check(!f && f.error().text == want, "a shared lookup times out")) return c;
    }
    // Four lookups one after another would take 4 × 1500 = 6000 ms, and even two rounds would
    // reach the 3000 ms limit.
    if (int c = check(since(start) < 2 * kTimeout, "the lookups waited together")) return c;

    // Right after, calls fail at once with the same text.
    start = std::chrono::steady_clock::now();
    auto again = protector.find_key();
    auto stored = protector.store_key(key_of(1));
    if (int c = check(!again && again.error().text == want, "lookup fails at once")) return c;
    if (int c = check(!stored && stored.error().text == want, "store fails at once")) return c;
    // Both calls together get 500 ms, a third of what a single real wait would take.
    if (int c = check(since(start) < kTimeout / 3, "no call waited")) return c;

    // Once the pause is over, the service is asked again.
    std::this_thread::sleep_for(kRetryAfter);
    // Restarted after the sleep, so that only the lookup itself is measured.
    start = std::chrono::steady_clock::now();
    auto later = protector.find_key();
    if (int c = check(!later && later.error().text == want, "a later lookup times out")) return c;
    // The text alone proves nothing, since a call during the pause fails with the same one. Only
    // the full 1500 ms wait shows that the service was asked again.
    return check(since(start) >= kTimeout, "the later lookup waited for the service");
  });
  EXPECT_EQ(code, 0);
}

TEST(SecretServiceProtectorTest, NoBusIsAnError) {
  const int code = testing::run_in_child([] {
    // No socket exists at this path, so connecting fails instead of timing out.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    SecretServiceProtector protector(std::chrono::seconds(10));
    auto found = protector.find_key();
    auto stored = protector.store_key(key_of(1));
    // The wording of a connection failure is left open; it only must not be empty.
    if (int c = check(!found && !found.error().text.empty(), "lookup fails")) return c;
    return check(!stored && !stored.error().text.empty(), "store fails");
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace velmor::platform
