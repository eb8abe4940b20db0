#pragma once
// Web requests: asynchronous GETs served by one worker thread; answers come back on the main
// thread when the game loop calls deliver(), between frames. A request never blocks a frame.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpConfig {
  // Every request fails at once with the error "offline".
  bool offline = false;
  double connect_timeout = 5;  // seconds
  double timeout = 5;          // seconds, the whole request
  // Certificates to trust instead of the system's (tests); empty: the system's.
  std::string ca_file;
  // Opened by the worker when the first request goes out; without it every request fails.
  std::string curl_library = "libcurl.so.4";
};

struct HttpResponse {
  // No HTTP answer came: offline, refused, time-out, bad certificate, too many redirects.
  bool network_error = false;
  long status = 0;
  // Why the request failed, for the log; empty when it succeeded.
  std::string error;
  std::string body;

  // Network error or a status of 400 and above.
  bool failed() const { return network_error || status >= 400; }
};

struct HttpOptions {
  // A single read of at most this many characters (UTF-8) of the body; the rest is never
  // fetched. Negative: the whole body (up to kMaxBody bytes).
  int read_chars = -1;
};

namespace detail {
struct HttpJob;
}

// The caller's hold on one request: dropping it cancels the request, so no answer ever reaches
// an owner that is gone.
class HttpRequest {
 public:
  HttpRequest() = default;
  explicit HttpRequest(std::shared_ptr<detail::HttpJob> job) : job_(std::move(job)) {}
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest() { cancel(); }

  bool active() const { return job_ != nullptr; }
  // The answer has been delivered.
  bool done() const;
  // Valid once done().
  const HttpResponse& response() const;
  void cancel();

 private:
  std::shared_ptr<detail::HttpJob> job_;
};

class Http {
 public:
  static constexpr std::size_t kMaxBody = 1 << 20;
  static constexpr int kMaxRedirects = 5;
  using Callback = std::function<void(const HttpResponse&)>;

  explicit Http(HttpConfig config = {});
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;
  // Cancels what is still running and joins the worker.
  ~Http();

  // Starts a GET; `on_done` runs on the main thread in a later deliver() unless the returned
  // request has been dropped or cancelled by then.
  HttpRequest get(std::string url, Callback on_done = {}, HttpOptions options = {});
  // Hands finished answers to their requests and callbacks; the game loop calls it once a frame.
  void deliver();

  const HttpConfig& config() const { return config_; }

 private:
  struct Worker;
  HttpConfig config_;
  // Started on the first request that goes out.
  std::unique_ptr<Worker> worker_;
  std::vector<std::shared_ptr<detail::HttpJob>> offline_pending_;
  bool load_error_logged_ = false;
};

}  // namespace engine
