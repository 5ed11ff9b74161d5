// A gnome-keyring daemon (secrets component only) on a test's private bus, unlocked with a
// password, with its keyrings under the test's home.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "support/child_process.h"
#include "support/private_bus.h"

namespace velmor::testing {

class KeyringDaemon {
 public:
  // Starts the daemon and waits until it serves org.freedesktop.secrets. The first start under a
  // home creates the "login" keyring with `password`; a later start with another password leaves
  // that keyring locked.
  KeyringDaemon(const PrivateBus& bus, const std::filesystem::path& home,
                const std::string& password);
  // Stops answering (SIGSTOP): calls to the Secret Service then wait forever.
  void freeze();

 private:
  std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace velmor::testing
