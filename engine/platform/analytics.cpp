/*
 * Queues analytics events on the calling thread and writes them to a file on a worker thread.
 * custom_event builds the JSON text and pushes it under mutex_; run swaps out the whole queue,
 * writes it with the lock released and then signals idle_, on which flush waits. After a failed
 * write failed_ stays set and later events are dropped.
 */
#include "engine/platform/analytics.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/game.h"
#include "engine/core/log.h"

namespace engine {

FileAnalyticsSink::FileAnalyticsSink(std::filesystem::path file) : file_(std::move(file)) {
  worker_ = std::thread([this] { run(); });
}

// Stopping discards nothing: run leaves its loop once the queue is empty, so join waits for the
// last batch.
FileAnalyticsSink::~FileAnalyticsSink() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void FileAnalyticsSink::custom_event(const std::string& name, const EventData& data) {
  nlohmann::json line;
  line["time"] =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  if (Game::exists()) line["clock"] = Game::get().time().now();
  line["name"] = name;
  line["data"] = nlohmann::json::object();
  for (auto& [k, v] : data) line["data"][k] = v;
  std::string text = line.dump();
  log::trace("analytics " + text);
  {
    std::lock_guard lock(mutex_);
    if (failed_) {
      report_failure();
      return;
    }
    lines_.push_back(std::move(text));
  }
  wake_.notify_one();
}

// Both callers hold mutex_, which guards failed_.
void FileAnalyticsSink::report_failure() {
  if (reported_) return;
  reported_ = true;
  log::error("analytics: cannot write " + file_.string() + "; events are dropped from now on");
}

void FileAnalyticsSink::flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return lines_.empty() && !busy_; });
  if (failed_) report_failure();
}

void FileAnalyticsSink::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !lines_.empty(); });
    if (lines_.empty() && stop_) break;
    std::deque<std::string> batch;
    batch.swap(lines_);
    // Covers the time when lines_ is already empty but the batch is not yet written; without it
    // flush would return too early.
    busy_ = true;
    lock.unlock();
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::FILE* f = std::fopen(file_.string().c_str(), "a");
    bool ok = f != nullptr;
    for (auto& l : batch)
      if (ok) ok = std::fprintf(f, "%s\n", l.c_str()) > 0;
    // Closing writes out buffered text, so a full disk may show up here first.
    if (f) ok = (std::fclose(f) == 0) && ok;
    lock.lock();
    busy_ = false;
    if (!ok && !failed_) {
      // One error, then events are dropped; the game goes on.
      // The log belongs to the main thread, which reports it at its next event.
      failed_ = true;
      lines_.clear();
    }
    idle_.notify_all();
  }
}

}  // namespace engine
