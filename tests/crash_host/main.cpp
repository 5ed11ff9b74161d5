// Entry of velmor-headless-crashpoints, a test program: velmor-headless whose file, link and
// database steps are counted from the moment start-up has finished, so that a test can kill a
// command at any step of its own (see crash_points.h) and then start the real program on what is
// left. Start-up itself is never interrupted here.
#include <cstdio>
#include <iostream>

#include "app/app.h"
#include "app/host.h"
#include "crash_points.h"
#include "host/headless/headless_host.h"

namespace {

// The headless host, with the counting armed once the setup hook has returned.
class CrashPointHost final : public velmor::Host {
 public:
  CrashPointHost(std::istream& input, std::FILE* output) : inner_(input, output) {}

  velmor::platform::Platform platform() override { return inner_.platform(); }

  int run(const velmor::AppContext& context, velmor::AppHandle& app,
          const velmor::SetupHook& setup) override {
    return inner_.run(context, app, [&setup](velmor::AppHandle& handle) {
      auto ready = setup(handle);
      velmor::crash_points::arm();
      return ready;
    });
  }

 private:
  velmor::host::headless::HeadlessHost inner_;
};

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  CrashPointHost host(std::cin, stdout);
  velmor::run(host);
}
