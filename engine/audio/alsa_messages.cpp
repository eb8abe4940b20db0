#include "engine/audio/alsa_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#define MQ_ALSA_HOOK 1
#endif

namespace engine::alsa_messages {
namespace {

struct Caught {
  std::mutex mutex;
  // The last message says most: ALSA gives up with it ("Unknown PCM default") after trying
  // names and cards whose failures it would otherwise have kept quiet. The rest are counted.
  std::string last;
  int earlier = 0;
};

// Never destroyed: ALSA may still speak while the process ends.
Caught& caught() {
  static Caught* c = new Caught;
  return *c;
}

// ALSA's handler type: file, line, function, error number, then a printf format.
using Handler = void (*)(const char*, int, const char*, int, const char*, ...);

void on_message(const char*, int, const char*, int err, const char* fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  Caught& c = caught();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.last.empty()) ++c.earlier;
  c.last = text;
  if (err != 0) c.last += std::string(": ") + std::strerror(err < 0 ? -err : err);
}

}  // namespace

void capture() {
#ifdef MQ_ALSA_HOOK
  // The same library SDL opens; kept open so the handler stays in place.
  static void* lib = dlopen("libasound.so.2", RTLD_NOW);
  if (!lib) return;
  using Setter = int (*)(Handler);
  if (auto set = reinterpret_cast<Setter>(dlsym(lib, "snd_lib_error_set_handler"))) set(on_message);
#endif
}

std::string take() {
  Caught& c = caught();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.last.empty()) return {};
  std::string line = "ALSA said: " + c.last;
  if (c.earlier > 0) line += " (after " + std::to_string(c.earlier) + " other messages)";
  c.last.clear();
  c.earlier = 0;
  return line;
}

}  // namespace engine::alsa_messages
