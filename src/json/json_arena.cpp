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

// Blocks come in size classes of 8-byte steps up to 256 bytes. Every chunk
// holds blocks of one class, so a block needs no header of its own: its
// chunk's head, found by masking the block's address, names its arena and
// class.
constexpr size_t kGranule = 8;
constexpr size_t kClassCount = 32;  // blocks of up to 256 bytes
constexpr size_t kMaxSmall = kClassCount * kGranule;

constexpr unsigned kChunkShift = 12;
constexpr size_t kChunkBytes = size_t{1} << kChunkShift;
// Chunks are cut from regions that grow with the document, so that a small
// document takes a few pages and a large one few allocations.
constexpr size_t kFirstRegion = 4 * kChunkBytes;
constexpr size_t kLargestRegion = 16 * kChunkBytes;

// --- The chunk table: one bit per chunk-sized slot of the address space ---
//
// Two levels: a fixed array of leaf pointers and leaves of kLeafSlots bits
// made on first use and kept for the process's lifetime (there are as many as
// 4 GiB regions chunks were ever placed in). Bits are set before a chunk's
// first block is handed out and cleared before its memory goes back to the
// heap, so a heap block never reads as an arena block.
constexpr unsigned kLeafShift = 20;  // slots per leaf: 4 GiB of address space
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

// False when a slot cannot be recorded (out of the table or of memory).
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

// The head of every chunk. The first chunk of a region also links the
// arena's regions.
struct ChunkHead {
  JsonArena* arena;
  char* nextRegion;
  uint32_t regionBytes;
  uint32_t sizeClass;
};
constexpr size_t kHeadBytes = (sizeof(ChunkHead) + kGranule - 1) / kGranule * kGranule;

ChunkHead* headOf(const void* block) noexcept {
  return reinterpret_cast<ChunkHead*>(reinterpret_cast<uintptr_t>(block) & ~(kChunkBytes - 1));
}

void releaseRegion(char* region) noexcept {
  const size_t bytes = reinterpret_cast<ChunkHead*>(region)->regionBytes;
  for (size_t at = 0; at < bytes; at += kChunkBytes) {
    unmarkChunk(region + at);
  }
  VANTOR_UNPOISON(region, bytes);
  ::operator delete (region, std::align_val_t{kChunkBytes});
}

thread_local JsonArena* tCurrent = nullptr;

// A shared key: the record, then its zero-terminated text.
struct SharedKey {
  SharedKey* next;  // in its bucket's chain
  uint32_t hash;
  uint32_t units;
  size_t references;
};
// Keys up to this long are shared; the record stays within the size classes.
constexpr size_t kMaxSharedUnits = (kMaxSmall - sizeof(SharedKey)) / sizeof(char16_t) - 1;
constexpr uint32_t kFirstKeyBuckets = 16;

char16_t* textOf(SharedKey* key) noexcept {
  return reinterpret_cast<char16_t*>(key + 1);
}

}  // namespace

struct JsonArena {
  char* regions;  // the first chunk of each region, linked through its head
  char* freeChunk;
  char* regionEnd;
  size_t nextRegion;
  size_t live;             // blocks handed out and not yet freed
  bool closing;            // the document is being or has been freed
  bool held;               // the document still holds the arena
  SharedKey** keyBuckets;  // a power of two of them; null until the first key
  uint32_t keyBucketCount;
  uint32_t keyCount;
  char* cursor[kClassCount + 1];
  char* limit[kClassCount + 1];
  void* freeLists[kClassCount + 1];
};

namespace {

void destroyArena(JsonArena* arena) noexcept {
  char* region = arena->regions;
  while (region != nullptr) {
    char* next = reinterpret_cast<ChunkHead*>(region)->nextRegion;
    releaseRegion(region);
    region = next;
  }
  platform::heapFree(arena->keyBuckets);
  platform::heapFree(arena);
}

bool addRegion(JsonArena* arena) noexcept {
  const size_t bytes = arena->nextRegion;
  auto* region =
      static_cast<char*>(::operator new (bytes, std::align_val_t{kChunkBytes}, std::nothrow));
  if (region == nullptr) {
    return false;
  }
  for (size_t at = 0; at < bytes; at += kChunkBytes) {
    if (!markChunk(region + at)) {
      for (size_t back = 0; back < at; back += kChunkBytes) {
        unmarkChunk(region + back);
      }
      ::operator delete (region, std::align_val_t{kChunkBytes});
      return false;
    }
  }
  auto* head = reinterpret_cast<ChunkHead*>(region);
  head->nextRegion = arena->regions;
  head->regionBytes = static_cast<uint32_t>(bytes);
  arena->regions = region;
  arena->freeChunk = region;
  arena->regionEnd = region + bytes;
  if (arena->nextRegion < kLargestRegion) {
    arena->nextRegion *= 2;
  }
  VANTOR_POISON(region + kHeadBytes, bytes - kHeadBytes);
  return true;
}

// Gives the class a fresh chunk to cut its blocks from.
bool addChunk(JsonArena* arena, size_t sizeClass) noexcept {
  if (arena->freeChunk == arena->regionEnd && !addRegion(arena)) {
    return false;
  }
  char* chunk = arena->freeChunk;
  arena->freeChunk += kChunkBytes;
  // The head of a region's first chunk already links the region.
  VANTOR_UNPOISON(chunk, kChunkBytes);
  std::memset(chunk + kHeadBytes, 0, kChunkBytes - kHeadBytes);
  VANTOR_POISON(chunk + kHeadBytes, kChunkBytes - kHeadBytes);
  auto* head = reinterpret_cast<ChunkHead*>(chunk);
  head->arena = arena;
  head->sizeClass = static_cast<uint32_t>(sizeClass);
  arena->cursor[sizeClass] = chunk + kHeadBytes;
  arena->limit[sizeClass] = chunk + kChunkBytes;
  return true;
}

}  // namespace

JsonArena* arenaCreate() noexcept {
  auto* arena = static_cast<JsonArena*>(platform::heapAllocate(sizeof(JsonArena)));
  if (arena == nullptr) {
    return nullptr;
  }
  arena->nextRegion = kFirstRegion;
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
  return headOf(block)->arena;
}

namespace {

// A zero-filled block of at most kMaxSmall bytes from `arena`, or null.
void* allocateFrom(JsonArena* arena, size_t size) noexcept {
  const size_t sizeClass = size == 0 ? 1 : (size + kGranule - 1) / kGranule;
  const size_t payload = sizeClass * kGranule;
  void* block = arena->freeLists[sizeClass];
  if (block != nullptr) {
    VANTOR_UNPOISON(block, payload);
    arena->freeLists[sizeClass] = *static_cast<void**>(block);
    // A recycled block holds its last content; fresh chunks are zero-filled.
    std::memset(block, 0, payload);
  } else {
    if (static_cast<size_t>(arena->limit[sizeClass] - arena->cursor[sizeClass]) < payload &&
        !addChunk(arena, sizeClass)) {
      return nullptr;
    }
    block = arena->cursor[sizeClass];
    arena->cursor[sizeClass] += payload;
    VANTOR_UNPOISON(block, payload);
  }
  ++arena->live;
  return block;
}

bool growKeyBuckets(JsonArena* arena) noexcept {
  const uint32_t count = arena->keyBucketCount == 0 ? kFirstKeyBuckets : arena->keyBucketCount * 2;
  auto* buckets = static_cast<SharedKey**>(platform::heapAllocate(count * sizeof(SharedKey*)));
  if (buckets == nullptr) {
    return false;
  }
  for (uint32_t b = 0; b < arena->keyBucketCount; ++b) {
    SharedKey* key = arena->keyBuckets[b];
    while (key != nullptr) {
      SharedKey* next = key->next;
      SharedKey*& head = buckets[key->hash & (count - 1)];
      key->next = head;
      head = key;
      key = next;
    }
  }
  platform::heapFree(arena->keyBuckets);
  arena->keyBuckets = buckets;
  arena->keyBucketCount = count;
  return true;
}

}  // namespace

void* jsonAllocate(size_t size) noexcept {
  JsonArena* arena = tCurrent;
  if (arena == nullptr || arena->closing || size > kMaxSmall) {
    return platform::heapAllocate(size);
  }
  void* block = allocateFrom(arena, size);
  return block != nullptr ? block : platform::heapAllocate(size);
}

char16_t* shareKey(std::u16string_view key, uint32_t hash) noexcept {
  JsonArena* arena = tCurrent;
  if (arena == nullptr || arena->closing || key.size() > kMaxSharedUnits) {
    return nullptr;
  }
  if (arena->keyCount >= arena->keyBucketCount && !growKeyBuckets(arena)) {
    return nullptr;
  }
  SharedKey*& head = arena->keyBuckets[hash & (arena->keyBucketCount - 1)];
  for (SharedKey* shared = head; shared != nullptr; shared = shared->next) {
    if (shared->hash == hash && shared->units == key.size() &&
        std::memcmp(textOf(shared), key.data(), key.size() * sizeof(char16_t)) == 0) {
      ++shared->references;
      return textOf(shared);
    }
  }
  auto* shared = static_cast<SharedKey*>(
      allocateFrom(arena, sizeof(SharedKey) + (key.size() + 1) * sizeof(char16_t)));
  if (shared == nullptr) {
    return nullptr;
  }
  shared->hash = hash;
  shared->units = static_cast<uint32_t>(key.size());
  shared->references = 1;
  if (!key.empty()) {
    std::memcpy(textOf(shared), key.data(), key.size() * sizeof(char16_t));
  }
  shared->next = head;
  head = shared;
  ++arena->keyCount;
  return textOf(shared);
}

void releaseSharedKey(char16_t* text) noexcept {
  if (text == nullptr) {
    return;
  }
  SharedKey* shared = reinterpret_cast<SharedKey*>(text) - 1;
  if (--shared->references != 0) {
    return;
  }
  JsonArena* arena = headOf(shared)->arena;
  SharedKey** link = &arena->keyBuckets[shared->hash & (arena->keyBucketCount - 1)];
  while (*link != shared) {
    link = &(*link)->next;
  }
  *link = shared->next;
  --arena->keyCount;
  jsonFree(shared);
}

void jsonFree(void* block) noexcept {
  if (block == nullptr) {
    return;
  }
  if (!isArenaChunk(block)) {
    platform::heapFree(block);
    return;
  }
  const ChunkHead* head = headOf(block);
  JsonArena* arena = head->arena;
  --arena->live;
  if (arena->closing) {
    if (!arena->held && arena->live == 0) {
      destroyArena(arena);
    }
    return;
  }
  const size_t sizeClass = head->sizeClass;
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
