/* Preloaded into velmor-headless by the deploy benchmark's copy run: symbolic links cannot be
   made, as for a user without the right to create them, so every deployment falls back to a
   copy. Nothing else changes. */
#include <errno.h>

int symlink(const char *target, const char *linkpath) {
  (void)target;
  (void)linkpath;
  errno = EPERM;
  return -1;
}

int symlinkat(const char *target, int dirfd, const char *linkpath) {
  (void)target;
  (void)dirfd;
  (void)linkpath;
  errno = EPERM;
  return -1;
}
