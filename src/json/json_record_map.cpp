/*
 * Converts between packed native records and JSON objects, guided by record types declared in a
 * small text language. DeclarationReader turns that text into descriptors kept in the registry's
 * hash table; Mapper walks a descriptor in either direction, or to free what a record's members
 * point to. These walks find members by adding up slotWidth, so they must all advance by it alike.
 * Types must be declared before a mapping looks them up, and redeclaring one changes the layout
 * expected of existing records. Memory comes from platform::heapAllocate, which the code counts on
 * to return zeroed bytes.
 */
#include "json/json_record_map.h"

#include <cstring>
#include <string>

#include "json/json_node.h"
#include "json/json_node_ref.h"
#include "json/json_text.h"
#include "platform/codec.h"
#include "platform/heap.h"

namespace vantor::json {
namespace {

// Leaves one byte of each fixed name buffer for the terminating zero.
constexpr size_t kMaxNameLength = kRecordNameBytes - 1;
constexpr size_t kPointerSlot = sizeof(void*);

// The kinds of member the mapping knows by type name.
enum class Kind {
  kByte,
  kShort,
  kInt,
  kRoutine,
  kLong,
  kFloat,
  kDouble,
  kDate,
  kBool,
  kText,
  kBytes,
  kRecord
};

// Names are compared byte for byte, so a declaration must use the encoding these literals are
// compiled to. A name not listed, even a misspelled one, counts as a record type and is then
// looked up in the registry.
Kind kindOf(std::string_view type) {
  const struct {
    std::string_view name;
    Kind kind;
  } kinds[] = {
      {"字节型", Kind::kByte},         {"短整数型", Kind::kShort},  {"整数型", Kind::kInt},
      {"子程序指针", Kind::kRoutine},  {"长整数型", Kind::kLong},   {"小数型", Kind::kFloat},
      {"双精度小数型", Kind::kDouble}, {"日期时间型", Kind::kDate}, {"逻辑型", Kind::kBool},
      {"文本型", Kind::kText},         {"字节集", Kind::kBytes},
  };
  for (const auto& k : kinds) {
    if (k.name == type) {
      return k.kind;
    }
  }
  return Kind::kRecord;
}

bool isWide(Kind kind) {
  return kind == Kind::kLong || kind == Kind::kDouble || kind == Kind::kDate;
}

bool isPointerKind(Kind kind) {
  return kind == Kind::kText || kind == Kind::kBytes || kind == Kind::kRecord;
}

// An array takes one pointer slot whatever its elements are, and byte, short and bool members take
// a full 4 bytes. No padding is added: an int followed by a double puts the double at offset 4 and
// makes the record 12 bytes long.
size_t slotWidth(const RecordMember& member) {
  const Kind kind = kindOf(member.typeName);
  if (member.arrayCount != 0 || isPointerKind(kind)) {
    return kPointerSlot;
  }
  return isWide(kind) ? 8 : 4;
}

// Array elements lie packed at their own width, unlike members in a record: a short takes 2 bytes
// here but 4 as a plain member.
size_t elementWidth(Kind kind) {
  switch (kind) {
    case Kind::kByte:
      return 1;
    case Kind::kShort:
      return 2;
    case Kind::kLong:
    case Kind::kDouble:
    case Kind::kDate:
      return 8;
    case Kind::kText:
    case Kind::kBytes:
    case Kind::kRecord:
      return kPointerSlot;
    default:
      return 4;
  }
}

// Slots and elements can be misaligned for their type, so values are copied bytewise instead of
// being read through a cast pointer.
template <typename T>
T load(const void* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <typename T>
void store(void* at, T value) {
  std::memcpy(at, &value, sizeof(T));
}

uint8_t* bytes(void* p) {
  return static_cast<uint8_t*>(p);
}
const uint8_t* bytes(const void* p) {
  return static_cast<const uint8_t*>(p);
}

// An array or byte block: i32 1, i32 count, then the data.
int32_t blockCount(const void* block) {
  return block == nullptr ? 0 : load<int32_t>(bytes(block) + 4);
}

// For arrays count is the number of elements, for byte blocks the number of bytes; in both cases
// the data starts at offset 8.
void* newBlock(int32_t count, size_t dataBytes) {
  void* block = platform::heapAllocate(dataBytes + 8);
  if (block != nullptr) {
    store<int32_t>(bytes(block), 1);
    store<int32_t>(bytes(block) + 4, count);
  }
  return block;
}

// Applied both when a type is declared and when it is looked up, so an overlong name still finds
// its entry by its first kMaxNameLength bytes.
std::string_view cutName(std::string_view name) {
  name = untilZero(name);
  return name.size() > kMaxNameLength ? name.substr(0, kMaxNameLength) : name;
}

int32_t bucketOf(uint32_t hash, int32_t count) {
  return static_cast<int32_t>((hash & 0x7FFFFFFFu) % static_cast<uint32_t>(count));
}

// Expects a name already shortened by cutName, since stored names are. Comparing the full hash
// first avoids text comparisons with other names that merely share the bucket.
RecordTypeEntry* findEntry(const RecordTypeRegistry* registry, std::string_view name) {
  if (registry == nullptr || registry->buckets == nullptr) {
    return nullptr;
  }
  const uint32_t hash = recordTypeHash(name);
  for (RecordTypeEntry* e = registry->buckets[bucketOf(hash, registry->bucketCount)]; e != nullptr;
       e = e->next) {
    if (e->hash == hash && name == e->name) {
      return e;
    }
  }
  return nullptr;
}

// Grows the table from 11 to 23 to 47 buckets and so on. The new array is allocated before
// anything is changed, so a failure leaves the registry usable as it was.
bool growRegistry(RecordTypeRegistry* registry) {
  const int64_t grown = int64_t{registry->bucketCount} * 2 + 1;
  if (grown > INT32_MAX / static_cast<int64_t>(sizeof(void*))) {
    return false;
  }
  auto** buckets = static_cast<RecordTypeEntry**>(
      platform::heapAllocate(static_cast<size_t>(grown) * sizeof(RecordTypeEntry*)));
  if (buckets == nullptr) {
    return false;
  }
  for (int32_t b = 0; b < registry->bucketCount; ++b) {
    for (RecordTypeEntry* e = registry->buckets[b]; e != nullptr;) {
      // Relinking overwrites e->next, so the rest of the old chain has to be remembered first.
      // Entries are moved, not copied, and the stored hash saves hashing the names again.
      RecordTypeEntry* next = e->next;
      const int32_t to = bucketOf(e->hash, static_cast<int32_t>(grown));
      e->next = buckets[to];
      buckets[to] = e;
      e = next;
    }
  }
  platform::heapFree(registry->buckets);
  registry->buckets = buckets;
  registry->bucketCount = static_cast<int32_t>(grown);
  registry->threshold = static_cast<int32_t>(static_cast<float>(grown) * registry->loadFactor);
  return true;
}

// Takes `descriptor` over in every case.
int32_t insertType(RecordTypeRegistry* registry, std::string_view name,
                   RecordTypeDescriptor* descriptor) {
  // A redeclared type keeps its entry and only swaps the descriptor. The old descriptor is freed
  // here, so pointers to it from findRecordType become invalid.
  if (RecordTypeEntry* e = findEntry(registry, name); e != nullptr) {
    platform::heapFree(e->descriptor);
    e->descriptor = descriptor;
    return kRecordDeclOk;
  }
  // Checked before inserting: with 11 buckets the threshold is 8, so the ninth new type triggers
  // the growth.
  if (registry->entryCount >= registry->threshold && !growRegistry(registry)) {
    platform::heapFree(descriptor);
    return kRecordDeclInsertFailed;
  }
  auto* entry = static_cast<RecordTypeEntry*>(platform::heapAllocate(sizeof(RecordTypeEntry)));
  // The extra byte is not written below; it is the terminator, taken from the zeroed allocation,
  // that findEntry's comparison needs.
  auto* copy = static_cast<char*>(platform::heapAllocate(name.size() + 1));
  if (entry == nullptr || copy == nullptr) {
    platform::heapFree(entry);
    platform::heapFree(copy);
    platform::heapFree(descriptor);
    return kRecordDeclInsertFailed;
  }
  std::memcpy(copy, name.data(), name.size());
  entry->name = copy;
  entry->hash = recordTypeHash(name);
  entry->descriptor = descriptor;
  // Computed only now because growRegistry may have changed bucketCount.
  const int32_t bucket = bucketOf(entry->hash, registry->bucketCount);
  entry->next = registry->buckets[bucket];
  registry->buckets[bucket] = entry;
  ++registry->entryCount;
  return kRecordDeclOk;
}

// --- The declaration text ---

struct PendingMember {
  char name[kRecordNameBytes];
  char type[kRecordNameBytes];
  int32_t arrayCount;
};

// Collects the members of one type at a time in a reusable buffer. token() returns views into
// text_, and typeName_ keeps one between lines, so the text must outlive the reader.
class DeclarationReader {
 public:
  DeclarationReader(RecordTypeRegistry* registry, std::string_view text)
      : registry_(registry), text_(text) {}
  ~DeclarationReader() { platform::heapFree(members_); }
  DeclarationReader(const DeclarationReader&) = delete;
  DeclarationReader& operator=(const DeclarationReader&) = delete;

  // A type's size is known only once its last member is read, so it is registered when the next
  // type line or the end of the text arrives. A type without members is not registered at all. An
  // error stops the scan, but types entered before it stay in the registry.
  int32_t run() {
    while (at_ < text_.size()) {
      // Everything outside a known keyword line is passed over until the next dot. token() takes
      // at least that dot, so an unknown keyword cannot stall the loop.
      if (text_[at_] != '.') {
        ++at_;
        continue;
      }
      const std::string_view keyword = token();
      int32_t result = kRecordDeclOk;
      if (keyword == ".数据类型") {
        // Must run before typeName_ is replaced, because the collected members belong to the
        // previous name.
        result = enterType();
        count_ = 0;
        skipSpaces();
        typeName_ = token();
        haveType_ = true;
        skipLine();
      } else if (keyword == ".成员") {
        result = readMember();
        skipLine();
      }
      if (result != kRecordDeclOk) {
        return result;
      }
    }
    return enterType();
  }

 private:
  static bool ends(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }

  // Stops at the delimiter without consuming it and may return an empty view. at_ moves past the
  // whole token even when cutName shortens the result.
  std::string_view token() {
    const size_t start = at_;
    while (at_ < text_.size() && !ends(text_[at_])) {
      ++at_;
    }
    return cutName(text_.substr(start, at_ - start));
  }

  void skipSpaces() {
    while (at_ < text_.size() && text_[at_] == ' ') {
      ++at_;
    }
  }

  void skipOne() {
    if (at_ < text_.size()) {
      ++at_;
    }
  }

  // Leaves at_ on the line feed, which run() then steps over like any other unit that is not a
  // dot.
  void skipLine() {
    while (at_ < text_.size() && text_[at_] != '\n') {
      ++at_;
    }
  }

  // Succeeds only when the comma is the very next character; otherwise the optional field counts
  // as absent and nothing is consumed.
  bool comma() {
    if (at_ < text_.size() && text_[at_] == ',') {
      ++at_;
      skipSpaces();
      return true;
    }
    return false;
  }

  // Clamps at INT32_MAX after each digit, so long input cannot overflow. Reading ends at the first
  // other character, and no digits give 0.
  static int32_t leadingInteger(std::string_view digits) {
    size_t i = 0;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) {
      negative = digits[i++] == '-';
    }
    int64_t value = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
      value = value * 10 + (digits[i] - '0');
      if (value > INT32_MAX) {
        value = INT32_MAX;
      }
    }
    return static_cast<int32_t>(negative ? -value : value);
  }

  // Reads the name, the type, a third field that is ignored, and a quoted array count. In ".成员
  // ids, 整数型, , "3"" the third field is empty and the fourth token is "3" with its quotes.
  int32_t readMember() {
    skipOne();
    const std::string_view name = token();
    skipOne();
    skipSpaces();
    const std::string_view type = token();
    int32_t arrayCount = 0;
    if (comma()) {
      token();
      if (comma()) {
        const std::string_view count = token();
        if (count.size() > 1) {
          // Drops the first and last characters, the quotes: the three-character token "3" yields
          // 3. An empty pair of quotes yields 0, which means the member is not an array.
          arrayCount = leadingInteger(count.substr(1, count.size() - 2));
        }
      }
    }
    // A member line ahead of the first type line is read but dropped, since it has no type to
    // belong to.
    if (!haveType_) {
      return kRecordDeclOk;
    }
    if (count_ == capacity_) {
      const size_t grown = capacity_ == 0 ? 8 : capacity_ * 2;
      auto* more =
          static_cast<PendingMember*>(platform::heapAllocate(grown * sizeof(PendingMember)));
      if (more == nullptr) {
        return kRecordDeclOutOfMemory;
      }
      if (count_ != 0) {
        std::memcpy(more, members_, count_ * sizeof(PendingMember));
      }
      platform::heapFree(members_);
      members_ = more;
      capacity_ = grown;
    }
    PendingMember& member = members_[count_++];
    // Clearing the slot first terminates both names, because cutName keeps them shorter than their
    // buffers. It also removes leftovers of an earlier type in the reused buffer.
    std::memset(&member, 0, sizeof(member));
    std::memcpy(member.name, name.data(), name.size());
    std::memcpy(member.type, type.data(), type.size());
    // The mapping only tests this value for zero; the real length of an array comes from its block
    // or from the JSON array.
    member.arrayCount = arrayCount;
    return kRecordDeclOk;
  }

  int32_t enterType() {
    if (count_ == 0) {
      return kRecordDeclOk;
    }
    // The 8 extra bytes hold memberCount and recordSize ahead of the member array.
    auto* descriptor = static_cast<RecordTypeDescriptor*>(
        platform::heapAllocate(count_ * sizeof(RecordMember) + 8));
    if (descriptor == nullptr) {
      return kRecordDeclOutOfMemory;
    }
    descriptor->memberCount = static_cast<int32_t>(count_);
    size_t size = 0;
    for (size_t i = 0; i < count_; ++i) {
      RecordMember& member = descriptor->members[i];
      member.arrayCount = members_[i].arrayCount;
      std::memcpy(member.typeName, members_[i].type, kRecordNameBytes);
      std::memcpy(member.memberName, members_[i].name, kRecordNameBytes);
      size += slotWidth(member);
    }
    descriptor->recordSize = static_cast<int32_t>(size);
    // Emptying the list here keeps a later call from entering the same members twice. From the
    // next line on, insertType owns the descriptor.
    count_ = 0;
    return insertType(registry_, typeName_, descriptor);
  }

  RecordTypeRegistry* registry_;
  std::string_view text_;
  size_t at_ = 0;
  bool haveType_ = false;
  std::string_view typeName_;
  PendingMember* members_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

// --- Records to JSON ---

struct Mapper {
  const RecordTypeRegistry* registry;

  // A node for one value of `kind` at `at`; `skip` set (and null) for an
  // undeclared record type.
  JsonNode* valueNode(Kind kind, const char* type, const uint8_t* at, bool element, int32_t depth,
                      bool& skip) const {
    // Callers tell two null results apart by this flag: with skip set the member is left out,
    // without it the whole mapping fails.
    skip = false;
    switch (kind) {
      case Kind::kByte:
        return newIntegerNode(*at);
      case Kind::kShort:
        return newIntegerNode(load<int16_t>(at));
      case Kind::kInt:
      case Kind::kRoutine:
        return newIntegerNode(load<int32_t>(at));
      case Kind::kLong:
        return newIntegerNode(load<int64_t>(at));
      case Kind::kFloat:
        return newDoubleNode(static_cast<double>(load<float>(at)));
      case Kind::kDouble:
      case Kind::kDate:
        return newDoubleNode(load<double>(at));
      case Kind::kBool:
        return newBoolNode(element ? load<int32_t>(at) != 0 : load<int32_t>(at) != 0);
      case Kind::kText: {
        const char* text = load<const char*>(at);
        // A null text pointer becomes an empty string, not a JSON null.
        return newStringNode(text == nullptr ? std::u16string() : platform::codePageToUtf16(text));
      }
      case Kind::kBytes: {
        const void* block = load<const void*>(at);
        const int32_t length = blockCount(block);
        // The bytes are taken as UTF-16 units, so an odd last byte is dropped: a block of 5 bytes
        // gives 2 units.
        std::u16string text(static_cast<size_t>(length > 0 ? length / 2 : 0), u'\0');
        if (!text.empty()) {
          std::memcpy(text.data(), bytes(block) + 8, text.size() * 2);
        }
        return newStringNode(text);
      }
      case Kind::kRecord:
        break;
    }
    if (findEntry(registry, type) == nullptr) {
      skip = true;
      return nullptr;
    }
    JsonNode* object = newObjectNode();
    // A null pointer to a nested record makes toJson return false, which fails the enclosing
    // record as well instead of omitting the member.
    if (object != nullptr && !toJson(object, type, load<const void*>(at), depth + 1)) {
      freeNode(object);
      return nullptr;
    }
    return object;
  }

  JsonNode* memberNode(const RecordMember& member, const uint8_t* slot, int32_t depth,
                       bool& skip) const {
    const Kind kind = kindOf(member.typeName);
    if (member.arrayCount == 0) {
      return valueNode(kind, member.typeName, slot, false, depth, skip);
    }
    // Decided once for the whole array, so a member with an undeclared element type is left out
    // instead of appearing as an empty array.
    skip = kind == Kind::kRecord && findEntry(registry, member.typeName) == nullptr;
    if (skip) {
      return nullptr;
    }
    JsonNode* array = newArrayNode();
    const void* block = load<const void*>(slot);
    // A null block counts as zero elements and gives an empty JSON array.
    const int32_t count = blockCount(block);
    for (int32_t i = 0; array != nullptr && i < count; ++i) {
      bool skipped = false;
      JsonNode* element = valueNode(
          kind, member.typeName, bytes(block) + 8 + elementWidth(kind) * i, true, depth, skipped);
      // An element that was not appended still belongs to this function and is freed apart from
      // the array.
      if (element == nullptr || !appendElementNode(array, element)) {
        freeNode(element);
        freeNode(array);
        array = nullptr;
      }
    }
    return array;
  }

  // The checks come before makeObject, so an unknown type, a null record or too deep a nesting
  // leaves the node untouched. A later failure leaves the members added so far.
  bool toJson(JsonNode* node, std::string_view type, const void* record, int32_t depth) const {
    const RecordTypeEntry* entry = findEntry(registry, cutName(type));
    if (node == nullptr || record == nullptr || entry == nullptr || depth > kMaxRecordNesting) {
      return false;
    }
    makeObject(node);
    const RecordTypeDescriptor* descriptor = entry->descriptor;
    size_t offset = 0;
    for (int32_t i = 0; i < descriptor->memberCount; ++i) {
      const RecordMember& member = descriptor->members[i];
      bool skip = false;
      JsonNode* value = memberNode(member, bytes(record) + offset, depth, skip);
      // Advanced before the skip test, because an omitted member still occupies its slot in the
      // record.
      offset += slotWidth(member);
      if (skip) {
        continue;
      }
      if (value == nullptr ||
          !addMemberNode(node, platform::codePageToUtf16(member.memberName), value)) {
        freeNode(value);
        return false;
      }
    }
    return true;
  }

  // --- JSON to records ---

  static char* gbkCopy(const JsonNode* node) {
    const std::string text =
        platform::utf16ToCodePage(JsonNodeRef(const_cast<JsonNode*>(node)).getTextW());
    auto* copy = static_cast<char*>(platform::heapAllocate(text.size() + 1));
    if (copy != nullptr) {
      std::memcpy(copy, text.data(), text.size());
    }
    return copy;
  }

  // The block length counts a closing zero unit: two units of text give a length of 6 bytes, the
  // last two being zero from the allocation.
  static void* byteBlock(const JsonNode* node) {
    const std::u16string text = JsonNodeRef(const_cast<JsonNode*>(node)).getTextW();
    const size_t length = (text.size() + 1) * 2;
    void* block = newBlock(static_cast<int32_t>(length), length);
    if (block != nullptr) {
      std::memcpy(bytes(block) + 8, text.data(), text.size() * 2);
    }
    return block;
  }

  // Reads one value of `kind` into `at`.
  bool readValue(Kind kind, const char* type, JsonNode* node, uint8_t* at, bool element,
                 int32_t depth) const {
    const JsonNodeRef ref(node);
    switch (kind) {
      // Integers are narrowed by keeping their low bits, not clamped: 300 is stored in a byte
      // member as 44.
      case Kind::kByte:
        *at = static_cast<uint8_t>(ref.getInt64W());
        return true;
      case Kind::kShort:
        store<int16_t>(at, static_cast<int16_t>(ref.getInt64W()));
        return true;
      case Kind::kInt:
      case Kind::kRoutine:
        store<int32_t>(at, ref.getIntW());
        return true;
      case Kind::kLong:
        store<int64_t>(at, ref.getInt64W());
        return true;
      case Kind::kFloat:
        store<float>(at, static_cast<float>(ref.getDoubleW()));
        return true;
      case Kind::kDouble:
      case Kind::kDate:
        store<double>(at, ref.getDoubleW());
        return true;
      case Kind::kBool:
        store<int32_t>(at, element ? ref.getIntW() : (ref.getBoolW() ? 1 : 0));
        return true;
      case Kind::kText: {
        // The old text is freed and the slot cleared before the new copy is made, so a failed
        // allocation leaves null and not a dangling pointer. The slot must therefore hold null or
        // a platform heap block beforehand.
        platform::heapFree(load<char*>(at));
        store<char*>(at, nullptr);
        char* copy = gbkCopy(node);
        if (copy == nullptr) {
          return false;
        }
        // A plain member represents empty text as a null pointer, while an array element keeps a
        // pointer to an empty string.
        if (*copy == '\0' && !element) {
          platform::heapFree(copy);
          copy = nullptr;
        }
        store<char*>(at, copy);
        return true;
      }
      case Kind::kBytes: {
        platform::heapFree(load<void*>(at));
        store<void*>(at, nullptr);
        void* block = byteBlock(node);
        store<void*>(at, block);
        return block != nullptr;
      }
      case Kind::kRecord:
        break;
    }
    // An undeclared record type is no error here: its slot stays as it is and the walk goes on.
    if (findEntry(registry, type) == nullptr) {
      return true;
    }
    // The nested record is filled in place and must already exist, since toRecord refuses a null
    // pointer. Only its contents change, so the local copy of the pointer need not be stored back.
    void* record = load<void*>(at);
    return toRecord(node, type, &record, depth + 1);
  }

  // Reuses the block when its count matches the JSON array and replaces it otherwise. An empty
  // JSON array with no block yields a new block of count 0, not a null slot.
  bool readArray(const RecordMember& member, JsonNode* node, uint8_t* slot, int32_t depth) const {
    const Kind kind = kindOf(member.typeName);
    const RecordTypeEntry* entry = nullptr;
    if (kind == Kind::kRecord) {
      entry = findEntry(registry, member.typeName);
      if (entry == nullptr) {
        return true;
      }
    }
    if (nodeType(node) != JsonType::kArray) {
      return false;
    }
    const int32_t n = childCount(node);
    const size_t width = elementWidth(kind);
    void* block = load<void*>(slot);
    if (isPointerKind(kind)) {
      // Free what the old elements point to before the block is reused.
      for (int32_t i = 0; i < blockCount(block); ++i) {
        uint8_t* element = bytes(block) + 8 + width * i;
        if (kind == Kind::kRecord) {
          freeRecordMembers(registry, entry->descriptor, load<void*>(element));
          // With an unchanged count the emptied records are kept and refilled below. With another
          // count their storage goes too, because the block that points to them is about to be
          // replaced.
          if (blockCount(block) != n) {
            platform::heapFree(load<void*>(element));
            store<void*>(element, nullptr);
          }
        } else {
          platform::heapFree(load<void*>(element));
          store<void*>(element, nullptr);
        }
      }
    }
    if (block == nullptr || blockCount(block) != n) {
      platform::heapFree(block);
      // Cleared so that a failed newBlock does not leave the slot pointing at freed memory.
      store<void*>(slot, nullptr);
      // Reserves at least 4 bytes per element although the elements stay packed: three bytes get
      // 12 bytes of data room and lie at offsets 8, 9 and 10.
      block = newBlock(n, static_cast<size_t>(n) * (isWide(kind) ? 8 : (width > 4 ? width : 4)));
      if (block == nullptr) {
        return false;
      }
      // Stored before the element records are made, so if one allocation fails the record already
      // owns the block and its remaining elements are null.
      store<void*>(slot, block);
      for (int32_t i = 0; kind == Kind::kRecord && i < n; ++i) {
        void* record = platform::heapAllocate(static_cast<size_t>(entry->descriptor->recordSize));
        if (record == nullptr) {
          return false;
        }
        store<void*>(bytes(block) + 8 + width * i, record);
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      if (!readValue(kind, member.typeName, childAt(node, i), bytes(block) + 8 + width * i, true,
                     depth)) {
        return false;
      }
    }
    return true;
  }

  // Fills an existing record in place: *slot must be non-null and is never replaced. Values
  // written before a failure remain, so false can mean a partly updated record.
  bool toRecord(JsonNode* node, std::string_view type, void** slot, int32_t depth) const {
    const RecordTypeEntry* entry = findEntry(registry, cutName(type));
    if (node == nullptr || slot == nullptr || *slot == nullptr || entry == nullptr ||
        node->type != JsonType::kObject || depth > kMaxRecordNesting) {
      return false;
    }
    const RecordTypeDescriptor* descriptor = entry->descriptor;
    size_t offset = 0;
    for (int32_t i = 0; i < descriptor->memberCount; ++i) {
      const RecordMember& member = descriptor->members[i];
      uint8_t* at = bytes(*slot) + offset;
      offset += slotWidth(member);
      const std::u16string name = platform::codePageToUtf16(member.memberName);
      JsonNode* value = findMember(node, name);
      // A missing member is added to the JSON object as null, so reading a record can change the
      // tree. An array or a declared record member then fails, because null is neither an array
      // nor an object.
      if (value == nullptr) {
        value = newNullNode();
        if (value == nullptr || !addMemberNode(node, name, value)) {
          freeNode(value);
          return false;
        }
      }
      const bool ok = member.arrayCount != 0 ? readArray(member, value, at, depth)
                                             : readValue(kindOf(member.typeName), member.typeName,
                                                         value, at, false, depth);
      if (!ok) {
        return false;
      }
    }
    return true;
  }

  // The descriptor must describe the layout the record was filled with, otherwise the offsets
  // would lead to the wrong slots. Past the nesting limit the walk simply stops.
  void freeMembers(const RecordTypeDescriptor* descriptor, void* record, int32_t depth) const {
    if (descriptor == nullptr || record == nullptr || depth > kMaxRecordNesting) {
      return;
    }
    size_t offset = 0;
    for (int32_t i = 0; i < descriptor->memberCount; ++i) {
      const RecordMember& member = descriptor->members[i];
      uint8_t* at = bytes(record) + offset;
      offset += slotWidth(member);
      const Kind kind = kindOf(member.typeName);
      const RecordTypeEntry* nested =
          kind == Kind::kRecord ? findEntry(registry, member.typeName) : nullptr;
      // Undeclared record types were never filled by this mapping, so their slots are left alone;
      // offset has already moved past them.
      if (kind == Kind::kRecord && nested == nullptr) {
        continue;
      }
      if (member.arrayCount == 0) {
        if (kind == Kind::kRecord) {
          // Only the members of a nested record are released. Its storage and the pointer to it
          // stay, which lets the enclosing record be filled again.
          freeMembers(nested->descriptor, load<void*>(at), depth + 1);
        } else if (isPointerKind(kind)) {
          platform::heapFree(load<void*>(at));
          store<void*>(at, nullptr);
        }
        continue;
      }
      void* block = load<void*>(at);
      // Elements that hold plain numbers own nothing, so for them the loop does not run and just
      // the block is freed.
      for (int32_t e = 0; isPointerKind(kind) && e < blockCount(block); ++e) {
        uint8_t* element = bytes(block) + 8 + elementWidth(kind) * e;
        if (kind == Kind::kRecord) {
          freeMembers(nested->descriptor, load<void*>(element), depth + 1);
        } else {
          platform::heapFree(load<void*>(element));
          store<void*>(element, nullptr);
        }
      }
      platform::heapFree(block);
      store<void*>(at, nullptr);
    }
  }
};

}  // namespace

// A base-31 hash taken from the last byte to the first, wrapping at 32 bits. "ab" gives 98 * 31 +
// 97 = 3135, which falls in bucket 0 of 11. The cast keeps bytes above 127 the same whether char
// is signed or not.
uint32_t recordTypeHash(std::string_view name) noexcept {
  uint32_t hash = 0;
  for (size_t i = name.size(); i > 0; --i) {
    hash = hash * 31u + static_cast<uint8_t>(name[i - 1]);
  }
  return hash;
}

RecordTypeRegistry* createRecordRegistry() noexcept {
  auto* registry =
      static_cast<RecordTypeRegistry*>(platform::heapAllocate(sizeof(RecordTypeRegistry)));
  if (registry == nullptr) {
    return nullptr;
  }
  registry->bucketCount = 11;
  registry->loadFactor = 0.75f;
  // 11 * 0.75 is 8.25, cut to 8. entryCount and the bucket heads are not set here; they rely on
  // the zeroed allocation.
  registry->threshold = static_cast<int32_t>(11 * registry->loadFactor);
  registry->buckets =
      static_cast<RecordTypeEntry**>(platform::heapAllocate(11 * sizeof(RecordTypeEntry*)));
  if (registry->buckets == nullptr) {
    platform::heapFree(registry);
    return nullptr;
  }
  return registry;
}

// Frees the descriptors too, so no pointer from findRecordType may be used afterwards.
void freeRecordRegistry(RecordTypeRegistry* registry) noexcept {
  if (registry == nullptr) {
    return;
  }
  for (int32_t b = 0; b < registry->bucketCount; ++b) {
    for (RecordTypeEntry* e = registry->buckets[b]; e != nullptr;) {
      RecordTypeEntry* next = e->next;
      platform::heapFree(e->name);
      platform::heapFree(e->descriptor);
      platform::heapFree(e);
      e = next;
    }
  }
  platform::heapFree(registry->buckets);
  platform::heapFree(registry);
}

// Reads up to the first zero byte. A null registry is reported with the out-of-memory code, and
// repeated calls add to or replace the types already present.
int32_t parseRecordDeclarations(RecordTypeRegistry* registry, std::string_view text) noexcept {
  if (registry == nullptr) {
    return kRecordDeclOutOfMemory;
  }
  DeclarationReader reader(registry, untilZero(text));
  return reader.run();
}

// The descriptor remains the registry's property and is valid until its type is redeclared or the
// registry is freed.
const RecordTypeDescriptor* findRecordType(const RecordTypeRegistry* registry,
                                           std::string_view typeName) noexcept {
  const RecordTypeEntry* entry = findEntry(registry, cutName(typeName));
  return entry == nullptr ? nullptr : entry->descriptor;
}

bool recordToJson(const RecordTypeRegistry* registry, JsonNode* node, std::string_view typeName,
                  const void* record) noexcept {
  // Building the UTF-16 strings can throw, and an exception leaving a noexcept function would end
  // the process, so it becomes a plain failure.
  try {
    return Mapper{registry}.toJson(node, typeName, record, 0);
  } catch (...) {
    return false;
  }
}

bool jsonToRecord(const RecordTypeRegistry* registry, JsonNode* node, std::string_view typeName,
                  void** slot) noexcept {
  try {
    return Mapper{registry}.toRecord(node, typeName, slot, 0);
  } catch (...) {
    return false;
  }
}

// The record's own memory is left to the caller, who must free it after this call because the
// member pointers are read from it.
void freeRecordMembers(const RecordTypeRegistry* registry, const RecordTypeDescriptor* descriptor,
                       void* record) noexcept {
  Mapper{registry}.freeMembers(descriptor, record, 0);
}

// Null records in the block are passed over, so the JSON array can be shorter than the block: a
// record, a null and a record give two elements. On failure the elements already appended stay in
// the node.
bool recordArrayToJson(const RecordTypeRegistry* registry, JsonNode* node,
                       std::string_view typeName, const void* block) noexcept {
  if (node == nullptr || block == nullptr || findRecordType(registry, typeName) == nullptr) {
    return false;
  }
  makeArray(node);
  for (int32_t i = 0; i < blockCount(block); ++i) {
    const void* record = load<const void*>(bytes(block) + 8 + kPointerSlot * i);
    if (record == nullptr) {
      continue;
    }
    JsonNode* object = newObjectNode();
    if (object == nullptr || !recordToJson(registry, object, typeName, record) ||
        !appendElementNode(node, object)) {
      freeNode(object);
      return false;
    }
  }
  return true;
}

// Needs an existing block, even if it has count 0. When the counts match, the records are
// overwritten in place; otherwise the block and all its records are replaced.
bool jsonToRecordArray(const RecordTypeRegistry* registry, JsonNode* node,
                       std::string_view typeName, void** block) noexcept {
  const RecordTypeDescriptor* descriptor = findRecordType(registry, typeName);
  if (descriptor == nullptr || nodeType(node) != JsonType::kArray || block == nullptr ||
      *block == nullptr) {
    return false;
  }
  const int32_t n = childCount(node);
  if (blockCount(*block) != n) {
    // Made before the old block is touched, so running out of memory here leaves the caller's
    // records intact.
    void* fresh = newBlock(n, static_cast<size_t>(n) * kPointerSlot);
    if (fresh == nullptr) {
      return false;
    }
    void* old = *block;
    for (int32_t i = 0; i < blockCount(old); ++i) {
      void* record = load<void*>(bytes(old) + 8 + kPointerSlot * i);
      // Members have to go first, since their pointers are stored inside the record freed next.
      freeRecordMembers(registry, descriptor, record);
      platform::heapFree(record);
    }
    platform::heapFree(old);
    *block = fresh;
    // The caller already holds the fresh block at this point, so after a failed allocation it owns
    // a block whose remaining pointers are null.
    for (int32_t i = 0; i < n; ++i) {
      void* record = platform::heapAllocate(static_cast<size_t>(descriptor->recordSize));
      if (record == nullptr) {
        return false;
      }
      store<void*>(bytes(fresh) + 8 + kPointerSlot * i, record);
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    void* record = load<void*>(bytes(*block) + 8 + kPointerSlot * i);
    // Stops at the first element that is not an object or cannot be stored; the records before it
    // keep their new values.
    if (!jsonToRecord(registry, childAt(node, i), typeName, &record)) {
      return false;
    }
  }
  return true;
}

}  // namespace vantor::json
