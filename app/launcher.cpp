// The installed `mindquarry` command: starts the game installed beside it with glibc's
// per-thread caches of freed small blocks turned off. Those caches made the heap creep over long
// play (5 MiB after an hour instead of 2.5), and glibc reads the setting only from the
// environment a program starts with, so it is set here, one exec before the game.
//
// Plain C library only: this runs before every start, and loading the C++ runtime twice would
// cost the first picture a millisecond for nothing.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/launcher_env.h"

// Where the game is, from the folder of this launcher (set by the build from the install dirs).
#ifndef MINDQUARRY_GAME_FROM_LAUNCHER
#define MINDQUARRY_GAME_FROM_LAUNCHER "../libexec/mindquarry/mindquarry"
#endif

namespace {

int fail(const char* what, const char* path) {
  std::fprintf(stderr, "mindquarry: %s %s: %s\n", what, path, std::strerror(errno));
  return 127;
}

}  // namespace

int main(int, char** argv) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return fail("cannot tell where it is installed from", "/proc/self/exe");
  self[n] = '\0';
  *std::strrchr(self, '/') = '\0';  // the kernel's path is absolute, so there is a slash

  char beside[PATH_MAX];
  if (std::snprintf(beside, sizeof beside, "%s/%s", self, MINDQUARRY_GAME_FROM_LAUNCHER) >= int(sizeof beside)) {
    errno = ENAMETOOLONG;
    return fail("cannot start the game in", self);
  }
  char game[PATH_MAX];
  if (!realpath(beside, game)) return fail("cannot find the game at", beside);

  // A caller's own cache count wins; other settings of theirs are kept.
  const char* tunables = std::getenv(launcher_env::kTunables);
  if (!launcher_env::sets_cache_count(tunables)) {
    char joined[4096];
    int len = tunables && *tunables
                  ? std::snprintf(joined, sizeof joined, "%s:%s", tunables, launcher_env::kCachesOff)
                  : std::snprintf(joined, sizeof joined, "%s", launcher_env::kCachesOff);
    // Too long a setting of the caller's own is left as it stands rather than cut.
    if (len < int(sizeof joined)) {
      if (setenv(launcher_env::kTunables, joined, 1) != 0 || setenv(launcher_env::kAddedMark, "1", 1) != 0)
        return fail("cannot set", launcher_env::kTunables);
    }
  }

  // The game finds its assets from its own path, so it is started under that name.
  argv[0] = game;
  execv(game, argv);
  return fail("cannot start the game", game);
}
