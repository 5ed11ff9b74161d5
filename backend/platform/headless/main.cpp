// Entry of velmor-headless.
#include <cstdio>
#include <iostream>

#include "app.h"
#include "platform/headless/headless_host.h"

// Runs the application on a headless host over standard input and output.
int main() {
  std::ios::sync_with_stdio(false);
  velmor::platform::HeadlessHost host(std::cin, stdout);
  velmor::run(host);
}
