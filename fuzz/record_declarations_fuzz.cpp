// Reads the input as a record declaration text, checks every declared
// type's descriptor against the layout rules, and maps a zero-filled record
// of each type to JSON and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "json/json_node.h"
#include "json/json_record_map.h"
#include "platform/heap.h"

using namespace vantor::json;

// Runs a declaration text of any bytes through the registry, then walks the bucket chains directly
// so that each stored entry is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RecordTypeRegistry* registry = createRecordRegistry();
  if (registry == nullptr) {
    return 0;
  }
  parseRecordDeclarations(registry, text);
  for (int32_t b = 0; b < registry->bucketCount; ++b) {
    for (RecordTypeEntry* e = registry->buckets[b]; e != nullptr; e = e->next) {
      // The lookup must return this very descriptor, so two entries sharing a name with different
      // descriptors would abort here.
      if (std::strlen(e->name) > 49 || findRecordType(registry, e->name) != e->descriptor) {
        std::abort();
      }
      const RecordTypeDescriptor* d = e->descriptor;
      for (int32_t m = 0; m < d->memberCount; ++m) {
        // Index 49 must hold the terminator, which leaves at most 49 bytes for a name.
        if (d->members[m].typeName[49] != 0 || d->members[m].memberName[49] != 0) {
          std::abort();
        }
      }
      void* record = vantor::platform::heapAllocate(static_cast<size_t>(d->recordSize));
      JsonNode* node = createDocumentRoot(false);
      // jsonToRecord runs only after recordToJson succeeded, and takes the pointer's address, so
      // the cleanup uses whatever it leaves in record.
      if (record != nullptr && node != nullptr && recordToJson(registry, node, e->name, record)) {
        jsonToRecord(registry, node, e->name, &record);
      }
      // Members go before the block that holds their pointers. A failed allocation also arrives
      // here, as a null record or node.
      freeRecordMembers(registry, d, record);
      vantor::platform::heapFree(record);
      freeDocumentTree(node);
    }
  }
  freeRecordRegistry(registry);
  return 0;
}
