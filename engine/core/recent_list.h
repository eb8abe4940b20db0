#pragma once
// A record of the most recent entries only, so that a long run does not keep everything it saw.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RecentList {
 public:
  explicit RecentList(std::size_t capacity) : capacity_(capacity) {}

  void push(T value) {
    // Entries are few per second and the list is short: dropping from the front is cheap enough.
    if (items_.size() >= capacity_) items_.erase(items_.begin());
    items_.push_back(std::move(value));
    ++total_;
  }
  void clear() { items_.clear(); }

  // Oldest first.
  const std::vector<T>& items() const { return items_; }
  std::size_t capacity() const { return capacity_; }
  // Everything pushed, the forgotten entries included.
  std::size_t total() const { return total_; }

 private:
  std::size_t capacity_;
  std::vector<T> items_;
  std::size_t total_ = 0;
};

}  // namespace engine
