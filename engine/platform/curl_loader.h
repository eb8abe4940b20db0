#pragma once
// libcurl, opened at run time: the game starts without its many libraries and plays on offline
// where it is missing. Only the functions the web layer uses are resolved.
#include <curl/curl.h>

#include <string>

namespace engine {

// decltype keeps every pointer's type the header's own, so a mismatch fails to build.
struct CurlApi {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_cleanup) multi_cleanup;
};

// Opens `library` and resolves the table, once per name for the whole process; later calls
// give the same answer. The library stays loaded: curl keeps global state in it. Slow (it maps
// a few dozen libraries), so call it off the main thread. Null when the library or one of the
// functions is missing; `error` then reads "cannot load <library>: <why>".
const CurlApi* load_curl(const std::string& library, std::string* error);

}  // namespace engine
