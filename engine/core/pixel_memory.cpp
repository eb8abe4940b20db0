/*
 * Hands out zeroed blocks from two sources, anonymous mappings for large sizes and the C heap for
 * the rest. A header in front of each block records which source it came from, so resize and
 * release need only the caller's pointer. A running total follows the mapped bytes through every
 * map, shrink and release.
 */
#include "engine/core/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine::pixel_memory {
namespace {

// Each block starts with its header; the caller's memory follows it, 16-byte aligned.
struct alignas(16) Header {
  std::size_t span;  // whole mapping, header included; 0 for a block in the heap
  std::size_t bytes;
};

std::atomic<std::size_t> mapped{0};

std::size_t page_size() {
  static const std::size_t page = [] {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
  }();
  return page;
}

// Header plus bytes, rounded up to whole pages. With 4096-byte pages and a 16-byte header, 16384
// bytes need 5 pages, 20480 bytes.
std::size_t spanning(std::size_t bytes) {
  const std::size_t page = page_size();
  return (sizeof(Header) + bytes + page - 1) / page * page;
}

Header* header_of(void* block) { return static_cast<Header*>(block) - 1; }

void* map(std::size_t bytes) {
  const std::size_t span = spanning(bytes);
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  mapped += span;
  auto* h = static_cast<Header*>(p);
  *h = {span, bytes};
  return h + 1;
}

void* in_heap(std::size_t bytes) {
  auto* h = static_cast<Header*>(std::calloc(1, sizeof(Header) + bytes));
  if (!h) return nullptr;
  *h = {0, bytes};
  return h + 1;
}

}  // namespace

void* allocate(std::size_t bytes) {
  // Keeps the sums with the header and page size from wrapping round to a small number.
  if (bytes > SIZE_MAX / 2) return nullptr;
  return bytes >= kMappedBytes ? map(bytes) : in_heap(bytes);
}

void* resize(void* block, std::size_t bytes) {
  if (!block) return allocate(bytes);
  if (bytes > SIZE_MAX / 2) return nullptr;
  Header* h = header_of(block);
  // A mapped block that shrinks stays mapped, even below kMappedBytes; the header's span, not the
  // size, decides how it is freed.
  if (h->span != 0) {
    const std::size_t span = spanning(bytes);
    if (span <= h->span) {
      // Shrinking in place: the pages past the new end go back at once.
      if (span < h->span) {
        munmap(reinterpret_cast<char*>(h) + span, h->span - span);
        mapped -= h->span - span;
        h->span = span;
      }
      h->bytes = bytes;
      return block;
    }
  } else if (bytes < kMappedBytes) {
    auto* grown = static_cast<Header*>(std::realloc(h, sizeof(Header) + bytes));
    if (!grown) return nullptr;
    // realloc leaves the added tail unset. The header moved along with the block and still holds
    // the old size, so the tail is zeroed before bytes is updated.
    if (bytes > grown->bytes) std::memset(reinterpret_cast<char*>(grown + 1) + grown->bytes, 0, bytes - grown->bytes);
    grown->bytes = bytes;
    return grown + 1;
  }
  // Moving between the heap and mapped pages, or growing a mapping.
  void* moved = allocate(bytes);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(bytes, h->bytes));
  release(block);
  return moved;
}

void release(void* block) {
  if (!block) return;
  Header* h = header_of(block);
  if (h->span == 0) {
    std::free(h);
    return;
  }
  // The header lies inside the mapping, so its span must be read before munmap.
  mapped -= h->span;
  munmap(h, h->span);
}

std::size_t mapped_bytes() { return mapped.load(); }

}  // namespace engine::pixel_memory
