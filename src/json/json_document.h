// JsonDocument: the owner of a native JSON tree, and HostJsonDocument, the
// host adapters' variant.
//
// A document is a handle (json_node_ref.h) on the root of a tree that it made
// and frees: on freeTree, on create, and when it is destroyed. A new document
// holds no tree; create makes an empty object root, the parse forms parse GBK,
// UTF-16 or UTF-8 text into the root (making one first when there is none),
// replacing its content while the root itself stays. Handles taken from a
// document are valid until it frees or replaces its tree.
//
// HostJsonDocument differs in two ways: its root is marked (isRootNode), and
// every parse through it or its handles turns an escaped line feed in a string
// into CR LF unless CR precedes it (the host replies' newline rule).
//
// The main JsonDocument also maps records (json_record_map.h): the types of
// its last declareRecordTypes live until the document frees or replaces its
// tree (freeTree, create, destruction); the parse forms keep them. Record
// arguments are addresses of the caller's records and array blocks.
//
// A document has exactly one owner: it cannot be copied, only moved. It is
// used by one thread at a time; documents on different threads share nothing.
#ifndef VANTOR_JSON_JSON_DOCUMENT_H_
#define VANTOR_JSON_JSON_DOCUMENT_H_

#include <cstdint>
#include <string_view>

#include "json/json_node_ref.h"
#include "json/json_parser.h"

namespace vantor::json {

struct RecordTypeRegistry;

template <typename Variant>
class BasicJsonDocument : public BasicJsonNodeRef<Variant> {
 public:
  BasicJsonDocument() = default;
  BasicJsonDocument(const BasicJsonDocument&) = delete;
  BasicJsonDocument& operator=(const BasicJsonDocument&) = delete;
  BasicJsonDocument(BasicJsonDocument&& other) noexcept;
  BasicJsonDocument& operator=(BasicJsonDocument&& other) noexcept;
  ~BasicJsonDocument();

  // Replaces the tree by an empty object root. False (and the old tree kept)
  // only when memory runs out.
  bool create();
  // As create(), then parses `text` into the new root. `result` and
  // `errorPosition` (when given) receive the parse's result and position;
  // kOutOfMemory when no root could be made. True when the text parsed.
  bool create(std::string_view gbkText, uint32_t options = kJsonDecodeUnicode,
              JsonParseResult* result = nullptr, int32_t* errorPosition = nullptr);
  bool createW();
  bool createW(std::u16string_view text, uint32_t options = kJsonDecodeUnicode,
               JsonParseResult* result = nullptr, int32_t* errorPosition = nullptr);
  // Frees the tree; the document then holds none. Nothing for an empty one.
  void freeTree();
  // Parses into the root (made first when the document holds none). On a
  // failure the root holds null and the readers find nothing.
  bool parseW(std::u16string_view text, uint32_t options = kJsonDecodeUnicode,
              JsonParseResult* result = nullptr, int32_t* errorPosition = nullptr);
  bool parse(std::string_view gbkText, uint32_t options = kJsonDecodeUnicode,
             JsonParseResult* result = nullptr, int32_t* errorPosition = nullptr);
  bool parseUtf8(std::string_view utf8Text, uint32_t options = kJsonDecodeUnicode,
                 JsonParseResult* result = nullptr, int32_t* errorPosition = nullptr);

  // Replaces the declared record types by those of the GBK `text`. False
  // when the document holds no tree or a type could not be entered (the
  // types entered before stay).
  bool declareRecordTypes(std::string_view text) requires(!Variant::kHost);
  // The record at `record` as an object at the built path.
  bool putRecord(std::string_view path, std::string_view typeName,
                 const void* record) requires(!Variant::kHost);
  // The records of the array block `block` as an array of objects.
  bool putRecordArray(std::string_view path, std::string_view typeName,
                      const void* block) requires(!Variant::kHost);
  // Fills the record `record` points to from the object at `path`.
  bool getRecord(std::string_view path, std::string_view typeName,
                 void*& record) requires(!Variant::kHost);
  // Makes `block` hold one record per element of the array at `path`; the
  // block may be replaced.
  bool getRecordArray(std::string_view path, std::string_view typeName,
                      void*& block) requires(!Variant::kHost);

 private:
  void dropRecordTypes();

  RecordTypeRegistry* registry_ = nullptr;

  // A document's node is its own tree; pointing it elsewhere would give that
  // tree a second owner.
  using BasicJsonNodeRef<Variant>::setNode;
};

extern template class BasicJsonDocument<MainJsonVariant>;
extern template class BasicJsonDocument<HostJsonVariant>;

using JsonDocument = BasicJsonDocument<MainJsonVariant>;
using HostJsonDocument = BasicJsonDocument<HostJsonVariant>;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_DOCUMENT_H_
