#include "engine/platform/http.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/curl_loader.h"

namespace engine {

namespace detail {
struct HttpJob {
  std::string url;
  HttpOptions options;
  Http::Callback on_done;
  // Set on the main thread; the worker drops a cancelled transfer at its next turn.
  std::atomic<bool> cancelled{false};
  // Written by the worker before the job is handed back, read on the main thread after.
  HttpResponse response;
  bool done = false;
  // Worker side only.
  CURL* easy = nullptr;
  char error_text[CURL_ERROR_SIZE] = {};
  bool read_enough = false;
};
}  // namespace detail

using detail::HttpJob;

namespace {

// Bytes of the first `chars` UTF-8 characters of `data`; a character cut by the end of the
// read is left out.
std::size_t utf8_prefix(const char* data, std::size_t size, int chars) {
  std::size_t i = 0;
  for (int n = 0; n < chars && i < size; ++n) {
    auto c = static_cast<unsigned char>(data[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > size) break;
    i += len;
  }
  return i;
}

std::size_t on_body(char* data, std::size_t one, std::size_t count, void* user) {
  auto* job = static_cast<HttpJob*>(user);
  std::size_t size = one * count;
  if (job->options.read_chars >= 0) {
    job->response.body.assign(data, utf8_prefix(data, size, job->options.read_chars));
    job->read_enough = true;
    // Returning short ends the transfer: one read is all the caller wants.
    return 0;
  }
  if (job->response.body.size() + size > Http::kMaxBody) return 0;
  job->response.body.append(data, size);
  return size;
}

}  // namespace

struct Http::Worker {
  explicit Worker(const HttpConfig& config) : config(config) {
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      wake = running;
    }
    if (wake) curl->multi_wakeup(multi);
    thread.join();
  }

  void add(std::shared_ptr<HttpJob> job) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!load_error.empty()) {
        fail(*job);
        finished.push_back(std::move(job));
        return;
      }
      incoming.push_back(std::move(job));
      wake = running;
    }
    // Until it runs, the worker polls nothing: it takes what came in as it starts.
    if (wake) curl->multi_wakeup(multi);
  }

  std::vector<std::shared_ptr<HttpJob>> take_finished() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(finished, {});
  }

  // Why libcurl could not be used; empty while it can.
  std::string why_unavailable() {
    std::lock_guard<std::mutex> lock(mutex);
    return load_error;
  }

  void run() {
    if (!start()) return;
    for (;;) {
      std::vector<std::shared_ptr<HttpJob>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) break;
        fresh = std::exchange(incoming, {});
      }
      for (auto& job : fresh) begin(std::move(job));
      drop_cancelled();
      int still_running = 0;
      curl->multi_perform(multi, &still_running);
      collect();
      // Woken early by a new request, a cancel or the end of the game.
      curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& job : active) finish_transfer(*job);
    curl->multi_cleanup(multi);
  }

  // Loads libcurl here, off the main thread; without it, fails what came in and every later
  // request, and the thread ends.
  bool start() {
    std::string error;
    curl = load_curl(config.curl_library, &error);
    if (curl) {
      multi = curl->multi_init();
      if (!multi) error = "curl_multi_init failed";
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (multi) {
      running = true;
      return true;
    }
    load_error = error;
    for (auto& job : incoming) {
      fail(*job);
      finished.push_back(std::move(job));
    }
    incoming.clear();
    return false;
  }

  // Called with mutex held.
  void fail(HttpJob& job) {
    job.response.network_error = true;
    job.response.error = load_error;
  }

  void begin(std::shared_ptr<HttpJob> job) {
    if (job->cancelled) return;
    CURL* e = curl->easy_init();
    job->easy = e;
    curl->easy_setopt(e, CURLOPT_URL, job->url.c_str());
    curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout * 1000));
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(config.timeout * 1000));
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(Http::kMaxRedirects));
    // Nothing but the web: no file:// or other schemes, not even through a redirect.
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.ca_file.empty()) curl->easy_setopt(e, CURLOPT_CAINFO, config.ca_file.c_str());
    curl->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl->easy_setopt(e, CURLOPT_USERAGENT, "mindquarry");
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, job->error_text);
    curl->easy_setopt(e, CURLOPT_PRIVATE, job.get());
    curl->multi_add_handle(multi, e);
    active.push_back(std::move(job));
  }

  void finish_transfer(HttpJob& job) {
    if (!job.easy) return;
    curl->multi_remove_handle(multi, job.easy);
    curl->easy_cleanup(job.easy);
    job.easy = nullptr;
  }

  void drop_cancelled() {
    for (std::size_t i = 0; i < active.size();) {
      if (active[i]->cancelled) {
        finish_transfer(*active[i]);
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }

  void collect() {
    int left = 0;
    while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      HttpJob* raw = nullptr;
      curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      CURLcode code = msg->data.result;
      HttpResponse& r = raw->response;
      curl->easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r.status);
      bool cut_short = code == CURLE_WRITE_ERROR && raw->read_enough;
      if (code == CURLE_WRITE_ERROR && !raw->read_enough) {
        r.network_error = true;
        r.error = "answer larger than " + std::to_string(Http::kMaxBody) + " bytes";
      } else if (code != CURLE_OK && !cut_short) {
        r.network_error = true;
        r.error = raw->error_text[0] ? raw->error_text : curl->easy_strerror(code);
      } else if (r.status >= 400) {
        r.error = "HTTP/1.1 " + std::to_string(r.status);
      }
      if (r.network_error) r.status = 0;
      for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i].get() != raw) continue;
        finish_transfer(*active[i]);
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(std::move(active[i]));
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }

  const HttpConfig& config;
  // Set by the worker before `running`; read on the main thread only once `running` is.
  const CurlApi* curl = nullptr;
  CURLM* multi = nullptr;
  std::thread thread;
  std::mutex mutex;
  bool stopping = false;                           // guarded by mutex
  bool running = false;                            // guarded by mutex
  std::string load_error;                          // guarded by mutex
  std::vector<std::shared_ptr<HttpJob>> incoming;  // guarded by mutex
  std::vector<std::shared_ptr<HttpJob>> finished;  // guarded by mutex
  std::vector<std::shared_ptr<HttpJob>> active;    // worker thread only
};

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    cancel();
    job_ = std::move(other.job_);
  }
  return *this;
}

bool HttpRequest::done() const { return job_ && job_->done; }

const HttpResponse& HttpRequest::response() const {
  static const HttpResponse none{.network_error = true, .error = "no request"};
  return job_ && job_->done ? job_->response : none;
}

void HttpRequest::cancel() {
  if (!job_) return;
  job_->cancelled = true;
  // The callback may hold its owner: let go of it now, not when the worker drops the job.
  if (!job_->done) job_->on_done = nullptr;
  job_.reset();
}

Http::Http(HttpConfig config) : config_(std::move(config)) {}

Http::~Http() {
  // The worker's destructor joins the thread and frees every transfer still running.
  worker_.reset();
  offline_pending_.clear();
}

HttpRequest Http::get(std::string url, Callback on_done, HttpOptions options) {
  auto job = std::make_shared<HttpJob>();
  job->url = std::move(url);
  job->options = options;
  job->on_done = std::move(on_done);
  log::trace("http get " + job->url);
  if (config_.offline) {
    job->response.network_error = true;
    job->response.error = "offline";
    offline_pending_.push_back(job);
  } else {
    if (!worker_) worker_ = std::make_unique<Worker>(config_);
    worker_->add(job);
  }
  return HttpRequest(std::move(job));
}

void Http::deliver() {
  std::vector<std::shared_ptr<HttpJob>> ready = std::exchange(offline_pending_, {});
  if (worker_) {
    auto finished = worker_->take_finished();
    for (auto& j : finished) ready.push_back(std::move(j));
    // Once, on the main thread (the log is not shared between threads); the game plays on
    // as if offline.
    if (!load_error_logged_ && !finished.empty()) {
      std::string why = worker_->why_unavailable();
      if (!why.empty()) {
        log::error("web: " + why);
        load_error_logged_ = true;
      }
    }
  }
  for (auto& job : ready) {
    if (job->cancelled) continue;
    job->done = true;
    const HttpResponse& r = job->response;
    log::trace("http answer " + job->url + " " + (r.network_error ? r.error : std::to_string(r.status)));
    // Moved out first: the callback may drop the request that holds this job.
    Callback cb = std::move(job->on_done);
    if (cb) cb(r);
  }
}

}  // namespace engine
