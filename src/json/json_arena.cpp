#include "json/json_arena.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/heap.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VANTOR_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VANTOR_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VANTOR_POISON(address, size) ((void)(address), (void)(size))
#define VANTOR_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace vantor::json {
namespace {

// Every arena block is preceded by one 8-byte word: the arena's address
// (aligned to kArenaAlign) with the size class in its low bits. 8 bytes keep
// every block 8-aligned on both builds.
constexpr size_t kHeader = 8;
constexpr size_t kGranule = 8;
constexpr size_t kClassCount = 32;  // blocks of up to 256 bytes
constexpr size_t kMaxSmall = kClassCount * kGranule;
constexpr uintptr_t kArenaAlign = 64;

// Chunks are all of one size and aligned to it, so the address of any block
// in a chunk names the chunk's slot in the chunk table. Small enough that a
// small document wastes little, large enough that a big one needs few.
constexpr unsigned kChunkShift = 14;
constexpr size_t kChunkBytes = size_t{1} << kChunkShift;

// --- The chunk table: one bit per chunk-sized slot of the address space ---
//
// Two levels: a fixed array of leaf pointers and leaves of kLeafSlots bits
// made on first use and kept for the process's lifetime (there are as many as
// 4 GiB regions chunks were ever placed in). Bits are set before a chunk's
// first block is handed out and cleared before its memory goes back to the
// heap, so a heap block never reads as an arena block.
constexpr unsigned kLeafShift = 18;  // slots per leaf: 4 GiB of address space
constexpr size_t kLeafSlots = size_t{1} << kLeafShift;
constexpr size_t kLeafWords = kLeafSlots / 64;
constexpr unsigned kAddressBits = sizeof(void*) == 8 ? 48 : 32;
constexpr size_t kLeafCount = size_t{1} << (kAddressBits - kChunkShift - kLeafShift);

struct ChunkLeaf {
  std::atomic<uint64_t> words[kLeafWords];
};

std::atomic<ChunkLeaf*> gChunkLeaves[kLeafCount];

struct ChunkSlot {
  size_t leaf;
  size_t word;
  uint64_t bit;
};

bool slotOf(const void* address, ChunkSlot* slot) noexcept {
  const uintptr_t index = reinterpret_cast<uintptr_t>(address) >> kChunkShift;
  const uintptr_t leaf = index >> kLeafShift;
  if (leaf >= kLeafCount) {
    return false;
  }
  const uintptr_t inLeaf = index & (kLeafSlots - 1);
  *slot = {static_cast<size_t>(leaf), static_cast<size_t>(inLeaf / 64),
           uint64_t{1} << (inLeaf % 64)};
  return true;
}

bool isArenaChunk(const void* address) noexcept {
  ChunkSlot slot;
  if (!slotOf(address, &slot)) {
    return false;
  }
  const ChunkLeaf* leaf = gChunkLeaves[slot.leaf].load(std::memory_order_acquire);
  return leaf != nullptr &&
         (leaf->words[slot.word].load(std::memory_order_relaxed) & slot.bit) != 0;
}

// False when the slot cannot be recorded (out of the table or of memory).
bool markChunk(const void* chunk) noexcept {
  ChunkSlot slot;
  if (!slotOf(chunk, &slot)) {
    return false;
  }
  ChunkLeaf* leaf = gChunkLeaves[slot.leaf].load(std::memory_order_acquire);
  if (leaf == nullptr) {
    // Zero-filled; the atomics need no other construction.
    auto* made = static_cast<ChunkLeaf*>(platform::heapAllocate(sizeof(ChunkLeaf)));
    if (made == nullptr) {
      return false;
    }
    if (gChunkLeaves[slot.leaf].compare_exchange_strong(leaf, made, std::memory_order_acq_rel)) {
      leaf = made;
    } else {
      platform::heapFree(made);
    }
  }
  leaf->words[slot.word].fetch_or(slot.bit, std::memory_order_release);
  return true;
}

void unmarkChunk(const void* chunk) noexcept {
  ChunkSlot slot;
  if (slotOf(chunk, &slot)) {
    ChunkLeaf* leaf = gChunkLeaves[slot.leaf].load(std::memory_order_acquire);
    leaf->words[slot.word].fetch_and(~slot.bit, std::memory_order_release);
  }
}

struct Chunk {
  Chunk* next;
  uint64_t pad;  // keeps the blocks after it 8-aligned
};

void* allocateChunk() noexcept {
  return ::operator new (kChunkBytes, std::align_val_t{kChunkBytes}, std::nothrow);
}

void releaseChunk(Chunk* chunk) noexcept {
  unmarkChunk(chunk);
  VANTOR_UNPOISON(chunk, kChunkBytes);
  ::operator delete (chunk, std::align_val_t{kChunkBytes});
}

thread_local JsonArena* tCurrent = nullptr;

}  // namespace

struct JsonArena {
  void* base;  // the heap block the arena lies in
  Chunk* chunks;
  char* cursor;
  char* limit;
  size_t live;   // blocks handed out and not yet freed
  bool closing;  // the document is being or has been freed
  bool held;     // the document still holds the arena
  void* freeLists[kClassCount + 1];
};

namespace {

uint64_t& headerOf(void* block) noexcept {
  return *reinterpret_cast<uint64_t*>(static_cast<char*>(block) - kHeader);
}

void destroyArena(JsonArena* arena) noexcept {
  Chunk* chunk = arena->chunks;
  while (chunk != nullptr) {
    Chunk* next = chunk->next;
    releaseChunk(chunk);
    chunk = next;
  }
  platform::heapFree(arena->base);
}

bool growArena(JsonArena* arena) noexcept {
  void* memory = allocateChunk();
  if (memory == nullptr) {
    return false;
  }
  if (!markChunk(memory)) {
    ::operator delete (memory, std::align_val_t{kChunkBytes});
    return false;
  }
  std::memset(memory, 0, kChunkBytes);
  auto* chunk = static_cast<Chunk*>(memory);
  chunk->next = arena->chunks;
  arena->chunks = chunk;
  arena->cursor = reinterpret_cast<char*>(chunk + 1);
  arena->limit = reinterpret_cast<char*>(chunk) + kChunkBytes;
  VANTOR_POISON(arena->cursor, static_cast<size_t>(arena->limit - arena->cursor));
  return true;
}

JsonArena* arenaOfArenaBlock(void* block) noexcept {
  return reinterpret_cast<JsonArena*>(static_cast<uintptr_t>(headerOf(block)) & ~(kArenaAlign - 1));
}

}  // namespace

JsonArena* arenaCreate() noexcept {
  void* base = platform::heapAllocate(sizeof(JsonArena) + kArenaAlign);
  if (base == nullptr) {
    return nullptr;
  }
  const uintptr_t at = (reinterpret_cast<uintptr_t>(base) + kArenaAlign - 1) & ~(kArenaAlign - 1);
  auto* arena = reinterpret_cast<JsonArena*>(at);
  arena->base = base;
  arena->held = true;
  return arena;
}

void arenaCloseDocument(JsonArena* arena) noexcept {
  if (arena != nullptr) {
    arena->closing = true;
  }
}

void arenaFinishDocument(JsonArena* arena) noexcept {
  if (arena == nullptr) {
    return;
  }
  arena->held = false;
  if (arena->live == 0) {
    destroyArena(arena);
  }
}

JsonArena* arenaOf(const void* block) noexcept {
  if (block == nullptr || !isArenaChunk(block)) {
    return nullptr;
  }
  return arenaOfArenaBlock(const_cast<void*>(block));
}

void* jsonAllocate(size_t size) noexcept {
  JsonArena* arena = tCurrent;
  if (arena == nullptr || arena->closing || size > kMaxSmall) {
    return platform::heapAllocate(size);
  }
  const size_t sizeClass = size == 0 ? 1 : (size + kGranule - 1) / kGranule;
  const size_t payload = sizeClass * kGranule;
  void* block = arena->freeLists[sizeClass];
  if (block != nullptr) {
    VANTOR_UNPOISON(block, payload);
    arena->freeLists[sizeClass] = *static_cast<void**>(block);
    std::memset(block, 0, payload);
  } else {
    const size_t bytes = kHeader + payload;
    if (static_cast<size_t>(arena->limit - arena->cursor) < bytes && !growArena(arena)) {
      return platform::heapAllocate(size);
    }
    VANTOR_UNPOISON(arena->cursor, bytes);
    block = arena->cursor + kHeader;
    arena->cursor += bytes;
    headerOf(block) = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(arena) | sizeClass);
  }
  ++arena->live;
  return block;
}

void jsonFree(void* block) noexcept {
  if (block == nullptr) {
    return;
  }
  if (!isArenaChunk(block)) {
    platform::heapFree(block);
    return;
  }
  JsonArena* arena = arenaOfArenaBlock(block);
  const size_t sizeClass = static_cast<size_t>(headerOf(block) & (kArenaAlign - 1));
  --arena->live;
  if (arena->closing) {
    if (!arena->held && arena->live == 0) {
      destroyArena(arena);
    }
    return;
  }
  *static_cast<void**>(block) = arena->freeLists[sizeClass];
  arena->freeLists[sizeClass] = block;
  VANTOR_POISON(block, sizeClass * kGranule);
}

ArenaScope::ArenaScope(JsonArena* arena) noexcept : previous_(tCurrent) {
  tCurrent = arena;
}

ArenaScope::~ArenaScope() {
  tCurrent = previous_;
}

}  // namespace vantor::json
