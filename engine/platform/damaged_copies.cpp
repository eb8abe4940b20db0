#include "engine/platform/damaged_copies.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace engine::damaged_copies {
namespace fs = std::filesystem;
namespace {

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

fs::path with_suffix(const fs::path& p, const std::string& suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Renames without ever replacing what is already there.
bool rename_no_replace(const fs::path& from, const fs::path& to, int& err) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err != EINVAL && err != ENOSYS) return false;
  // Without the flag: a hard link fails when the name is taken, then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) {
    err = errno;
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

std::string utc_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
  return buf;
}

}  // namespace

fs::path move_aside(const fs::path& file, std::string& error) {
  std::string stamp = utc_stamp();
  // Counting on from the newest copy of this second keeps the names in time order even
  // after older ones were removed.
  std::string same_second = file.filename().string() + ".broken-" + stamp + "-";
  int next = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder_of(file), ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(same_second, 0) == 0) next = std::max(next, std::atoi(name.c_str() + same_second.size()) + 1);
  }
  fs::path aside;
  int err = 0;
  bool moved = false;
  for (int n = next; n < next + 1000 && !moved; ++n) {
    char count[16];
    std::snprintf(count, sizeof count, "%03d", n);
    aside = with_suffix(file, ".broken-" + stamp + "-" + count);
    moved = rename_no_replace(file, aside, err);
    if (!moved && err != EEXIST) break;
  }
  if (!moved) {
    error = std::strerror(err);
    return {};
  }
  // The log belongs to the damaged file and must never be replayed into a fresh one.
  for (const char* side : {"-wal", "-shm"}) {
    if (!fs::exists(with_suffix(file, side), ec)) continue;
    if (!rename_no_replace(with_suffix(file, side), with_suffix(aside, side), err))
      fs::remove(with_suffix(file, side), ec);
  }
  return aside;
}

std::vector<fs::path> prune(const fs::path& file, int keep) {
  std::string prefix = file.filename().string() + ".broken-";
  std::vector<std::string> copies;
  std::error_code ec;
  fs::path folder = folder_of(file);
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // A copy's -wal and -shm go with it.
    for (std::string side : {"-wal", "-shm"})
      if (name.size() > side.size() && name.ends_with(side)) name.resize(name.size() - side.size());
    copies.push_back(name);
  }
  std::sort(copies.begin(), copies.end());
  copies.erase(std::unique(copies.begin(), copies.end()), copies.end());
  std::vector<fs::path> removed;
  // Stamps sort by time, so the oldest go first.
  for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(keep, 0)) < copies.size(); ++i) {
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(folder / (copies[i] + side), ec);
    removed.push_back(folder / copies[i]);
  }
  return removed;
}

}  // namespace engine::damaged_copies
