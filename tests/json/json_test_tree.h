// Test helpers for the node-level JSON tests: a root that frees itself and
// the compact text of a node.
#ifndef VANTOR_TESTS_JSON_JSON_TEST_TREE_H_
#define VANTOR_TESTS_JSON_JSON_TEST_TREE_H_

#include <gtest/gtest.h>

#include <string>

#include "json/json_node.h"
#include "json/json_writer.h"

namespace vantor::json {

// A main-document root, freed with the helper.
struct OwnedTree {
  OwnedTree() : root(createDocumentRoot(false)) {}
  ~OwnedTree() { freeDocumentTree(root); }
  OwnedTree(const OwnedTree&) = delete;
  OwnedTree& operator=(const OwnedTree&) = delete;
  JsonNode* root;
};

inline std::u16string compactText(const JsonNode* node) {
  JsonTextBuilder builder;
  EXPECT_TRUE(writeJsonText(node, builder, false, true));
  return std::u16string(builder.text());
}

}  // namespace vantor::json

#endif  // VANTOR_TESTS_JSON_JSON_TEST_TREE_H_
