#pragma once
// Where analytics events go. The default sink appends one JSON line per event to a file,
// written off the main thread.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

using EventData = std::map<std::string, std::string>;

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void custom_event(const std::string& name, const EventData& data) = 0;
};

// Keeps nothing: for runs without a data folder.
class NullAnalyticsSink : public AnalyticsSink {
 public:
  void custom_event(const std::string&, const EventData&) override {}
};

class FileAnalyticsSink : public AnalyticsSink {
 public:
  explicit FileAnalyticsSink(std::filesystem::path file);
  ~FileAnalyticsSink() override;
  void custom_event(const std::string& name, const EventData& data) override;
  // Waits until every event sent so far is on disk (or dropped); for tests and shutdown.
  void flush();
  const std::filesystem::path& file() const { return file_; }

 private:
  void run();
  void report_failure();  // main thread only
  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> lines_;
  bool busy_ = false;
  bool stop_ = false;
  bool failed_ = false;
  bool reported_ = false;
  std::thread worker_;
};

}  // namespace engine
