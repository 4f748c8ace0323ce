#include "json/json_merge.h"

#include "json/heap_stack.h"
#include "json/json_list.h"
#include "json/json_node.h"
#include "json/json_text.h"

namespace vantor::json {
namespace {

// One pair of objects being merged.
struct MergeFrame {
  JsonNode* target;
  const JsonNode* source;
  int32_t next;  // the source member to merge next
};

bool isAncestor(const JsonNode* ancestor, const JsonNode* node) {
  for (const JsonNode* up = node == nullptr ? nullptr : node->parent; up != nullptr;
       up = up->parent) {
    if (up == ancestor) {
      return true;
    }
  }
  return false;
}

// A non-object pair: the source takes the target's place.
bool replaceInParent(JsonNode* target, JsonNode* source) {
  if (target->key == nullptr || target->parent == nullptr) {
    freeNode(source);
    return false;
  }
  // The stored key is taken over by the replacement, so its view stays valid.
  if (!addMemberNode(target->parent, jsonTextView(target->key), source)) {
    freeNode(source);
    return false;
  }
  return true;
}

}  // namespace

bool mergeNodes(JsonNode* target, JsonNode* source, bool addMissing) noexcept {
  if (source == nullptr) {
    return false;
  }
  if (target == nullptr) {
    freeNode(source);
    return false;
  }
  if (nodeType(target) != JsonType::kObject || nodeType(source) != JsonType::kObject) {
    return replaceInParent(target, source);
  }
  // Nested pairs of objects are merged from the source itself rather than
  // from a copy of it: only the nodes placed in the target need to be
  // copies, and copying every level again would cost the square of the depth.
  HeapStack<MergeFrame> stack;
  bool ok = stack.push({target, source, 0});
  while (ok && !stack.empty()) {
    MergeFrame& frame = stack.top();
    if (frame.next >= childCount(frame.source)) {
      stack.pop();
      continue;
    }
    const JsonNode* member = childAt(frame.source, frame.next++);
    if (member == nullptr) {
      continue;
    }
    const std::u16string_view key = jsonTextView(member->key);
    JsonNode* existing = findMember(frame.target, key);
    if (existing == nullptr && !addMissing) {
      continue;
    }
    if (existing != nullptr && nodeType(existing) == JsonType::kObject &&
        member->type == JsonType::kObject) {
      ok = stack.push({existing, member, 0});
      continue;
    }
    JsonNode* copy = deepCopyNode(member);
    if (copy == nullptr) {
      ok = false;
    } else if (existing == nullptr) {
      if (!addMemberNode(frame.target, key, copy)) {
        freeNode(copy);
        ok = false;
      }
    } else {
      ok = replaceInParent(existing, copy);
    }
  }
  freeNode(source);
  return ok;
}

bool copyMembers(JsonNode* target, const JsonNode* source) noexcept {
  if (target == nullptr || nodeType(source) != JsonType::kObject) {
    return false;
  }
  if (nodeType(target) != JsonType::kObject && !makeObject(target)) {
    return false;
  }
  if (source->value.table == nullptr || source->value.table->order == nullptr ||
      target->value.table == nullptr) {
    return false;
  }
  // Replacing a member of the target could free a source that lies inside
  // it; such a source is read from a snapshot.
  JsonNode* snapshot = isAncestor(target, source) ? deepCopyNode(source) : nullptr;
  if (isAncestor(target, source) && snapshot == nullptr) {
    return false;
  }
  const JsonNode* from = snapshot != nullptr ? snapshot : source;
  const int32_t count = childCount(from);
  bool ok = true;
  for (int32_t i = 0; ok && i < count; ++i) {
    const JsonNode* member = childAt(from, i);
    if (member == nullptr) {
      continue;
    }
    JsonNode* copy = deepCopyNode(member);
    if (copy == nullptr || !addMemberNode(target, jsonTextView(member->key), copy)) {
      freeNode(copy);
      ok = false;
    }
  }
  freeNode(snapshot);
  return ok;
}

bool appendElements(JsonNode* target, const JsonNode* source) noexcept {
  if (target == nullptr || nodeType(source) != JsonType::kArray) {
    return false;
  }
  if (nodeType(target) != JsonType::kArray && !makeArray(target)) {
    return false;
  }
  const JsonList* list = source->value.list;
  if (list == nullptr) {
    return false;
  }
  const int32_t count = list->count;
  for (int32_t i = 0; i < count; ++i) {
    const auto* element = static_cast<const JsonNode*>(listGet(list, i));
    if (element == nullptr) {
      continue;
    }
    JsonNode* copy = deepCopyNode(element);
    if (copy == nullptr || !appendElementNode(target, copy)) {
      freeNode(copy);
      return false;
    }
  }
  return true;
}

}  // namespace vantor::json
