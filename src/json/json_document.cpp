/*
 * Ties a JSON tree and its declared record types to one owner and leads all text forms into two
 * parsers. GBK text is widened to UTF-16 and goes through parseW, while UTF-8 text goes straight
 * to its own parser. node_ and registry_ move together, and replacing or freeing the tree drops
 * the types as well. Parsing changes only the root's content, so the types survive it. The record
 * methods pass registry_ on, so declareRecordTypes has to come first.
 */
#include "json/json_document.h"

#include <string>
#include <utility>

#include "json/json_node.h"
#include "json/json_path.h"
#include "json/json_record_map.h"
#include "json/json_text.h"
#include "platform/codec.h"

namespace vantor::json {
namespace {

void deliver(JsonParseResult value, JsonParseResult* result) {
  if (result != nullptr) {
    *result = value;
  }
}

}  // namespace

template <typename V>
BasicJsonDocument<V>::BasicJsonDocument(BasicJsonDocument&& other) noexcept {
  // The source keeps null in both members, so its destructor cannot free the tree or the registry
  // a second time.
  this->node_ = std::exchange(other.node_, nullptr);
  registry_ = std::exchange(other.registry_, nullptr);
}

template <typename V>
BasicJsonDocument<V>& BasicJsonDocument<V>::operator=(BasicJsonDocument&& other) noexcept {
  // Without this test a self-move would free the tree and then store null, losing the content.
  if (this != &other) {
    freeTree();
    this->node_ = std::exchange(other.node_, nullptr);
    registry_ = std::exchange(other.registry_, nullptr);
  }
  return *this;
}

template <typename V>
BasicJsonDocument<V>::~BasicJsonDocument() {
  freeTree();
}

template <typename V>
bool BasicJsonDocument<V>::createW() {
  // The new root is made before the old tree goes, so a failed allocation leaves tree, types and
  // handles as they were.
  JsonNode* root = createDocumentRoot(V::kHost);
  if (root == nullptr) {
    return false;
  }
  freeDocumentTree(this->node_);
  dropRecordTypes();
  this->node_ = root;
  return true;
}

template <typename V>
bool BasicJsonDocument<V>::create() {
  return createW();
}

template <typename V>
bool BasicJsonDocument<V>::createW(std::u16string_view text, uint32_t options,
                                   JsonParseResult* result, int32_t* errorPosition) {
  // Without a root only `result` is written and `errorPosition` keeps its old value. Once the root
  // is made the old tree is gone, even if the parse then fails.
  if (!createW()) {
    deliver(JsonParseResult::kOutOfMemory, result);
    return false;
  }
  return parseW(text, options, result, errorPosition);
}

template <typename V>
bool BasicJsonDocument<V>::create(std::string_view gbkText, uint32_t options,
                                  JsonParseResult* result, int32_t* errorPosition) {
  return createW(platform::codePageToUtf16(untilZero(gbkText)), options, result, errorPosition);
}

template <typename V>
void BasicJsonDocument<V>::freeTree() {
  freeDocumentTree(this->node_);
  this->node_ = nullptr;
  dropRecordTypes();
}

template <typename V>
void BasicJsonDocument<V>::dropRecordTypes() {
  freeRecordRegistry(std::exchange(registry_, nullptr));
}

template <typename V>
bool BasicJsonDocument<V>::declareRecordTypes(std::string_view text) requires(!V::kHost) {
  if (this->node_ == nullptr) {
    return false;
  }
  // The old types go before the new text is read, so a declaration error does not bring them back.
  dropRecordTypes();
  registry_ = createRecordRegistry();
  return registry_ != nullptr && parseRecordDeclarations(registry_, text) == kRecordDeclOk;
}

template <typename V>
bool BasicJsonDocument<V>::putRecord(std::string_view path, std::string_view typeName,
                                     const void* record) requires(!V::kHost) {
  JsonNode* node = this->nodeAt(path).getNode();
  return recordToJson(registry_, node, typeName, record);
}

template <typename V>
bool BasicJsonDocument<V>::putRecordArray(std::string_view path, std::string_view typeName,
                                          const void* block) requires(!V::kHost) {
  JsonNode* node = this->nodeAt(path).getNode();
  return recordArrayToJson(registry_, node, typeName, block);
}

template <typename V>
bool BasicJsonDocument<V>::getRecord(std::string_view path, std::string_view typeName,
                                     void*& record) requires(!V::kHost) {
  const std::u16string wide = platform::codePageToUtf16(untilZero(path));
  return jsonToRecord(registry_, findNode(this->node_, wide), typeName, &record);
}

template <typename V>
bool BasicJsonDocument<V>::getRecordArray(std::string_view path, std::string_view typeName,
                                          void*& block) requires(!V::kHost) {
  const std::u16string wide = platform::codePageToUtf16(untilZero(path));
  // The address of the caller's pointer is passed because the block may be replaced; copies of the
  // old pointer must not be used afterwards.
  return jsonToRecordArray(registry_, findNode(this->node_, wide), typeName, &block);
}

template <typename V>
bool BasicJsonDocument<V>::parseW(std::u16string_view text, uint32_t options,
                                  JsonParseResult* result, int32_t* errorPosition) {
  // Parsing works without a prior create: a missing root is made here, with the variant's host
  // mark.
  if (this->node_ == nullptr) {
    this->node_ = createDocumentRoot(V::kHost);
  }
  const JsonParseResult parsed = parseJsonText(this->node_, text, options, errorPosition, V::kHost);
  deliver(parsed, result);
  return parsed == JsonParseResult::kOk;
}

template <typename V>
bool BasicJsonDocument<V>::parse(std::string_view gbkText, uint32_t options,
                                 JsonParseResult* result, int32_t* errorPosition) {
  return parseW(platform::codePageToUtf16(untilZero(gbkText)), options, result, errorPosition);
}

template <typename V>
bool BasicJsonDocument<V>::parseUtf8(std::string_view utf8Text, uint32_t options,
                                     JsonParseResult* result, int32_t* errorPosition) {
  if (this->node_ == nullptr) {
    this->node_ = createDocumentRoot(V::kHost);
  }
  // Parsed as it stands: a UTF-16 copy of the whole text would cost two
  // bytes per input byte at the memory peak.
  const JsonParseResult parsed =
      parseJsonTextUtf8(this->node_, utf8Text, options, errorPosition, V::kHost);
  deliver(parsed, result);
  return parsed == JsonParseResult::kOk;
}

// The member bodies are defined in this source, so these lines provide their code to all users of
// the header; another variant would need its own line. The record methods' constraint fails for
// the host variant, so they are not instantiated for it.
template class BasicJsonDocument<MainJsonVariant>;
template class BasicJsonDocument<HostJsonVariant>;

}  // namespace vantor::json
