#pragma once
// A small HTTP server on 127.0.0.1 for tests: each path answers as its route says, including
// answers that come in two reads and servers that never answer.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackReply {
  int status = 200;
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
  // Extra header lines, e.g. "Location: /next".
  std::vector<std::string> headers;
  // Reads the request and never answers.
  bool never_answer = false;
  // Sends the headers and this many bytes of the body, waits, then sends the rest.
  std::size_t first_part = std::string::npos;
  int pause_ms = 400;
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  // An unknown path answers 404.
  void route(const std::string& path, LoopbackReply reply);
  int hits(const std::string& path) const;

  // A loopback port where nothing listens: connections are refused.
  static int closed_port();

 private:
  void serve();
  void answer(int fd);
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, LoopbackReply> routes_;
  std::map<std::string, int> hits_;
  std::thread thread_;
  std::vector<std::thread> connections_;
};
