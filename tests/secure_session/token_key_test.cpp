// The token key's lookups: a load never queues behind a store's lookup-or-create, and against a
// Secret Service that never answers, several token calls together cost one time-out.
#include "secure_session/token_key.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "base/file_bytes.h"
#include "platform/services/secret_service_protector.h"
#include "secure_session/token_cipher.h"
#include "secure_session/token_store.h"
#include "support/child_process.h"
#include "support/fixed_paths.h"
#include "support/keyring_daemon.h"
#include "support/private_bus.h"
#include "support/temp_home.h"

namespace velmor::secure_session {
namespace {

using namespace std::chrono_literals;

// A secret store whose lookups wait at a gate, counting how many wait there at once.
struct GatedProtector final : platform::Protector {
  // Counts the caller, wakes wait_until_waiting, then sleeps until the gate opens. The wait
  // releases the mutex, which is what lets a second lookup come in and be counted while the first
  // is still held.
  Result<std::optional<Key>> find_key() override {
    std::unique_lock lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    --waiting;
    return key;
  }
  Result<void> store_key(const Key& k) override {
    std::lock_guard lock(mutex);
    key = k;
    return {};
  }
  // Gives up after 5 seconds and answers false, so a load that queues behind the store shows as a
  // failed expectation and not as a hang.
  bool wait_until_waiting(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return waiting >= n; });
  }
  // The gate never closes again, so a lookup that arrives later passes straight through.
  void open_gate() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
  bool open = false;
  // A key is present from the start, so the store's lookup finds one and has no need to create it.
  std::optional<Key> key = Key{7};
};

TEST(TokenKeyTest, ALoadDoesNotQueueBehindAStoresLookup) {
  GatedProtector protector;
  // Both results start as errors, so a call that never assigned its result could not pass for a
  // success.
  Result<TokenKey> stored = fail(std::string("not run"));
  Result<std::optional<TokenKey>> loaded = fail(std::string("not run"));
  std::thread store([&] { stored = token_key_for_store(protector); });
  // The load starts only once the store is held inside its lookup, which fixes the order being
  // tested.
  ASSERT_TRUE(protector.wait_until_waiting(1));
  std::thread load([&] { loaded = token_key_for_load(protector); });
  // Kept in a variable and checked after the joins, because both threads must get through the gate
  // before the test can end.
  const bool together = protector.wait_until_waiting(2);
  protector.open_gate();
  store.join();
  load.join();
  EXPECT_TRUE(together) << "the load waited for the store's lookup to finish";
  ASSERT_TRUE(stored.has_value() && loaded.has_value());
  EXPECT_EQ(*stored, TokenKey{7});
  EXPECT_EQ(*loaded, TokenKey{7});
}

// Child side: prints what went wrong and answers 1, or answers 0.
int check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "failed: %s\n", what);
  return ok ? 0 : 1;
}

TEST(TokenKeyTest, FourTokenCallsAgainstASilentServiceCostOneTimeOut) {
  testing::TempHome home;
  testing::PrivateBus bus(home.root());
  testing::KeyringDaemon keyring(bus, home.home(), "pw");
  keyring.freeze();
  const testing::FixedPaths paths(home.app_data(), home.cache_home());
  // A sealed token file, so that loads need the key.
  std::filesystem::create_directories(home.app_data());
  // The loads fail while looking up the key, before anything is decrypted, so the key used for
  // this seal does not matter.
  const auto sealed = seal_token(TokenKey{1}, "old-token");
  ASSERT_TRUE(sealed.has_value());
  ASSERT_EQ(write_file_bytes(home.app_data() / "refresh-token", *sealed), 0);

  const int code = testing::run_in_child([&] {
    // Set in the child, so the test process keeps its own bus address.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    constexpr auto kTimeout = 1500ms;
    platform::SecretServiceProtector protector(kTimeout, 10s);
    const auto started = std::chrono::steady_clock::now();
    // Each thread writes only its own slot and the slots are read after the joins, so no lock is
    // needed.
    std::vector<std::string> errors(4);
    std::vector<std::thread> calls;
    for (int i = 0; i < 4; ++i) {
      calls.emplace_back([&, i] {
        // Calls 0 and 2 store, 1 and 3 load, so both kinds share the wait.
        if (i % 2 == 0) {
          auto written = write_refresh_token_file(paths, &protector, "new-token");
          errors[i] = written ? "" : written.error().text;
        } else {
          auto read = read_refresh_token_file(paths, &protector);
          errors[i] = read ? "" : read.error().text;
        }
      });
    }
    for (auto& call : calls) call.join();
    // A shared wait takes about 1500 ms and the bound is 3000 ms; four waits in turn would take
    // 6000 ms.
    const auto waited = std::chrono::steady_clock::now() - started;
    const std::string cause = "the Secret Service did not answer within 1500 ms";
    for (int i = 0; i < 4; ++i) {
      const std::string want =
          (i % 2 == 0 ? "本地会话凭据写入失败: " : "本地会话凭据读取失败: ") + cause;
      if (int c = check(errors[i] == want, errors[i].c_str())) return c;
    }
    // One after another they would take four time-outs.
    return check(waited < 2 * kTimeout, "the calls waited for one time-out together");
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace velmor::secure_session
