/*
 * Keeps each member of an object in two structures at once: a hash chain for lookup and a list for
 * the member order. The insert functions all end in insertAt, which either takes over an equal
 * key's place or adds a new member, growing the buckets first when the threshold is reached. Steps
 * that can fail run before the chains and the count change, so a failed insert leaves the members
 * as they were. A key text is inline in its node, shared within an arena or the member's own, and
 * the flags in inlineParts decide how it is released.
 */
#include "json/json_key_table.h"

#include <cstddef>
#include <limits>

#include "json/json_arena.h"
#include "json/json_list.h"
#include "json/json_text.h"

namespace vantor::json {
namespace {

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

int32_t thresholdFor(int32_t bucketCount, float loadFactor) noexcept {
  // 11 buckets at 0.75 give 8.25, cut to 8, so the ninth member triggers growth. The product is
  // clamped while still a double because converting an out-of-range value to int32_t is undefined.
  const double threshold = static_cast<double>(bucketCount) * static_cast<double>(loadFactor);
  return threshold >= kMaxCount ? kMaxCount : static_cast<int32_t>(threshold);
}

JsonNode** allocateBuckets(int32_t count) noexcept {
  if (static_cast<size_t>(count) > SIZE_MAX / sizeof(JsonNode*)) {
    return nullptr;
  }
  return static_cast<JsonNode**>(jsonAllocate(static_cast<size_t>(count) * sizeof(JsonNode*)));
}

// The first bucket array lies in the table's own block, right after it.
JsonNode** inlineBucketsOf(JsonKeyTable* table) noexcept {
  return reinterpret_cast<JsonNode**>(table + 1);
}

void releaseBuckets(JsonKeyTable* table) noexcept {
  // Inline buckets are part of the table's block and must not be freed on their own.
  if (table->buckets != inlineBucketsOf(table)) {
    jsonFree(table->buckets);
  }
}

int32_t bucketOf(uint32_t hash, int32_t bucketCount) noexcept {
  // Insert, lookup and rehash must all use this mapping. The key "ab" with hash 94275 falls in
  // bucket 5 of 11 and in bucket 21 of 23.
  return static_cast<int32_t>((hash & 0x7FFFFFFFu) % static_cast<uint32_t>(bucketCount));
}

bool keyEquals(const JsonNode* member, uint32_t hash, std::u16string_view key) noexcept {
  return member->keyHash == hash && jsonTextView(member->key) == key;
}

// The member with `key` and the link that points at it.
struct ChainPosition {
  // Address of the bucket head or of the previous member's nextInBucket, so replacing or unlinking
  // is one write in either case. A rehash makes it stale.
  JsonNode** link;
  JsonNode* member;
};

ChainPosition findInChain(const JsonKeyTable* table, uint32_t hash,
                          std::u16string_view key) noexcept {
  JsonNode** link = &table->buckets[bucketOf(hash, table->bucketCount)];
  while (*link != nullptr && !keyEquals(*link, hash, key)) {
    link = &(*link)->nextInBucket;
  }
  return {link, *link};
}

int insertAt(JsonKeyTable* table, int32_t position, std::u16string_view key, JsonNode* node,
             JsonNode** replaced) noexcept {
  if (table == nullptr || node == nullptr || table->buckets == nullptr) {
    return kKeyInsertFailed;
  }
  // A node made with its key carries that key's hash already.
  const uint32_t hash =
      (node->inlineParts & (kInlineKey | kSharedKey)) != 0 ? node->keyHash : jsonKeyHash(key);
  // An equal key is handled before the position and growth checks: replacing ignores `position`
  // and leaves the member count alone.
  ChainPosition found = findInChain(table, hash, key);
  if (found.member != nullptr) {
    JsonNode* old = found.member;
    // The node takes the stored key over (a shared one with its reference),
    // unless the node carries a key of its own (an equal text) or the old
    // member keeps its key in its own block: the node then gets a copy.
    // (Both may hold the same shared text, each with its own reference.)
    const bool nodeHasKey = (node->inlineParts & (kInlineKey | kSharedKey)) != 0;
    // An inline key is released with the old node's block, so its text cannot simply be handed to
    // the new node.
    const bool copied = !nodeHasKey && (old->inlineParts & kInlineKey) != 0;
    char16_t* keyText = nodeHasKey ? node->key : old->key;
    if (copied) {
      keyText = copyJsonText(jsonTextView(old->key));
      if (keyText == nullptr) {
        return kKeyInsertFailed;
      }
    }
    // This is the last step that can fail, so the chain and both nodes are changed only after it.
    if (!listReplaceItem(table->order, old, node)) {
      if (copied) {
        freeJsonText(keyText);
      }
      return kKeyInsertFailed;
    }
    *found.link = node;
    node->nextInBucket = old->nextInBucket;
    // The old member's key is released while its flags still tell which kind it is. Otherwise the
    // text passes to the node, and a shared one must take its flag along or it would later be
    // freed as a plain text.
    if (nodeHasKey || copied) {
      releaseMemberKey(old);
    } else if ((old->inlineParts & kSharedKey) != 0) {
      node->inlineParts |= kSharedKey;
    }
    node->key = keyText;
    node->keyHash = old->keyHash;
    old->nextInBucket = nullptr;
    // The replaced node leaves without key or key flags, so freeing it cannot release a text the
    // new member now holds.
    old->key = nullptr;
    old->inlineParts &= ~(kInlineKey | kSharedKey);
    old->keyHash = 0;
    if (replaced != nullptr) {
      *replaced = old;
    }
    return kKeyReplaced;
  }
  if (position > table->memberCount || table->memberCount == kMaxCount) {
    return kKeyInsertFailed;
  }
  if (table->memberCount >= table->threshold && !keyTableRehash(table)) {
    return kKeyInsertFailed;
  }
  const bool ownKey = (node->inlineParts & (kInlineKey | kSharedKey)) != 0;
  // The shared text already carries a reference for this member, but the flag is set only once the
  // node is in the order. Until then the failure path has to drop the reference itself.
  char16_t* keyCopy = ownKey ? node->key : shareKey(key, hash);
  const bool shared = !ownKey && keyCopy != nullptr;
  if (!ownKey && !shared) {
    keyCopy = copyJsonText(key);
  }
  if (keyCopy == nullptr) {
    return kKeyInsertFailed;
  }
  const int32_t placed =
      position < 0 ? listAppend(table->order, node) : listInsertAt(table->order, position, node);
  if (placed < 0) {
    if (shared) {
      releaseSharedKey(keyCopy);
    } else if (!ownKey) {
      freeJsonText(keyCopy);
    }
    return kKeyInsertFailed;
  }
  if (shared) {
    node->inlineParts |= kSharedKey;
  }
  node->key = keyCopy;
  node->keyHash = hash;
  JsonNode*& head = table->buckets[bucketOf(hash, table->bucketCount)];
  // New members go to the front of their chain; since keys in a table are unique, chain order does
  // not affect lookups.
  node->nextInBucket = head;
  head = node;
  ++table->memberCount;
  return kKeyAdded;
}

}  // namespace

void releaseMemberKey(JsonNode* member) noexcept {
  if ((member->inlineParts & kInlineKey) != 0) {
    // The text lies in the member's own block, so clearing the flag and pointer is all that is
    // needed.
    member->inlineParts &= ~kInlineKey;
  } else if ((member->inlineParts & kSharedKey) != 0) {
    member->inlineParts &= ~kSharedKey;
    releaseSharedKey(member->key);
  } else {
    freeJsonText(member->key);
  }
  member->key = nullptr;
}

void detachInlineKey(JsonNode* member) noexcept {
  if ((member->inlineParts & kInlineKey) != 0) {
    member->inlineParts &= ~kInlineKey;
    member->key = copyJsonText(jsonTextView(member->key));
  } else if ((member->inlineParts & kSharedKey) != 0) {
    char16_t* shared = member->key;
    member->inlineParts &= ~kSharedKey;
    // Copy first, release second: this member may hold the last reference to the shared text.
    member->key = copyJsonText(jsonTextView(shared));
    releaseSharedKey(shared);
  }
}

uint32_t jsonKeyHash(std::u16string_view key) noexcept {
  // (h * 31 + high) * 31 + low, with one multiplication in the chain.
  uint32_t hash = 0;
  // Each round takes in one unit's high and low byte. For "ab", 'b' gives 98, then 98 * 961 + 97 =
  // 94275.
  for (size_t i = key.size(); i-- > 0;) {
    const auto unit = static_cast<uint16_t>(key[i]);
    hash = hash * 961u + (unit >> 8) * 31u + (unit & 0xFFu);
  }
  return hash;
}

JsonKeyTable* keyTableCreate(int32_t bucketCount, float loadFactor,
                             int32_t orderCapacity) noexcept {
  // Written as a negated comparison so that a NaN load factor is refused too.
  if (bucketCount < 0 || !(loadFactor > 1e-7f)) {
    return nullptr;
  }
  if (bucketCount == 0) {
    bucketCount = kDefaultBucketCount;
  }
  if (orderCapacity <= 0) {
    orderCapacity = kDefaultListCapacity;
  }
  // One block for the table, its first buckets and its member order with its
  // first slots, read one after the other; grown buckets and slots are blocks
  // of their own.
  const size_t orderBytes = listBlockBytes(orderCapacity);
  // Table part and order part are each held to SIZE_MAX / 2, so their sum below cannot overflow.
  if (orderBytes == 0 || static_cast<size_t>(bucketCount) >
                             (SIZE_MAX / 2 - sizeof(JsonKeyTable)) / sizeof(JsonNode*)) {
    return nullptr;
  }
  const size_t tableBytes =
      sizeof(JsonKeyTable) + static_cast<size_t>(bucketCount) * sizeof(JsonNode*);
  auto* table = static_cast<JsonKeyTable*>(jsonAllocate(tableBytes + orderBytes));
  if (table == nullptr) {
    return nullptr;
  }
  // The block comes zero-filled, so the buckets start empty and the counts at 0 without being set
  // here.
  table->buckets = inlineBucketsOf(table);
  table->order = listPlaceIn(reinterpret_cast<char*>(table) + tableBytes, orderCapacity);
  table->bucketCount = bucketCount;
  table->loadFactor = loadFactor;
  table->threshold = thresholdFor(bucketCount, loadFactor);
  return table;
}

void keyTableFree(JsonKeyTable* table) noexcept {
  if (table == nullptr) {
    return;
  }
  if (table->order != nullptr) {
    for (int32_t i = 0; i < table->order->count; ++i) {
      releaseMemberKey(static_cast<JsonNode*>(table->order->items[i]));
    }
  }
  // The order list lies inside the table's block, so only a grown slot array is freed here;
  // listFree would release an address that is no block.
  listReleasePlaced(table->order);
  releaseBuckets(table);
  jsonFree(table);
}

JsonNode* keyTableFind(const JsonKeyTable* table, std::u16string_view key) noexcept {
  if (table == nullptr || table->buckets == nullptr) {
    return nullptr;
  }
  return findInChain(table, jsonKeyHash(key), key).member;
}

int keyTableInsert(JsonKeyTable* table, std::u16string_view key, JsonNode* node) noexcept {
  return insertAt(table, -1, key, node, nullptr);
}

int keyTableInsertAt(JsonKeyTable* table, int32_t position, std::u16string_view key,
                     JsonNode* node) noexcept {
  // insertAt reads a negative position as "append", so it has to be refused here.
  if (position < 0) {
    return kKeyInsertFailed;
  }
  return insertAt(table, position, key, node, nullptr);
}

int keyTablePlace(JsonKeyTable* table, int32_t position, std::u16string_view key, JsonNode* node,
                  JsonNode** replaced) noexcept {
  // `replaced` is written only when a member was replaced; callers should set it to null
  // beforehand.
  return insertAt(table, position < 0 ? -1 : position, key, node, replaced);
}

JsonNode* keyTableRemove(JsonKeyTable* table, std::u16string_view key) noexcept {
  if (table == nullptr || table->buckets == nullptr) {
    return nullptr;
  }
  ChainPosition found = findInChain(table, jsonKeyHash(key), key);
  if (found.member == nullptr) {
    return nullptr;
  }
  JsonNode* member = found.member;
  *found.link = member->nextInBucket;
  member->nextInBucket = nullptr;
  --table->memberCount;
  // Removal from the order searches and shifts the list, so it takes time linear in the member
  // count, unlike the chain lookup.
  listRemoveItem(table->order, member);
  releaseMemberKey(member);
  member->keyHash = 0;
  return member;
}

bool keyTableRehash(JsonKeyTable* table) noexcept {
  if (table == nullptr || table->bucketCount >= kMaxCount) {
    return false;
  }
  // 11 buckets become 23. Above 1073741823 doubling would overflow, so the count goes to the
  // maximum instead.
  const int32_t grown =
      table->bucketCount > (kMaxCount - 1) / 2 ? kMaxCount : table->bucketCount * 2 + 1;
  JsonNode** buckets = allocateBuckets(grown);
  if (buckets == nullptr) {
    return false;
  }
  for (int32_t b = 0; b < table->bucketCount; ++b) {
    JsonNode* member = table->buckets[b];
    while (member != nullptr) {
      // The next member is read before relinking overwrites nextInBucket. Stored hashes are used,
      // so no key text is read.
      JsonNode* next = member->nextInBucket;
      JsonNode*& head = buckets[bucketOf(member->keyHash, grown)];
      member->nextInBucket = head;
      head = member;
      member = next;
    }
  }
  releaseBuckets(table);
  table->buckets = buckets;
  table->bucketCount = grown;
  table->threshold = thresholdFor(grown, table->loadFactor);
  return true;
}

}  // namespace vantor::json
