// PrivateBus: dbus-daemon --nofork --print-address with a configuration that allows everything
// between the test's processes and activates nothing.
#include "support/private_bus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace velmor::testing {
namespace {

// Starts a dbus-daemon from this configuration, takes the bus address from its first output line
// and hands that address to later clients. The configuration names no service folders, so a name
// gets an owner only when some process claims it. wait_for_name asks the bus itself, through a
// short-lived gdbus process per attempt.
constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::string path_variable() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

}  // namespace

PrivateBus::PrivateBus(const std::filesystem::path& folder) {
  const auto config = folder / "bus.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(config) << kConfig;
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                               "--print-address=1"},
      std::map<std::string, std::string>{{"PATH", path_variable()}});
  // --print-address=1 sends the address to standard output, where this read picks it up.
  auto address = daemon_->read_line();
  if (!address || address->empty()) throw std::runtime_error("dbus-daemon did not start");
  address_ = *address;
}

bool PrivateBus::wait_for_name(const std::string& name, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The deadline is checked only between attempts: a slow query can overrun it, and a zero timeout
  // returns false without asking.
  while (std::chrono::steady_clock::now() < deadline) {
    ChildProcess query(
        {"gdbus", "call", "--address", address_, "--dest", "org.freedesktop.DBus", "--object-path",
         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name},
        {{"PATH", path_variable()}});
    auto answer = query.read_line();
    query.wait();
    // gdbus prints the reply as a tuple, "(true,)" or "(false,)", hence the substring search.
    if (answer && answer->find("true") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace velmor::testing
