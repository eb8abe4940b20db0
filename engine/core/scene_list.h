/*
 * Keeps the scene entries in the order they were added and looks them up by index or by any of an
 * entry's names; the first match wins.
 */
#pragma once
// The scenes that exist: each has a build index, names and a builder.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SceneEntry {
  int index = 0;
  std::vector<std::string> names;
  std::function<void()> build;
  const std::string& name() const {
    static const std::string none;
    return names.empty() ? none : names.front();
  }
};

class SceneList {
 public:
  void add(int index, std::vector<std::string> names, std::function<void()> build) {
    entries_.push_back({index, std::move(names), std::move(build)});
  }
  // The pointer leads into the vector, so a later add can leave it dangling; add every scene
  // before keeping one.
  const SceneEntry* find(int index) const {
    for (auto& e : entries_)
      if (e.index == index) return &e;
    return nullptr;
  }
  const SceneEntry* find(std::string_view name) const {
    for (auto& e : entries_)
      for (auto& n : e.names)
        if (n == name) return &e;
    return nullptr;
  }
  const std::vector<SceneEntry>& entries() const { return entries_; }

 private:
  std::vector<SceneEntry> entries_;
};

}  // namespace engine
