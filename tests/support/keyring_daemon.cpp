// KeyringDaemon: gnome-keyring-daemon --foreground --unlock --components=secrets.
#include "support/keyring_daemon.h"

#include <signal.h>

#include <cstdlib>
#include <stdexcept>

namespace velmor::testing {

// Runs gnome-keyring-daemon as a child on the test's bus and returns only once the Secret Service
// name has an owner. The bus is polled only after the daemon's first output line, so a daemon that
// prints nothing fails without that second wait. A throw here still destroys `daemon_`, since it
// is already a constructed member.
KeyringDaemon::KeyringDaemon(const PrivateBus& bus, const std::filesystem::path& home,
                             const std::string& password) {
  const char* path = std::getenv("PATH");
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock",
                               "--components=secrets"},
      std::map<std::string, std::string>{{"HOME", home.string()},
                                         {"XDG_DATA_HOME", (home / ".local/share").string()},
                                         {"PATH", path != nullptr ? path : "/usr/bin:/bin"},
                                         {"DBUS_SESSION_BUS_ADDRESS", bus.address()}},
      password);
  // It prints its environment once it is set up.
  if (!daemon_->read_line(std::chrono::seconds(20)) ||
      !bus.wait_for_name("org.freedesktop.secrets")) {
    throw std::runtime_error("gnome-keyring-daemon did not start");
  }
}

// The stopped process still exists and keeps its bus connection, so org.freedesktop.secrets stays
// owned and callers hang instead of getting an error.
void KeyringDaemon::freeze() { kill(daemon_->pid(), SIGSTOP); }

}  // namespace velmor::testing
