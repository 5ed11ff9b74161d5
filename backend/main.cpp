// Entry of the desktop program.
#include "app.h"
#include "platform/linux/linux_host.h"

int main(int argc, char** argv) {
  velmor::platform::desktop::LinuxHost host(argc, argv);
  velmor::run(host);
}
