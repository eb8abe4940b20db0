#pragma once
// InstanceLock: one running game per data folder, held for the life of the process.
#include <filesystem>
#include <string>

namespace engine {

class InstanceLock {
 public:
  enum class State {
    Held,      // this process owns the folder
    Taken,     // another process owns it
    Unlocked,  // no lock could be made (e.g. a read-only folder); the game runs without one
  };

  // Takes the lock file in `folder` (made if missing) without waiting. The kernel drops the
  // lock when the process ends in any way, kill -9 included, so a stale file never blocks.
  explicit InstanceLock(const std::filesystem::path& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // The holder's process id as it wrote it, or 0 when unknown.
  long holder() const { return holder_; }
  // Why there is no lock, for the log.
  const std::string& problem() const { return problem_; }
  std::filesystem::path file() const { return file_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  State state_ = State::Unlocked;
  long holder_ = 0;
  std::string problem_;
};

}  // namespace engine
