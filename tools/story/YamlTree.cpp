#include "tools/story/YamlTree.h"

#include <yaml-cpp/yaml.h>
#include <yaml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Quillmark::StoryTool::YamlTree {

enum class Kind { Null, Scalar, Sequence, Map };

struct NodeData {
  std::string scalar;
  ::YAML::Mark mark;
  uint32_t tag = 0;  // in Document::tags
  Kind kind = Kind::Null;
  // Where its children start in Document::children: a sequence's items, or a map's keys and
  // values in turn (a missing last value null); `count` items, or entries.
  size_t first = 0;
  uint32_t count = 0;
};

// Nodes are kept in large blocks, so that a node stays where it is once added and a source of a
// million nodes takes a thousand allocations, not one per few nodes. The children of every
// collection are kept in one list, each collection's together; the tags in another, since nearly
// every node has one of three.
struct Document {
  static constexpr size_t kBlockNodes = 1024;
  static constexpr uint32_t kNoTag = 0, kPlainTag = 1, kNonPlainTag = 2;

  std::vector<std::unique_ptr<NodeData[]>> blocks;
  size_t usedInLast = kBlockNodes;
  const NodeData* root = nullptr;
  std::vector<const NodeData*> children;
  std::vector<std::string> tags = {"", "?", "!"};
  std::map<std::string, uint32_t> tagIndices = {{"", kNoTag}, {"?", kPlainTag}, {"!", kNonPlainTag}};

  NodeData& Add() {
    if (usedInLast == kBlockNodes) {
      blocks.push_back(std::make_unique<NodeData[]>(kBlockNodes));
      usedInLast = 0;
    }
    return blocks.back()[usedInLast++];
  }

  uint32_t TagIndex(const std::string& tag) {
    auto [found, added] = tagIndices.emplace(tag, static_cast<uint32_t>(tags.size()));
    if (added) tags.push_back(tag);
    return found->second;
  }

  // A collection's children, given in order: kept together at the end of the list.
  template <class Iterator>
  void SetChildren(NodeData& node, Iterator begin, Iterator end) {
    node.first = children.size();
    children.insert(children.end(), begin, end);
    const size_t given = children.size() - node.first;
    if (node.kind == Kind::Map && given % 2 == 1) children.push_back(nullptr);
    node.count = static_cast<uint32_t>(node.kind == Kind::Map ? (given + 1) / 2 : given);
  }
  const NodeData* Child(const NodeData& node, size_t index) const { return children[node.first + index]; }
};

namespace {

const std::string& EmptyText() {
  static const std::string s_empty;
  return s_empty;
}

// The null texts of yaml-cpp's reader, for a plain text without a tag of its own.
bool IsNullText(const std::string& text) {
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// Places as yaml-cpp gives them: the column in bytes (libyaml counts characters).
class Places {
 public:
  explicit Places(const std::string& text) : m_text(text) {
    m_lineStarts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') m_lineStarts.push_back(i + 1);
  }

  // Marks come in text order, most of them on the line of the one before: the count of characters
  // goes on from the last mark when it can, rather than from the start of the line.
  ::YAML::Mark MarkOf(const yaml_mark_t& at) {
    ::YAML::Mark mark;
    mark.line = static_cast<int>(at.line);
    mark.column = static_cast<int>(at.column);
    if (at.line < m_lineStarts.size()) {
      const size_t start = m_lineStarts[at.line];
      size_t byte = start;
      size_t characters = 0;
      if (m_last.line == at.line && m_last.characters <= at.column) {
        byte = m_last.byte;
        characters = m_last.characters;
      }
      for (; characters < at.column && byte < m_text.size(); ++characters) {
        ++byte;
        while (byte < m_text.size() && (static_cast<unsigned char>(m_text[byte]) & 0xC0) == 0x80) ++byte;
      }
      m_last = {at.line, characters, byte};
      mark.column = static_cast<int>(byte - start);
      mark.pos = static_cast<int>(byte);
    }
    return mark;
  }

  // The first place after `from` that is not blank and not a comment.
  ::YAML::Mark NextTokenAfter(::YAML::Mark from) const {
    size_t at = static_cast<size_t>(std::max(from.pos, 0));
    while (at < m_text.size()) {
      const char c = m_text[at];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at;
      } else if (c == '#') {
        while (at < m_text.size() && m_text[at] != '\n') ++at;
      } else {
        break;
      }
    }
    const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), at) - m_lineStarts.begin() - 1;
    ::YAML::Mark mark;
    mark.pos = static_cast<int>(at);
    mark.line = static_cast<int>(line);
    mark.column = static_cast<int>(at - m_lineStarts[static_cast<size_t>(line)]);
    return mark;
  }

 private:
  const std::string& m_text;
  std::vector<size_t> m_lineStarts;
  struct Counted {
    size_t line = SIZE_MAX;
    size_t characters = 0;
    size_t byte = 0;
  } m_last;
};

// yaml-cpp's tags: an explicit tag as resolved; "!" for a text in quotes or a block; "?" otherwise.
uint32_t TagOf(const yaml_char_t* tag, bool nonPlain, Document& document) {
  if (tag) return document.TagIndex(reinterpret_cast<const char*>(tag));
  return nonPlain ? Document::kNonPlainTag : Document::kPlainTag;
}

class EventReader {
 public:
  explicit EventReader(const std::string& text) : m_places(text) {
    yaml_parser_initialize(&m_parser);
    yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  ~EventReader() { yaml_parser_delete(&m_parser); }
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  // The first document, or nothing when the text is refused.
  std::shared_ptr<Document> Read() {
    auto document = std::make_shared<Document>();
    m_document = document.get();
    for (;;) {
      yaml_event_t event;
      if (!yaml_parser_parse(&m_parser, &event)) return nullptr;
      const bool ok = Handle(event);
      const bool done = event.type == YAML_DOCUMENT_END_EVENT || event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
      if (!ok) return nullptr;
      if (done) break;
    }
    return document;
  }

 private:
  bool Handle(const yaml_event_t& event) {
    switch (event.type) {
      case YAML_SCALAR_EVENT: {
        const auto& s = event.data.scalar;
        NodeData& node = m_document->Add();
        node.scalar.assign(reinterpret_cast<const char*>(s.value), s.length);
        const bool plain = s.style == YAML_PLAIN_SCALAR_STYLE || s.style == YAML_ANY_SCALAR_STYLE;
        node.tag = TagOf(s.tag, !plain, *m_document);
        node.kind = plain && !s.tag && IsNullText(node.scalar) ? Kind::Null : Kind::Scalar;
        node.mark = m_places.MarkOf(event.start_mark);
        if (node.kind == Kind::Null) node.tag = Document::kNoTag;
        // yaml-cpp places an empty value where what follows it starts.
        if (plain && !s.tag && !s.anchor && s.length == 0) node.mark = m_places.NextTokenAfter(node.mark);
        return Place(node, s.anchor);
      }
      case YAML_SEQUENCE_START_EVENT:
        return Open(Kind::Sequence, event, event.data.sequence_start.tag, event.data.sequence_start.anchor);
      case YAML_MAPPING_START_EVENT:
        return Open(Kind::Map, event, event.data.mapping_start.tag, event.data.mapping_start.anchor);
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        Close();
        return true;
      case YAML_ALIAS_EVENT: {
        const auto found = m_anchors.find(reinterpret_cast<const char*>(event.data.alias.anchor));
        // An alias of an anchor not seen yet is refused here and left to yaml-cpp to tell.
        if (found == m_anchors.end()) return false;
        return Attach(*found->second);
      }
      default:
        return true;
    }
  }

  bool Open(Kind kind, const yaml_event_t& event, const yaml_char_t* tag, const yaml_char_t* anchor) {
    NodeData& node = m_document->Add();
    node.kind = kind;
    node.tag = TagOf(tag, false, *m_document);
    node.mark = m_places.MarkOf(event.start_mark);
    if (!Place(node, anchor)) return false;
    m_open.push_back({&node, m_children.size()});
    return true;
  }

  // A closed node takes its children at once, in a vector of their number.
  void Close() {
    const auto [node, first] = m_open.back();
    m_open.pop_back();
    m_document->SetChildren(*node, m_children.begin() + static_cast<std::ptrdiff_t>(first), m_children.end());
    m_children.resize(first);
  }

  bool Place(NodeData& node, const yaml_char_t* anchor) {
    if (anchor) m_anchors[reinterpret_cast<const char*>(anchor)] = &node;
    return Attach(node);
  }

  // Puts the node where the document stands: its root, or the next child of the innermost open
  // node (a sequence's next item, a map's next key or value).
  bool Attach(const NodeData& node) {
    if (m_open.empty()) {
      if (m_document->root) return false;
      m_document->root = &node;
      return true;
    }
    m_children.push_back(&node);
    return true;
  }

  struct OpenNode {
    NodeData* node;
    size_t first;  // where its children start in m_children
  };

  Places m_places;
  yaml_parser_t m_parser;
  Document* m_document = nullptr;
  std::vector<OpenNode> m_open;
  std::vector<const NodeData*> m_children;  // of the open nodes, the innermost's last
  std::map<std::string, const NodeData*> m_anchors;
};

// A yaml-cpp tree copied into a document: the slow path, for the texts the fast reader refuses.
const NodeData* Copy(const ::YAML::Node& from, Document& into) {
  NodeData& node = into.Add();
  node.mark = from.Mark();
  node.tag = into.TagIndex(from.Tag());
  // The children are copied first, their own children with them, then listed together.
  std::vector<const NodeData*> children;
  switch (from.Type()) {
    case ::YAML::NodeType::Scalar:
      node.kind = Kind::Scalar;
      node.scalar = from.Scalar();
      break;
    case ::YAML::NodeType::Sequence:
      node.kind = Kind::Sequence;
      for (const ::YAML::Node& item : from) children.push_back(Copy(item, into));
      into.SetChildren(node, children.begin(), children.end());
      break;
    case ::YAML::NodeType::Map:
      node.kind = Kind::Map;
      for (const auto& entry : from) {
        children.push_back(Copy(entry.first, into));
        children.push_back(Copy(entry.second, into));
      }
      into.SetChildren(node, children.begin(), children.end());
      break;
    default:
      break;
  }
  return &node;
}

}  // namespace

Node Node::Undefined(std::string key) {
  Node node;
  node.m_valid = false;
  node.m_key = std::move(key);
  return node;
}

const NodeData* Node::Checked() const {
  if (!m_valid) throw ::YAML::InvalidNode(m_key);
  return m_data;
}

bool Node::IsNull() const {
  const NodeData* data = Checked();
  return !data || data->kind == Kind::Null;
}
bool Node::IsScalar() const {
  const NodeData* data = Checked();
  return data && data->kind == Kind::Scalar;
}
bool Node::IsSequence() const {
  const NodeData* data = Checked();
  return data && data->kind == Kind::Sequence;
}
bool Node::IsMap() const {
  const NodeData* data = Checked();
  return data && data->kind == Kind::Map;
}
const std::string& Node::Scalar() const {
  const NodeData* data = Checked();
  return data ? data->scalar : EmptyText();
}
const std::string& Node::Tag() const {
  const NodeData* data = Checked();
  return data ? m_document->tags[data->tag] : EmptyText();
}
::YAML::Mark Node::Mark() const {
  const NodeData* data = Checked();
  return data ? data->mark : ::YAML::Mark::null_mark();
}
std::size_t Node::size() const {
  const NodeData* data = Checked();
  if (!data) return 0;
  return data->kind == Kind::Sequence || data->kind == Kind::Map ? data->count : 0;
}

Node Node::operator[](const std::string& key) const {
  const NodeData* data = Checked();
  if (data && data->kind == Kind::Scalar) throw ::YAML::BadSubscript(data->mark, key);
  if (data && data->kind == Kind::Map)
    for (size_t i = 0; i < data->count; ++i) {
      const NodeData* k = m_document->Child(*data, 2 * i);
      if (k->kind == Kind::Scalar && k->scalar == key) return Node(m_document, m_document->Child(*data, 2 * i + 1));
    }
  return Undefined(key);
}

Iterator Node::begin() const { return Iterator(m_document, m_valid ? m_data : nullptr, 0); }
Iterator Node::end() const {
  if (!m_valid || !m_data) return Iterator(m_document, nullptr, 0);
  const bool collection = m_data->kind == Kind::Sequence || m_data->kind == Kind::Map;
  return Iterator(m_document, m_data, collection ? m_data->count : 0);
}

IteratorValue Iterator::operator*() const {
  if (m_data->kind == Kind::Sequence)
    return IteratorValue(Node(m_document, m_document->Child(*m_data, m_index)), Node(), Node());
  return IteratorValue(Node(), Node(m_document, m_document->Child(*m_data, 2 * m_index)),
                       Node(m_document, m_document->Child(*m_data, 2 * m_index + 1)));
}

Node Load(const std::string& text) {
  std::shared_ptr<Document> document = EventReader(text).Read();
  if (!document) {
    const ::YAML::Node slow = ::YAML::Load(text);
    document = std::make_shared<Document>();
    document->root = Copy(slow, *document);
  }
  const NodeData* root = document->root;
  return Node(std::move(document), root);
}

}  // namespace Quillmark::StoryTool::YamlTree
