#pragma once
// One thread that reads pictures for a renderer, so that a frame never waits for a file.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class DecodeWorker {
 public:
  DecodeWorker();
  // Jobs not started yet are dropped; the one running is finished.
  ~DecodeWorker();
  DecodeWorker(const DecodeWorker&) = delete;
  DecodeWorker& operator=(const DecodeWorker&) = delete;

  // Runs `job` on the worker, in the order posted. A job must not log or touch the
  // main thread's state; it leaves its result where the main thread looks for it.
  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
