/*
 * Opens a curl library by name, fills a table of function pointers from it and runs curl's global
 * setup before anyone gets the table. Each outcome, good or bad, is kept in a process-wide map
 * under a mutex, so a name is tried once and a failed one keeps giving its first error.
 */
#include "engine/platform/curl_loader.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace engine {

namespace {

struct Loaded {
  std::unique_ptr<CurlApi> api;  // null when loading failed
  std::string error;
};

// Resolves `name` into `slot`; false (with dlerror's reason) when the library lacks it.
template <class Fn>
bool resolve(void* handle, const char* name, Fn& slot, std::string* why) {
  // Clears any older error, so that the dlerror call after a failed lookup reports this lookup and
  // not an earlier one.
  dlerror();
  void* symbol = dlsym(handle, name);
  if (!symbol) {
    const char* e = dlerror();
    *why = e ? e : std::string("no symbol ") + name;
    return false;
  }
  slot = reinterpret_cast<Fn>(symbol);
  return true;
}

Loaded open_curl(const std::string& library) {
  Loaded out;
  const std::string prefix = "cannot load " + library + ": ";
  // RTLD_NOW makes unresolved functions fail here, where the error can be returned, instead of at
  // a later call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    out.error = prefix + (e ? e : "unknown error");
    return out;
  }
  auto api = std::make_unique<CurlApi>();
  decltype(&curl_global_init) global_init = nullptr;
  std::string why;
  // The chain stops at the first missing function, so the reason names that one. A partly filled
  // table is dropped with api and never leaves this function.
  bool ok = resolve(handle, "curl_global_init", global_init, &why) &&
            resolve(handle, "curl_easy_init", api->easy_init, &why) &&
            resolve(handle, "curl_easy_setopt", api->easy_setopt, &why) &&
            resolve(handle, "curl_easy_getinfo", api->easy_getinfo, &why) &&
            resolve(handle, "curl_easy_cleanup", api->easy_cleanup, &why) &&
            resolve(handle, "curl_easy_strerror", api->easy_strerror, &why) &&
            resolve(handle, "curl_multi_init", api->multi_init, &why) &&
            resolve(handle, "curl_multi_add_handle", api->multi_add_handle, &why) &&
            resolve(handle, "curl_multi_remove_handle", api->multi_remove_handle, &why) &&
            resolve(handle, "curl_multi_perform", api->multi_perform, &why) &&
            resolve(handle, "curl_multi_poll", api->multi_poll, &why) &&
            resolve(handle, "curl_multi_wakeup", api->multi_wakeup, &why) &&
            resolve(handle, "curl_multi_info_read", api->multi_info_read, &why) &&
            resolve(handle, "curl_multi_cleanup", api->multi_cleanup, &why);
  if (!ok) {
    // Nothing of it has run yet, so it can go again.
    dlclose(handle);
    out.error = prefix + why;
    return out;
  }
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    out.error = prefix + "curl_global_init failed";
    return out;
  }
  out.api = std::move(api);
  return out;
}

}  // namespace

const CurlApi* load_curl(const std::string& library, std::string* error) {
  static std::mutex mutex;
  // Never freed: a web worker may still be ending while static objects are destroyed.
  static auto* loaded = new std::map<std::string, Loaded>;
  // Held during the load as well: a second caller waits for the result instead of running curl's
  // global setup at the same time.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = loaded->find(library);
  if (it == loaded->end()) it = loaded->emplace(library, open_curl(library)).first;
  if (!it->second.api && error) *error = it->second.error;
  // The pointer stays valid for the whole process, since entries are neither erased nor replaced.
  // It is null for a failed load.
  return it->second.api.get();
}

}  // namespace engine
