// A growable stack of trivially copyable items on the process heap.
//
// The JSON model walks trees of any depth without recursion; this is the
// explicit stack it walks them with. Pushing never throws: a push that cannot
// grow the stack reports false and leaves the stack as it was. Not thread-safe.
#ifndef VANTOR_JSON_HEAP_STACK_H_
#define VANTOR_JSON_HEAP_STACK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/heap.h"

namespace vantor::json {

template <typename T>
class HeapStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  HeapStack() = default;
  HeapStack(const HeapStack&) = delete;
  HeapStack& operator=(const HeapStack&) = delete;
  ~HeapStack() { platform::heapFree(items_); }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  T& top() { return items_[size_ - 1]; }
  T& operator[](size_t index) { return items_[index]; }
  const T& operator[](size_t index) const { return items_[index]; }
  void pop() { --size_; }

  // Makes room for `capacity` items; false when the memory cannot be had.
  bool reserve(size_t capacity) {
    if (capacity <= capacity_) {
      return true;
    }
    if (capacity > SIZE_MAX / sizeof(T)) {
      return false;
    }
    auto* grown = static_cast<T*>(platform::heapAllocate(capacity * sizeof(T)));
    if (grown == nullptr) {
      return false;
    }
    if (size_ != 0) {
      std::memcpy(static_cast<void*>(grown), items_, size_ * sizeof(T));
    }
    platform::heapFree(items_);
    items_ = grown;
    capacity_ = capacity;
    return true;
  }

  // Pushes `item`; false (stack unchanged) when the stack cannot grow.
  bool push(const T& item) {
    if (size_ == capacity_) {
      const size_t wanted = capacity_ == 0 ? 16 : capacity_ * 2;
      if (wanted < capacity_ || !reserve(wanted)) {
        return false;
      }
    }
    items_[size_++] = item;
    return true;
  }

 private:
  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vantor::json

#endif  // VANTOR_JSON_HEAP_STACK_H_
