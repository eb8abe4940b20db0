#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

int bind_loopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then reads back which one it chose.
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind failed");
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

void send_all(int fd, const std::string& s) {
  std::size_t off = 0;
  while (off < s.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole test process.
    ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listen_fd_ = bind_loopback(port_);
  ::listen(listen_fd_, 16);
  if (::pipe(stop_pipe_) != 0) throw std::runtime_error("pipe failed");
  // Started last, because serve() polls both the listening socket and the pipe.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The flag is set before the write, so a thread woken by the pipe sees it. The byte is never
  // read, which keeps the pipe readable for every poll. Joining the accept thread first means
  // connections_ can no longer grow while it is walked.
  stopping_ = true;
  [[maybe_unused]] ssize_t n = ::write(stop_pipe_[1], "x", 1);
  thread_.join();
  for (auto& t : connections_) t.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::route(const std::string& path, LoopbackReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(reply);
}

int LoopbackServer::hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

int LoopbackServer::closed_port() {
  int port = 0;
  // Bound but never listening: a connection to it is refused.
  int fd = bind_loopback(port);
  ::close(fd);
  return port;
}

void LoopbackServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    ::poll(fds, 2, -1);
    if (stopping_) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    connections_.emplace_back([this, fd] {
      answer(fd);
      ::close(fd);
    });
  }
}

void LoopbackServer::answer(int fd) {
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    // The 5 seconds apply to each wait, not to the whole request.
    if (::poll(fds, 2, 5000) <= 0 || stopping_) return;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<std::size_t>(n));
  }
  auto sp1 = request.find(' ');
  auto sp2 = request.find(' ', sp1 + 1);
  // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, giving "/a?x=1": a query string is part
  // of the route and hit key.
  std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
  LoopbackReply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the lookup, so 404s and requests left unanswered count too.
    ++hits_[path];
    auto it = routes_.find(path);
    if (it == routes_.end())
      reply = LoopbackReply{.status = 404, .body = "not here"};
    else
      reply = it->second;
  }
  if (reply.never_answer) {
    // Holds the connection open until the test ends.
    pollfd stop{stop_pipe_[0], POLLIN, 0};
    ::poll(&stop, 1, -1);
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  if (reply.status != 204) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "Content-Type: " + reply.content_type + "\r\nConnection: close\r\n";
  for (const auto& h : reply.headers) head += h + "\r\n";
  head += "\r\n";
  // The default first_part is npos, so the reply goes out whole. With a 10-byte body and
  // first_part 4, the client gets Content-Length 10 and 4 bytes, then the other 6 after pause_ms.
  if (reply.first_part < reply.body.size()) {
    send_all(fd, head + reply.body.substr(0, reply.first_part));
    pollfd stop{stop_pipe_[0], POLLIN, 0};
    // A positive result means shutdown, so the rest of the body is dropped.
    if (::poll(&stop, 1, reply.pause_ms) > 0) return;
    send_all(fd, reply.body.substr(reply.first_part));
  } else {
    send_all(fd, head + (reply.status == 204 ? "" : reply.body));
  }
}
