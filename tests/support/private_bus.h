// A private session bus for one test: no service can be activated on it, so the test decides
// which desktop services exist (a keyring daemon, a fake notification server, none at all).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "support/child_process.h"

namespace velmor::testing {

class PrivateBus {
 public:
  // Starts dbus-daemon with a configuration written into `folder`.
  explicit PrivateBus(const std::filesystem::path& folder);

  // The value for DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  // Waits until `name` has an owner on the bus; false after `timeout`.
  bool wait_for_name(const std::string& name,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace velmor::testing
