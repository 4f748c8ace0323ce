/*
 * Moves data between raw record memory and JSON, guided by type declarations given as text. A
 * declaration is parsed into a registry, either the document's own or one the test creates, and
 * the resulting layout drives both directions. Members lie back to back without padding, while
 * texts, arrays, byte sets and nested records are held as pointers. Blocks that reading puts into
 * a record belong to the caller, so the tests free them through the platform heap or
 * freeRecordMembers.
 */
#include "json/json_record_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "json/json_document.h"
#include "platform/heap.h"

namespace vantor::json {
namespace {

// Offsets are written in terms of this so that the layouts hold for 32-bit and 64-bit pointers.
constexpr size_t kPointer = sizeof(void*);

// A record buffer written member by member at running offsets.
class RecordBuffer {
 public:
  // Zero filling makes pointer members start as null, so a first read into the record finds no
  // earlier block.
  explicit RecordBuffer(size_t size) : bytes_(size, 0) {}
  // Copies bytes because packed offsets can be unaligned, such as an int64_t at offset 4. A failed
  // ASSERT leaves only put itself, before anything is written, and the calling test goes on.
  template <typename T>
  void put(size_t offset, T value) {
    ASSERT_LE(offset + sizeof(T), bytes_.size());
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
  }
  // Has no range check of its own, since ASSERT can't be used in a function that returns a value.
  // The caller must keep offset plus size within the buffer.
  template <typename T>
  T get(size_t offset) const {
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  // The vector is never resized, so the address stays valid as long as the buffer lives.
  void* data() { return bytes_.data(); }

 private:
  std::vector<unsigned char> bytes_;
};

// An array block on the process heap: i32 1, i32 n, then the elements.
void* arrayBlock(int32_t count, const void* elements, size_t elementBytes) {
  // The third argument is the size of all elements together, not of one. For byte sets the count
  // is a number of bytes. The caller owns the block until it is freed with heapFree.
  auto* block = static_cast<unsigned char*>(platform::heapAllocate(8 + elementBytes));
  const int32_t one = 1;
  std::memcpy(block, &one, 4);
  std::memcpy(block + 4, &count, 4);
  // A block without elements may come with a null source, which memcpy must not be given even for
  // zero bytes.
  if (elementBytes != 0) {
    std::memcpy(block + 8, elements, elementBytes);
  }
  return block;
}

// The quoted 4 in the fourth field turns e into an array; the third field is left empty to reach
// it. Lines end in CR LF here and in a bare LF in other tests, so both endings are covered.
const char kExample[] =
    ".版本 2\r\n\r\n.数据类型 样例, 公开\r\n    .成员 a, 整数型\r\n    .成员 b, 长整数型\r\n"
    "    .成员 c, 文本型\r\n    .成员 d, 双精度小数型\r\n    .成员 e, 字节型, , \"4\"\r\n";

TEST(JsonRecordMapTest, ExampleLayoutAndPut) {
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(doc.declareRecordTypes(kExample));
  // Parses the same text a second time so that the layout can be inspected directly.
  RecordTypeRegistry* registry = createRecordRegistry();
  ASSERT_EQ(parseRecordDeclarations(registry, kExample), kRecordDeclOk);
  const RecordTypeDescriptor* type = findRecordType(registry, "样例");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->memberCount, 5);
  // The array of four bytes takes up just one pointer in the record. With 8-byte pointers the sum
  // is 4 + 8 + 8 + 8 + 8 = 36.
  EXPECT_EQ(type->recordSize, static_cast<int32_t>(4 + 8 + kPointer + 8 + kPointer));
  EXPECT_STREQ(type->members[4].memberName, "e");
  EXPECT_STREQ(type->members[4].typeName, "字节型");
  EXPECT_EQ(type->members[4].arrayCount, 4);
  freeRecordRegistry(registry);

  RecordBuffer record(4 + 8 + kPointer + 8 + kPointer);
  char text[] = "文本";
  const unsigned char elements[] = {1, 2, 3, 255};
  void* block = arrayBlock(4, elements, 4);
  record.put<int32_t>(0, -7);
  // Needs more than 32 bits, so a value cut to int would show in the JSON.
  record.put<int64_t>(4, int64_t{1} << 40);
  record.put<char*>(12, text);
  record.put<double>(12 + kPointer, 2.5);
  record.put<void*>(20 + kPointer, block);
  ASSERT_TRUE(doc.putRecord("r", "样例", record.data()));
  EXPECT_EQ(doc.toJson("r"),
            "{\"a\":-7,\"b\":1099511627776,\"c\":\"文本\",\"d\":2.5,\"e\":[1,2,3,255]}");

  // create drops the types; parsing keeps them.
  ASSERT_TRUE(doc.parse("{}"));
  EXPECT_TRUE(doc.putRecord("r", "样例", record.data()));
  ASSERT_TRUE(doc.create());
  EXPECT_FALSE(doc.putRecord("r", "样例", record.data()));
  // A document that was never created or parsed has to refuse declarations.
  JsonDocument empty;
  EXPECT_FALSE(empty.declareRecordTypes(kExample));
  // putRecord only reads the record, so the block is still the test's to free, after the last call
  // that uses it.
  platform::heapFree(block);
}

// A later declaration replaces an earlier one of the same name, and names are cut to 49 bytes: the
// 49-byte prefix is found, the 48-byte one is not. A type without a recognised member line isn't
// registered at all.
TEST(JsonRecordMapTest, DeclarationRules) {
  const std::string longName(60, 'X');
  const std::string text =
      ".数据类型 T\n.成员 a, 整数型\n.数据类型 T\n.成员 x, 字节型\n.成员 y, 整数型\n"
      ".数据类型 " +
      longName +
      "\n.成员 v, 整数型\n"
      ".数据类型 Outer\n.成员 inner, " +
      longName +
      "\n"
      ".数据类型 Empty\n.未知 z\n";
  RecordTypeRegistry* registry = createRecordRegistry();
  ASSERT_EQ(parseRecordDeclarations(registry, text), kRecordDeclOk);
  const RecordTypeDescriptor* t = findRecordType(registry, "T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->memberCount, 2);  // the second declaration
  EXPECT_STREQ(t->members[0].memberName, "x");
  EXPECT_NE(findRecordType(registry, longName.substr(0, 49)), nullptr);
  EXPECT_NE(findRecordType(registry, longName), nullptr);  // looked up cut as well
  EXPECT_EQ(findRecordType(registry, longName.substr(0, 48)), nullptr);
  EXPECT_EQ(findRecordType(registry, "Empty"), nullptr);

  // The nested member's cut type name still finds its type.
  int32_t innerValue = 42;
  RecordBuffer outer(kPointer);
  // A nested record is held by address, so the outer record is one pointer to an int that serves
  // as the inner record.
  outer.put<int32_t*>(0, &innerValue);
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(recordToJson(registry, doc.getNode(), "Outer", outer.data()));
  EXPECT_EQ(doc.toJson(), "{\"inner\":{\"v\":42}}");
  freeRecordRegistry(registry);

  // Many types grow the registry; all stay findable.
  std::string many;
  // Forty names force three growth steps, each to twice the bucket count plus one. The lookups
  // afterwards show that entries survive being moved.
  for (int i = 0; i < 40; ++i) {
    many += ".数据类型 N" + std::to_string(i) + "\n.成员 m, 整数型\n";
  }
  registry = createRecordRegistry();
  ASSERT_EQ(parseRecordDeclarations(registry, many), kRecordDeclOk);
  EXPECT_EQ(registry->entryCount, 40);
  EXPECT_EQ(registry->bucketCount, 95);  // 11 -> 23 -> 47 -> 95
  for (int i = 0; i < 40; ++i) {
    EXPECT_NE(findRecordType(registry, "N" + std::to_string(i)), nullptr) << i;
  }
  freeRecordRegistry(registry);
  // Starts with b: 98 * 31 + 97 = 3135. Hashing from the front would give 97 * 31 + 98 instead.
  EXPECT_EQ(recordTypeHash("ab"), 98u * 31u + 97u);  // from the last byte
}

TEST(JsonRecordMapTest, GetRecordRules) {
  JsonDocument doc;
  // The value of b is a string on purpose: it has to be converted to the 64-bit number 9. The
  // array e has two items although four are declared.
  ASSERT_TRUE(doc.parse("{\"r\":{\"a\":5,\"b\":\"9\",\"d\":1.25,\"e\":[7,8]},\"q\":{\"a\":1}}"));
  ASSERT_TRUE(doc.declareRecordTypes(kExample));
  RecordBuffer record(4 + 8 + kPointer + 8 + kPointer);
  void* address = record.data();
  ASSERT_TRUE(doc.getRecord("r", "样例", address));
  EXPECT_EQ(record.get<int32_t>(0), 5);
  EXPECT_EQ(record.get<int64_t>(4), 9);
  EXPECT_EQ(record.get<char*>(12), nullptr);  // c was missing: null text
  EXPECT_DOUBLE_EQ(record.get<double>(12 + kPointer), 1.25);
  auto* block = record.get<unsigned char*>(20 + kPointer);
  ASSERT_NE(block, nullptr);
  int32_t count = 0;
  std::memcpy(&count, block + 4, 4);
  // The count comes from the JSON array and not from the declared 4.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(block[8], 7);
  EXPECT_EQ(block[9], 8);
  EXPECT_EQ(doc.getType("r.c"), JsonType::kNull);  // the object gained c as null

  // The array member e is absent from q: false.
  EXPECT_FALSE(doc.getRecord("q", "样例", address));
  EXPECT_FALSE(doc.getRecord("none", "样例", address));
  EXPECT_FALSE(doc.getRecord("r", "未声明", address));
  // The blocks now in the record belong to the test, so the addresses are taken from the record
  // itself.
  platform::heapFree(record.get<void*>(20 + kPointer));
  platform::heapFree(record.get<void*>(12));
}

TEST(JsonRecordMapTest, RoundTrips) {
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(doc.declareRecordTypes(
      ".数据类型 B\n.成员 bytes, 字节集\n.成员 longs, 长整数型, , \"2\"\n.成员 text, 文本型\n"));
  const std::u16string wide = u"字节x";
  // Three UTF-16 units make 6 bytes, and the count in the block is that number of bytes. The JSON
  // side shows them as a text.
  void* bytes = arrayBlock(static_cast<int32_t>(wide.size() * 2), wide.data(), wide.size() * 2);
  const int64_t longs[] = {(int64_t{1} << 31) + 5, -(int64_t{1} << 40)};
  void* longBlock = arrayBlock(2, longs, sizeof(longs));
  RecordBuffer record(3 * kPointer);
  record.put<void*>(0, bytes);
  record.put<void*>(kPointer, longBlock);
  // An empty path means the root. The text pointer was never set and comes out as an empty string,
  // not as null.
  ASSERT_TRUE(doc.putRecord({}, "B", record.data()));
  EXPECT_EQ(doc.toJson(),
            "{\"bytes\":\"字节x\",\"longs\":[2147483653,-1099511627776],\"text\":\"\"}");

  ASSERT_TRUE(doc.setString("text", "文"));
  void* address = record.data();
  ASSERT_TRUE(doc.getRecord({}, "B", address));
  // The pointer is taken from the record again because reading may have stored a different block
  // there.
  auto* back = record.get<unsigned char*>(0);
  int32_t length = 0;
  std::memcpy(&length, back + 4, 4);
  // The length now includes a terminating zero unit: (3 + 1) * 2 = 8 bytes where 6 were put in.
  ASSERT_EQ(length, static_cast<int32_t>((wide.size() + 1) * 2));
  EXPECT_EQ(std::memcmp(back + 8, wide.data(), wide.size() * 2), 0);
  EXPECT_EQ(back[8 + wide.size() * 2], 0);
  EXPECT_EQ(back[9 + wide.size() * 2], 0);
  // The number of longs still matches, so the values are written into the existing block.
  EXPECT_EQ(record.get<void*>(kPointer), longBlock);  // same count: kept
  int64_t first = 0;
  std::memcpy(&first, static_cast<unsigned char*>(longBlock) + 8, 8);
  EXPECT_EQ(first, (int64_t{1} << 31) + 5);
  EXPECT_STREQ(record.get<char*>(2 * kPointer), "文");

  RecordTypeRegistry* registry = createRecordRegistry();
  ASSERT_EQ(parseRecordDeclarations(registry,
                                    ".数据类型 B\n.成员 bytes, 字节集\n.成员 longs, "
                                    "长整数型, , \"2\"\n.成员 text, 文本型\n"),
            kRecordDeclOk);
  // Frees the blocks behind the members and sets the pointers to null. The record memory stays
  // with the buffer. The descriptor must describe the same layout that filled the record, hence
  // the repeated declaration.
  freeRecordMembers(registry, findRecordType(registry, "B"), record.data());
  EXPECT_EQ(record.get<void*>(0), nullptr);
  EXPECT_EQ(record.get<void*>(kPointer), nullptr);
  EXPECT_EQ(record.get<void*>(2 * kPointer), nullptr);
  freeRecordRegistry(registry);
}

TEST(JsonRecordMapTest, RecordArrays) {
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(doc.declareRecordTypes(".数据类型 P\n.成员 x, 整数型\n.成员 y, 小数型\n"));
  // An int32_t and a float leave no gap between them, so this struct matches the packed layout.
  struct P {
    int32_t x;
    float y;
  } p1{1, 0.5f}, p2{2, 1.5f};
  // The null entry is skipped, so three pointers give two JSON objects.
  void* pointers[] = {&p1, nullptr, &p2};
  void* block = arrayBlock(3, pointers, sizeof(pointers));
  ASSERT_TRUE(doc.putRecordArray("list", "P", block));
  EXPECT_EQ(doc.toJson("list"), "[{\"x\":1,\"y\":0.5},{\"x\":2,\"y\":1.5}]");
  platform::heapFree(block);

  // Reading an array needs an existing block, even an empty one; a null pointer is refused.
  void* none = nullptr;
  EXPECT_FALSE(doc.getRecordArray("list", "P", none));
  void* empty = arrayBlock(0, nullptr, 0);
  ASSERT_TRUE(doc.getRecordArray("list", "P", empty));
  int32_t count = 0;
  std::memcpy(&count, static_cast<unsigned char*>(empty) + 4, 4);
  ASSERT_EQ(count, 2);
  P* second = nullptr;
  std::memcpy(&second, static_cast<unsigned char*>(empty) + 8 + kPointer, kPointer);
  EXPECT_EQ(second->x, 2);
  EXPECT_FLOAT_EQ(second->y, 1.5f);
  for (int i = 0; i < 2; ++i) {
    // Each record was allocated separately and has to be freed before the block that holds the
    // addresses.
    void* r = nullptr;
    std::memcpy(&r, static_cast<unsigned char*>(empty) + 8 + kPointer * i, kPointer);
    platform::heapFree(r);
  }
  platform::heapFree(empty);
}

// The type L contains itself, so following members could go on without end. Both directions must
// stop and return false.
TEST(JsonRecordMapTest, CyclesEndWithFalse) {
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(doc.declareRecordTypes(".数据类型 L\n.成员 v, 整数型\n.成员 next, L\n"));
  RecordBuffer record(4 + kPointer);
  record.put<int32_t>(0, 3);
  // The record is its own next, which makes a loop of length one.
  record.put<void*>(4, record.data());
  EXPECT_FALSE(doc.putRecord("loop", "L", record.data()));
  ASSERT_TRUE(doc.parse("{\"v\":1,\"next\":{\"v\":2,\"next\":{}}}"));
  // The JSON is finite, but the record still points to itself from the first half.
  void* address = record.data();
  EXPECT_FALSE(doc.getRecord({}, "L", address));
}

}  // namespace
}  // namespace vantor::json
