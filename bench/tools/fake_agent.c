/* A stand-in agent program for the detection benchmark: answers "--version" after
   FAKE_AGENT_DELAY_MS milliseconds. One small static process, so the benchmark measures the
   detection rather than a shell starting a second program to sleep. */
#include <stdio.h>
#include <time.h>

int main(void) {
  struct timespec delay = {FAKE_AGENT_DELAY_MS / 1000, (FAKE_AGENT_DELAY_MS % 1000) * 1000000L};
  nanosleep(&delay, NULL);
  puts("fake-agent 1.0.0");
  return 0;
}
