#pragma once
// Memory for pixels, kept out of the heap that holds the game's small objects.
//
// Pictures, their kept copies and coloured copies come and go with every scene, in many
// sizes. In the heap, the small objects a scene leaves between them kept its pages
// resident after they were freed: an hour of roaming play grew the heap by 3 MB that held
// nothing. Blocks of kMappedBytes and more are mapped pages of their own instead, given
// back to the system the moment they are freed; smaller ones stay in the heap.
#include <cstddef>

namespace engine::pixel_memory {

inline constexpr std::size_t kMappedBytes = 16 * 1024;

// At least `bytes` of zeroed memory, aligned to 16 bytes; null when there is none.
void* allocate(std::size_t bytes);
// The block cut or grown to `bytes`, its first `bytes` kept; null (the block left as it was)
// when there is no memory. A null block allocates.
void* resize(void* block, std::size_t bytes);
// Frees a block from allocate or resize; null is ignored.
void release(void* block);

// Bytes in mapped blocks now, pages rounded up: for tests and the bench.
std::size_t mapped_bytes();

}  // namespace engine::pixel_memory
