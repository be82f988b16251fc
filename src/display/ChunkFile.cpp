/*
 * Converts a chunk's entries to a protocol-buffers byte string and back, and moves that string to
 * and from disk. Write goes through Encode and Read through Decode, each with the whole file in
 * memory. Decode reports unparsable bytes by its result, which Read turns into an exception.
 */
#include "display/ChunkFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "formats/proto/chunks.pb.h"

namespace Quillmark {

using Template::Classic::Message;
using Template::Classic::MessagesContainer;

const ChunkSerializer& ChunkSerializer::Shared() {
  static const ChunkSerializer s_serializer;
  return s_serializer;
}

std::string ChunkSerializer::Encode(const MessagesContainer& container) const {
  qm::chunks::MessagesContainer out;
  if (container.messages) {
    for (const std::optional<Message>& slot : *container.messages) {
      // Skipped slots leave no gap behind: {A, empty, B} is read back as {A, B}, so a caller that
      // relies on positions must fill its slots in order.
      if (!slot) continue;
      qm::chunks::Message& entry = *out.add_messages();
      // Setting just the present fields lets Decode tell an absent value from an empty string.
      if (slot->type) entry.set_type(*slot->type);
      if (slot->content) entry.set_content(*slot->content);
      if (slot->skin) entry.set_skin(*slot->skin);
    }
  }
  return out.SerializeAsString();
}

bool ChunkSerializer::Decode(const std::string& bytes, MessagesContainer& into) const {
  qm::chunks::MessagesContainer in;
  // Parsing ends before `into` is touched, so a failure leaves it as it was.
  if (!in.ParseFromString(bytes)) return false;
  if (!into.messages) into.messages.emplace();
  for (const qm::chunks::Message& entry : in.messages()) {
    Message message;
    if (entry.has_type()) message.type = entry.type();
    if (entry.has_content()) message.content = entry.content();
    if (entry.has_skin()) message.skin = entry.skin();
    into.messages->push_back(std::move(message));
  }
  return true;
}

void ChunkSerializer::Write(const std::filesystem::path& file, const MessagesContainer& container) const {
  const std::string bytes = Encode(container);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot create the chunk file " + file.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the check after it also catches an error that shows up
  // only then, such as a full disk.
  out.close();
  if (!out) throw std::runtime_error("Cannot write the chunk file " + file.string());
}

MessagesContainer ChunkSerializer::Read(const std::filesystem::path& file) const {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open the chunk file " + file.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read the chunk file " + file.string());
  MessagesContainer container;
  if (!Decode(bytes, container)) throw std::runtime_error("The chunk file " + file.string() + " is corrupt");
  return container;
}

}  // namespace Quillmark
