#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Quillmark::Template::Classic {

// One entry of a chunk: its kind ("Message" or "Picture"), what it shows (the text as displayed,
// or the picture's resource path) and the skin it was built with. Absent fields are not written.
struct Message {
  Message() = default;
  Message(std::optional<std::string> type_, std::optional<std::string> content_, std::optional<std::string> skin_)
      : type(std::move(type_)), content(std::move(content_)), skin(std::move(skin_)) {}

  std::optional<std::string> type;
  std::optional<std::string> content;
  std::optional<std::string> skin;

  friend bool operator==(const Message&, const Message&) = default;
};

// The entries of a chunk, slot by slot; an empty slot holds nothing.
struct MessagesContainer {
  using Slots = std::vector<std::optional<Message>>;

  MessagesContainer() = default;
  explicit MessagesContainer(size_t size) : messages(Slots(size)) {}

  std::optional<Slots> messages;
};

}  // namespace Quillmark::Template::Classic

namespace Quillmark {

// Writes and reads chunk files: one protocol-buffers MessagesContainer at the start of the file,
// one embedded Message per non-empty slot in slot order. Stateless; shared by all chunks.
class ChunkSerializer {
 public:
  static const ChunkSerializer& Shared();

  // Creates or replaces the file. Throws std::runtime_error naming the file when it cannot be
  // written; the file is closed either way.
  void Write(const std::filesystem::path& file, const Template::Classic::MessagesContainer& container) const;
  // The stored entries, without the empty slots. Throws std::runtime_error naming the file when it
  // cannot be read or does not hold a chunk.
  Template::Classic::MessagesContainer Read(const std::filesystem::path& file) const;

  std::string Encode(const Template::Classic::MessagesContainer& container) const;
  // Appends the entries read from `bytes` to `into`; false when they are not a chunk.
  bool Decode(const std::string& bytes, Template::Classic::MessagesContainer& into) const;
};

}  // namespace Quillmark
