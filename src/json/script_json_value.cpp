/*
 * Implements the ordered member table behind JavaScript-style objects, and a depth measure over
 * whole value trees. The member vector carries the insertion order; once it holds more than 32
 * members, a hash index from name to vector position stands beside it. Both set overloads look up
 * through find, which uses the index if there is one and scans otherwise. An existing index must
 * therefore list each member at its current position: appendNew extends it, and erase rebuilds or
 * drops it.
 */
#include "json/script_json_value.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantor::json {
namespace {

// Below this many members a linear search is faster than hashing the name.
constexpr size_t kIndexThreshold = 32;
constexpr size_t kInitialMembers = 8;

}  // namespace

// Defaulted here because ScriptMember is still incomplete where the header declares the class.
ScriptObject::ScriptObject() = default;

ScriptObject::ScriptObject(const ScriptObject& other) : members_(other.members_) {
  if (other.index_ != nullptr) {
    // The index holds positions, not pointers, so its copy fits the copied vector unchanged.
    index_ = std::make_unique<Index>(*other.index_);
  }
}

ScriptObject& ScriptObject::operator=(const ScriptObject& other) {
  if (this != &other) {
    // The full copy comes first, so `other` may be nested inside this object, and a failed
    // allocation leaves the old members in place.
    ScriptObject copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ScriptObject::ScriptObject(ScriptObject&& other) noexcept = default;
ScriptObject& ScriptObject::operator=(ScriptObject&& other) noexcept = default;
ScriptObject::~ScriptObject() = default;

const ScriptValue* ScriptObject::find(std::u16string_view name) const {
  if (index_ != nullptr) {
    const auto found = index_->find(name);
    return found == index_->end() ? nullptr : &members_[found->second].value;
  }
  // Sizes first, then the first unit, then the units as bytes: most names
  // differ early.
  const size_t bytes = name.size() * sizeof(char16_t);
  // The zero test precedes name[0], since an empty view has no first unit.
  for (const ScriptMember& member : members_) {
    if (member.name.size() == name.size() &&
        (bytes == 0 ||
         (member.name[0] == name[0] && std::memcmp(member.name.data(), name.data(), bytes) == 0))) {
      return &member.value;
    }
  }
  return nullptr;
}

ScriptValue* ScriptObject::find(std::u16string_view name) {
  return const_cast<ScriptValue*>(std::as_const(*this).find(name));
}

ScriptValue& ScriptObject::set(std::u16string_view name, ScriptValue value) {
  if (ScriptValue* existing = find(name)) {
    *existing = std::move(value);
    return *existing;
  }
  return set(std::u16string(name), std::move(value));
}

ScriptValue& ScriptObject::set(std::u16string&& name, ScriptValue value) {
  if (ScriptValue* existing = find(name)) {
    *existing = std::move(value);
    return *existing;
  }
  ScriptValue& added = appendNew(std::move(name));
  added = std::move(value);
  return added;
}

// A duplicate name would stay unreachable, as scan and index both yield the first. The returned
// reference lasts until the vector reallocates or the member moves.
ScriptValue& ScriptObject::appendNew(std::u16string&& name) {
  if (members_.empty()) {
    // Skip the smallest steps of the vector's growth: objects of a handful
    // of members (requests, replies) are the common case.
    members_.reserve(kInitialMembers);
  }
  members_.emplace_back().name = std::move(name);
  if (index_ != nullptr) {
    indexMember(members_.size() - 1);
  } else if (members_.size() > kIndexThreshold) {
    // The 33rd member triggers indexing of all 33; the 34th adds just itself.
    index_ = std::make_unique<Index>();
    for (size_t i = 0; i < members_.size(); ++i) {
      indexMember(i);
    }
  }
  return members_.back().value;
}

void ScriptObject::erase(std::u16string_view name) {
  const auto found = std::find_if(members_.begin(), members_.end(),
                                  [&](const ScriptMember& member) { return member.name == name; });
  if (found == members_.end()) {
    return;
  }
  members_.erase(found);
  // Erasing shifts later members down one position, making the index stale. Going from 34 to 33
  // members rebuilds it; from 33 to 32 returns to scanning.
  index_.reset();
  if (members_.size() > kIndexThreshold) {
    index_ = std::make_unique<Index>();
    for (size_t i = 0; i < members_.size(); ++i) {
      indexMember(i);
    }
  }
}

size_t ScriptObject::size() const {
  return members_.size();
}

void ScriptObject::indexMember(size_t position) {
  index_->emplace(members_[position].name, static_cast<uint32_t>(position));
}

size_t scriptNestingDepth(const ScriptValue& value) {
  struct Pending {
    const ScriptValue* value;
    size_t depth;  // containers above it, itself not counted
  };
  // For [[1]], the outer array enters at 0 and gives 1, the inner at 1 gives 2, and the number at
  // 2 changes nothing.
  std::vector<Pending> pending{{&value, 0}};
  size_t deepest = 0;
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (next.value->is(ScriptValue::Kind::kArray)) {
      deepest = std::max(deepest, next.depth + 1);
      for (const ScriptValue& element : next.value->array()) {
        pending.push_back({&element, next.depth + 1});
      }
    } else if (next.value->is(ScriptValue::Kind::kObject)) {
      deepest = std::max(deepest, next.depth + 1);
      for (const ScriptMember& member : next.value->object().members()) {
        pending.push_back({&member.value, next.depth + 1});
      }
    }
  }
  return deepest;
}

}  // namespace vantor::json
