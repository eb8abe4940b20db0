#pragma once
// The malloc setting the installed launcher adds to the game's environment, and how the game
// takes it out again: the programs the game starts (the browser for the store's page) get the
// caller's environment, not the game's malloc setting. C library only, as the launcher is.
#include <cstdlib>
#include <cstring>

namespace launcher_env {

inline constexpr char kTunables[] = "GLIBC_TUNABLES";
inline constexpr char kCacheCount[] = "glibc.malloc.tcache_count";
inline constexpr char kCachesOff[] = "glibc.malloc.tcache_count=0";
// Set by the launcher only when it added kCachesOff at the end of the caller's GLIBC_TUNABLES.
inline constexpr char kAddedMark[] = "MINDQUARRY_ADDED_TUNABLE";

// GLIBC_TUNABLES is name=value pairs joined by ':'.
inline bool sets_cache_count(const char* tunables) {
  const std::size_t name = sizeof kCacheCount - 1;
  for (const char* p = tunables; p && *p;) {
    if (std::strncmp(p, kCacheCount, name) == 0 && p[name] == '=') return true;
    const char* end = std::strchr(p, ':');
    p = end ? end + 1 : nullptr;
  }
  return false;
}

// Called by the game first thing, before any thread starts: its own malloc has read the setting.
inline void restore_caller_tunables() {
  if (!std::getenv(kAddedMark)) return;
  unsetenv(kAddedMark);
  const char* now = std::getenv(kTunables);
  if (!now) return;
  const std::size_t len = std::strlen(now), added = sizeof kCachesOff - 1;
  if (len == added && std::strcmp(now, kCachesOff) == 0) {
    unsetenv(kTunables);
  } else if (len > added && now[len - added - 1] == ':' && std::strcmp(now + len - added, kCachesOff) == 0) {
    char* caller = strndup(now, len - added - 1);
    if (caller) setenv(kTunables, caller, 1);
    std::free(caller);
  }
}

}  // namespace launcher_env
