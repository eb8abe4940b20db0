#pragma once
// Damaged settings files moved aside for inspection: unique names in time order, a few kept.
#include <filesystem>
#include <string>
#include <vector>

namespace engine::damaged_copies {

// Moves `file`, with its -wal and -shm, to `file`.broken-<UTC time>-<n>, never over a name
// already taken. Returns the new path, or an empty one with `error` set.
std::filesystem::path move_aside(const std::filesystem::path& file, std::string& error);

// Removes the oldest copies of `file` beyond the newest `keep`; returns what it removed.
std::vector<std::filesystem::path> prune(const std::filesystem::path& file, int keep);

}  // namespace engine::damaged_copies
