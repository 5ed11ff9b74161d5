// Entry of the desktop program.
#include "app/app.h"
#include "host/gtk/linux_host.h"

int main(int argc, char** argv) {
  velmor::host::gtk::LinuxHost host(argc, argv);
  velmor::run(host);
}
