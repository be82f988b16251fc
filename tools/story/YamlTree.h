#pragma once

#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillmark::StoryTool::YamlTree {

using Mark = ::YAML::Mark;
using Exception = ::YAML::Exception;

struct Document;
struct NodeData;
class Iterator;

// A read-only YAML document held as one block of nodes, read through handles that behave as the
// constant nodes of yaml-cpp do (the story reader is written against them): a missing key gives an
// undefined node, whose questions throw InvalidNode; subscripting a text throws BadSubscript; maps
// keep their keys in order, twice when written twice; texts read "~", "null" and empty as null.
// A large source loads several times faster than as a yaml-cpp tree, which makes a node of
// several allocations and shared pointers.
class Node {
 public:
  // A null node, as yaml-cpp's default node.
  Node() = default;

  explicit operator bool() const { return IsDefined(); }
  bool IsDefined() const { return m_valid; }
  bool IsNull() const;
  bool IsScalar() const;
  bool IsSequence() const;
  bool IsMap() const;
  const std::string& Scalar() const;
  const std::string& Tag() const;
  ::YAML::Mark Mark() const;
  std::size_t size() const;

  // The value of the first entry with this text key, an undefined node when there is none.
  Node operator[](const std::string& key) const;
  Node operator[](const char* key) const { return (*this)[std::string(key)]; }

  Iterator begin() const;
  Iterator end() const;

 private:
  friend class Iterator;
  friend Node Load(const std::string& text);
  Node(std::shared_ptr<const Document> document, const NodeData* data)
      : m_document(std::move(document)), m_data(data) {}
  static Node Undefined(std::string key);
  const NodeData* Checked() const;

  std::shared_ptr<const Document> m_document;
  const NodeData* m_data = nullptr;  // null for a null node
  bool m_valid = true;
  std::string m_key;  // what an undefined node was asked for
};

// What iterating gives: for a sequence the item, for a map the entry (first, second).
struct IteratorValue : Node {
  IteratorValue() = default;
  IteratorValue(Node item, Node key, Node value)
      : Node(std::move(item)), first(std::move(key)), second(std::move(value)) {}
  Node first;
  Node second;
};

class Iterator {
 public:
  IteratorValue operator*() const;
  Iterator& operator++() {
    ++m_index;
    return *this;
  }
  friend bool operator==(const Iterator& a, const Iterator& b) {
    return a.m_data == b.m_data && a.m_index == b.m_index;
  }

 private:
  friend class Node;
  Iterator(std::shared_ptr<const Document> document, const NodeData* data, std::size_t index)
      : m_document(std::move(document)), m_data(data), m_index(index) {}

  std::shared_ptr<const Document> m_document;
  const NodeData* m_data = nullptr;
  std::size_t m_index = 0;
};

// The first document of the text. A text that the fast reader refuses is read again by yaml-cpp,
// so that a fault is told with yaml-cpp's message and place (and a text yaml-cpp reads is never
// refused): Load throws what YAML::Load throws.
Node Load(const std::string& text);

}  // namespace Quillmark::StoryTool::YamlTree
