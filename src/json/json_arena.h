// The blocks of the native JSON tree: every record and text of a tree comes
// from jsonAllocate and goes back through jsonFree.
//
// A document root owns an arena: parsing into a node of that document, and
// editing it through a handle, takes its small records from the arena's
// chunks instead of one process-heap block each, and freed records are kept
// on per-size free lists for the next ones, so a document edited for a long
// time stays within a small factor of what its tree holds. Records made
// outside a document (detached constructors with no arena in scope) and
// blocks larger than the biggest size class are plain process-heap blocks,
// exactly as platform::heapAllocate gives them.
//
// An arena's chunks are aligned to their size and each holds blocks of one
// size class, so a block's address leads to its chunk's head, which names its
// arena and class; a process-wide table of the chunks' addresses tells arena
// blocks from heap blocks. So a block is always released to its own arena or to the process
// heap, wherever it lives by then: content moved between documents (swap,
// adopt, members made on one document and placed in another) needs no copy.
// An arena lives until its document is freed and every block of it that
// moved to another tree is freed too; freeing a document whose blocks all
// stayed in it releases the chunks at once, without a free-list update per
// record.
//
// Thread-safety: the chunk table is safe on any thread. An arena is used by
// the thread that uses its document: a document and every tree it exchanged
// content with are used by one thread at a time, as every document is a
// local of one routine on one thread. The current arena is a per-thread
// setting (ArenaScope).
#ifndef VANTOR_JSON_JSON_ARENA_H_
#define VANTOR_JSON_JSON_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantor::json {

struct JsonArena;

// A new arena, or null when memory runs out (the tree then lives on the
// process heap). It takes no chunk until its first block.
JsonArena* arenaCreate() noexcept;

// The document lets go of its arena; the arena goes when its last block does.
// Call before freeing the document's tree: the tree's own blocks are then
// released without being recycled.
void arenaCloseDocument(JsonArena* arena) noexcept;
// After the tree's walk: releases the chunks unless blocks of the arena still
// live in other trees.
void arenaFinishDocument(JsonArena* arena) noexcept;

// The arena the block came from; null for a process-heap block or null.
JsonArena* arenaOf(const void* block) noexcept;

// A zero-filled block of `size` bytes from this thread's current arena (the
// process heap without one); null when memory runs out.
void* jsonAllocate(size_t size) noexcept;
// Releases a block from jsonAllocate or platform::heapAllocate. Null is
// ignored.
void jsonFree(void* block) noexcept;

// Member keys shared within an arena. Most documents repeat a few key names
// over and over; members made while an arena is current take one shared,
// immutable copy of each name instead of a text each. A shared key counts one
// reference per member that carries it and keeps its arena alive, so a member
// moved to another tree keeps a valid key; the text goes with its last
// reference.
//
// Returns the current arena's shared text equal to `key` (`hash` is
// jsonKeyHash(key)) with one more reference, or null without a current arena,
// for a long key or when memory runs out: the caller then keeps a text of its
// own.
char16_t* shareKey(std::u16string_view key, uint32_t hash) noexcept;
// Drops one reference to a text from shareKey.
void releaseSharedKey(char16_t* text) noexcept;

// Makes `arena` this thread's current arena for its lifetime.
class ArenaScope {
 public:
  explicit ArenaScope(JsonArena* arena) noexcept;
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  JsonArena* previous_;
};

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_ARENA_H_
