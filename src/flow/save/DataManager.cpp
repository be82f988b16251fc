/*
 * Moves object graphs and XML documents between memory and files. Binary data is passed on to
 * Nrbf, while XML is rendered or parsed here with pugixml. The typed templates in the header build
 * on these functions and use Root to check the element before reading it.
 */
#include "flow/save/DataManager.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/SaveFileError.h"

#include "formats/nrbf/File.h"
#include "formats/nrbf/Reader.h"

#include <sstream>
#include <stdexcept>

namespace Quillmark {

Nrbf::Value DataManager::LoadBinaryData(std::span<const std::uint8_t> bytes) { return Nrbf::Read(bytes); }

std::optional<Nrbf::Value> DataManager::LoadBinaryData(const std::filesystem::path& path) {
  return Nrbf::ReadFile(path);
}

void DataManager::SaveBinaryData(const std::filesystem::path& path, const Nrbf::Value& root) {
  Nrbf::WriteFile(path, root);
}

void DataManager::SaveXmlDocument(const std::filesystem::path& path, const pugi::xml_document& document) {
  // Rendered in full first, so the file is written in one atomic step.
  std::ostringstream text;
  document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  const std::string bytes = text.str();
  Platform::AtomicFile::Write(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::unique_ptr<pugi::xml_document> DataManager::LoadXmlDocument(std::span<const std::uint8_t> bytes,
                                                                 const std::string& source) {
  auto document = std::make_unique<pugi::xml_document>();
  // load_buffer works on its own copy, so the document does not depend on `bytes` afterwards.
  const pugi::xml_parse_result result = document->load_buffer(bytes.data(), bytes.size());
  if (!result) {
    throw std::runtime_error(source + ": XML error at offset " + std::to_string(result.offset) + ": " +
                             result.description());
  }
  return document;
}

std::unique_ptr<pugi::xml_document> DataManager::LoadXmlDocument(const std::filesystem::path& path) {
  auto bytes = Platform::AtomicFile::Read(path);
  // A missing file gives null, while an existing file that fails to parse throws.
  if (!bytes) {
    return nullptr;
  }
  auto document = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result result = document->load_buffer(bytes->data(), bytes->size());
  if (!result) {
    throw Platform::SaveFileError(path,
                                  "XML error at offset " + std::to_string(result.offset) + ": " + result.description());
  }
  return document;
}

pugi::xml_node DataManager::Root(const pugi::xml_document& document, const char* name, const std::string& source) {
  // A document without elements gives an empty node whose name is "", so it fails the check too.
  // The returned node is only a handle: the document must outlive it.
  pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != name) {
    throw std::runtime_error(source + ": root element <" + root.name() + ">, expected <" + name + ">");
  }
  return root;
}

}  // namespace Quillmark
