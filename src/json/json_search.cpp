/*
 * Searches a JSON tree for a node and exchanges the contents of two nodes in place. The predicate
 * search walks depth first with its own stack on the heap, while the search for a match to a
 * pattern tree recurses under limits on depth and steps. Both read children through one helper
 * that gives objects and arrays the same list form. The exchange leaves node addresses, parents
 * and list positions alone, so after moving values and keys it must repair the children's parent
 * pointers and the objects' hash chains.
 */
#include "json/json_search.h"

#include <cmath>

#include "json/heap_stack.h"
#include "json/json_key_order.h"
#include "json/json_key_table.h"
#include "json/json_list.h"
#include "json/json_node.h"
#include "json/json_text.h"

namespace vantor::json {
namespace {

struct WalkFrame {
  JsonNode* node;
  int32_t next;  // the child to visit next
};

// Null means a scalar, a null node or a container without storage; callers treat it as having no
// children.
JsonList* childList(const JsonNode* node) {
  if (node == nullptr) {
    return nullptr;
  }
  if (node->type == JsonType::kObject) {
    return node->value.table == nullptr ? nullptr : node->value.table->order;
  }
  return node->type == JsonType::kArray ? node->value.list : nullptr;
}

JsonNode* childOf(const JsonList* list, int32_t index) {
  return static_cast<JsonNode*>(listGet(list, index));
}

// The bounded loose match. `aborted` is set when a bound is passed; every
// result is then discarded.
class EqualSearch {
 public:
  // A null result means either no match or a passed bound; the two look the same to the caller.
  JsonNode* run(JsonNode* start, const JsonNode* pattern) {
    JsonNode* found = search(start, pattern, 0);
    return aborted_ ? nullptr : found;
  }

 private:
  // Once set, the abort stays set, so every pending level of the recursion unwinds without further
  // work.
  bool spend(int32_t depth) {
    if (aborted_ || depth > kMaxEqualSearchDepth || ++steps_ > kMaxEqualSearchSteps) {
      aborted_ = true;
    }
    return !aborted_;
  }

  // The first child of `node` whose subtree matches `pattern`.
  JsonNode* firstChildMatch(JsonNode* node, const JsonNode* pattern, int32_t depth) {
    const JsonList* list = childList(node);
    const int32_t count = list == nullptr ? 0 : list->count;
    for (int32_t i = 0; i < count && !aborted_; ++i) {
      JsonNode* found = search(childOf(list, i), pattern, depth + 1);
      if (found != nullptr) {
        return found;
      }
    }
    return nullptr;
  }

  // Succeeds when at least as many pairs match as the pattern has items. Pairs are counted, not
  // distinct items: [1,1] against [1,2] gives two pairs and matches. An empty pattern list needs
  // none. If the count falls short, the pattern is looked for deeper down.
  JsonNode* searchContainers(JsonNode* node, const JsonNode* pattern, int32_t depth) {
    const JsonList* mine = childList(node);
    const JsonList* theirs = childList(pattern);
    if (mine == nullptr || theirs == nullptr) {
      return mine == nullptr && theirs == nullptr ? node : nullptr;
    }
    const bool byKey = node->type == JsonType::kObject;
    int64_t pairs = 0;
    for (int32_t i = 0; i < mine->count && !aborted_; ++i) {
      JsonNode* element = childOf(mine, i);
      for (int32_t j = 0; j < theirs->count && !aborted_; ++j) {
        const JsonNode* wanted = childOf(theirs, j);
        // Object members are compared only under equal keys; array elements are tried against
        // every pattern element, whatever their position.
        if (byKey &&
            (element == nullptr || wanted == nullptr ||
             compareJsonText(jsonTextView(element->key), jsonTextView(wanted->key), true) != 0)) {
          continue;
        }
        if (search(element, wanted, depth + 1) != nullptr) {
          ++pairs;
        }
      }
    }
    if (pairs >= theirs->count) {
      return node;
    }
    return firstChildMatch(node, pattern, depth);
  }

  JsonNode* search(JsonNode* node, const JsonNode* pattern, int32_t depth) {
    if (node == nullptr || pattern == nullptr || !spend(depth)) {
      return nullptr;
    }
    // A node of another type is not a failure yet, as a match may lie below it: [5] satisfies the
    // pattern 5. A scalar has no children, so integer 1 does not match double 1.0.
    if (node->type != pattern->type) {
      return firstChildMatch(node, pattern, depth);
    }
    switch (node->type) {
      case JsonType::kNull:
        return node;
      case JsonType::kInteger:
        return node->value.integer == pattern->value.integer ? node : nullptr;
      case JsonType::kBool:
        return (node->value.integer != 0) == (pattern->value.integer != 0) ? node : nullptr;
      case JsonType::kDouble:
        // The tolerance is absolute, so values 0.00000005 apart match; a NaN matches nothing, not
        // even another NaN.
        return std::fabs(node->value.number - pattern->value.number) <= 1e-7 ? node : nullptr;
      case JsonType::kString:
        return compareJsonText(jsonTextView(node->value.text), jsonTextView(pattern->value.text),
                               false) == 0
                   ? node
                   : nullptr;
      case JsonType::kArray:
      case JsonType::kObject:
        return searchContainers(node, pattern, depth);
      default:
        return nullptr;
    }
  }

  int64_t steps_ = 0;
  bool aborted_ = false;
};

// Strict: a node does not lie inside itself.
bool liesInside(const JsonNode* node, const JsonNode* ancestor) {
  for (const JsonNode* up = node->parent; up != nullptr; up = up->parent) {
    if (up == ancestor) {
      return true;
    }
  }
  return false;
}

// True when `parent`, an object, would hold a member other than `leaving`
// under `key` once `leaving` takes that key.
bool keyTakenElsewhere(const JsonNode* parent, const JsonNode* leaving, const char16_t* key) {
  if (parent == nullptr || parent->type != JsonType::kObject) {
    return false;
  }
  const JsonNode* holder = findMember(parent, jsonTextView(key));
  return holder != nullptr && holder != leaving;
}

// Rebuilds an object's hash chains from its member order, after members
// changed keys in place.
void rechain(JsonNode* parent) {
  if (parent == nullptr || parent->type != JsonType::kObject || parent->value.table == nullptr) {
    return;
  }
  JsonKeyTable* table = parent->value.table;
  if (table->buckets == nullptr || table->bucketCount <= 0) {
    return;
  }
  // Old heads must go first, since members are pushed in front of them and a stale head could
  // close a chain into a loop.
  for (int32_t b = 0; b < table->bucketCount; ++b) {
    table->buckets[b] = nullptr;
  }
  const int32_t count = table->order == nullptr ? 0 : table->order->count;
  for (int32_t i = 0; i < count; ++i) {
    JsonNode* member = childOf(table->order, i);
    if (member == nullptr) {
      continue;
    }
    // The mask drops the top bit: with 11 buckets, hash 0x80000005 becomes 5 and lands in bucket
    // 5.
    const auto bucket = static_cast<int32_t>((member->keyHash & 0x7FFFFFFFu) %
                                             static_cast<uint32_t>(table->bucketCount));
    member->nextInBucket = table->buckets[bucket];
    table->buckets[bucket] = member;
  }
}

// Children that came over with a value still name their former owner; upward walks such as
// liesInside would otherwise climb the wrong branch.
void adoptChildren(JsonNode* node) {
  const JsonList* list = childList(node);
  const int32_t count = list == nullptr ? 0 : list->count;
  for (int32_t i = 0; i < count; ++i) {
    if (JsonNode* child = childOf(list, i); child != nullptr) {
      child->parent = node;
    }
  }
}

bool isMember(const JsonNode* node) {
  return node->parent != nullptr && node->parent->type == JsonType::kObject;
}

template <typename T>
void exchange(T& a, T& b) {
  T held = a;
  a = b;
  b = held;
}

}  // namespace

// Visits a node before its children and stops at the first nonzero answer. Null also results when
// the stack cannot grow.
JsonNode* findFirstNode(JsonNode* start, JsonVisitRoutine routine, int32_t value) noexcept {
  if (start == nullptr || routine == nullptr) {
    return nullptr;
  }
  if (routine(value, start) != 0) {
    return start;
  }
  HeapStack<WalkFrame> stack;
  if (!stack.push({start, 0})) {
    return nullptr;
  }
  while (!stack.empty()) {
    WalkFrame& frame = stack.top();
    const JsonList* list = childList(frame.node);
    if (list == nullptr || frame.next >= list->count) {
      stack.pop();
      continue;
    }
    // The index advances before the child is pushed, so this frame resumes at the next sibling.
    JsonNode* child = childOf(list, frame.next++);
    if (child == nullptr) {
      continue;
    }
    if (routine(value, child) != 0) {
      return child;
    }
    if (childList(child) != nullptr && !stack.push({child, 0})) {
      return nullptr;
    }
  }
  return nullptr;
}

JsonNode* findEqualNode(JsonNode* start, const JsonNode* pattern) noexcept {
  EqualSearch search;
  return search.run(start, pattern);
}

bool swapNodeContents(JsonNode* a, JsonNode* b, bool hostVariant) noexcept {
  if (a == nullptr || b == nullptr) {
    return false;
  }
  if (hostVariant && isRootNode(a) != isRootNode(b)) {
    return false;
  }
  if (a == b) {
    return true;
  }
  // Exchanging a container with its own descendant would place the descendant inside itself.
  if (liesInside(a, b) || liesInside(b, a)) {
    return false;
  }
  // Keys travel only between members of objects: a root, an array element
  // or a detached node has no table that would own or find a key.
  const bool swapKeys = isMember(a) && isMember(b) && jsonTextView(a->key) != jsonTextView(b->key);
  const bool sameParent = a->parent == b->parent;
  // Siblings skip this test: both keys are already in the one object, and looking up b's key would
  // find b and refuse a valid exchange.
  if (swapKeys && !sameParent &&
      (keyTakenElsewhere(a->parent, a, b->key) || keyTakenElsewhere(b->parent, b, a->key))) {
    return false;
  }
  if (swapKeys) {
    // Keys kept in a node's own block cannot change places.
    detachInlineKey(a);
    detachInlineKey(b);
    if (a->key == nullptr || b->key == nullptr) {
      return false;
    }
    // The hash travels with its key because rechain picks buckets from the stored hash.
    exchange(a->keyHash, b->keyHash);
    exchange(a->key, b->key);
  }
  // Inline texts belong to their node's block and cannot change places.
  detachInlineText(a);
  detachInlineText(b);
  // The type tells how the value is read, so the two must change places together.
  exchange(a->value, b->value);
  exchange(a->type, b->type);
  exchange(a->numberText, b->numberText);
  adoptChildren(a);
  adoptChildren(b);
  // If no keys moved, the chains still hold, as each node keeps its address and hash. A shared
  // parent needs only one rebuild.
  if (swapKeys) {
    rechain(a->parent);
    if (!sameParent) {
      rechain(b->parent);
    }
  }
  return true;
}

}  // namespace vantor::json
