// Entry of velmor-headless.
#include <cstdio>
#include <iostream>

#include "app/app.h"
#include "host/headless/headless_host.h"

// Runs the app through a headless host on standard input and output.
int main() {
  std::ios::sync_with_stdio(false);
  velmor::host::headless::HeadlessHost host(std::cin, stdout);
  velmor::run(host);
}
