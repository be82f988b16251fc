#pragma once

// Object files used across the program (engine settings, story persistent data, settings, login,
// achievements): binary-object graphs, or XML documents. Writes are crash-safe (see AtomicFile).
// Any thread, on objects no other thread touches.

#include "formats/nrbf/Value.h"

#include <pugixml.hpp>

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace Quillmark {

/// A type that maps itself to an XML element named T::s_xmlRootName.
template <class T>
concept XmlObject = std::default_initializable<T> && requires(const T& object, pugi::xml_node node) {
  { T::s_xmlRootName } -> std::convertible_to<const char*>;
  object.WriteXml(node);
  { T::ReadXml(node) } -> std::same_as<T>;
};

class DataManager {
 public:
  /// Decodes a binary-object stream; throws Nrbf::FormatError (offset and record) for a bad one.
  static Nrbf::Value LoadBinaryData(std::span<const std::uint8_t> bytes);
  /// The file's graph, or nothing when the file does not exist. Throws Platform::SaveFileError naming the file.
  static std::optional<Nrbf::Value> LoadBinaryData(const std::filesystem::path& path);
  /// Writes the graph's encoding as the file. Throws Platform::SaveFileError, or Nrbf::Error for a graph the
  /// format cannot hold.
  static void SaveBinaryData(const std::filesystem::path& path, const Nrbf::Value& root);

  /// Writes the document as UTF-8 without a byte-order mark. Throws Platform::SaveFileError.
  static void SaveXmlDocument(const std::filesystem::path& path, const pugi::xml_document& document);
  /// Parses XML; throws std::runtime_error naming `source` and the offset for malformed text.
  static std::unique_ptr<pugi::xml_document> LoadXmlDocument(std::span<const std::uint8_t> bytes,
                                                             const std::string& source = "XML data");
  /// The file's document, or nullptr when the file does not exist. Throws Platform::SaveFileError naming the file.
  static std::unique_ptr<pugi::xml_document> LoadXmlDocument(const std::filesystem::path& path);

  template <XmlObject T>
  static void SaveXmlData(const std::filesystem::path& path, const T& object) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(T::s_xmlRootName);
    object.WriteXml(root);
    SaveXmlDocument(path, document);
  }

  /// The object in XML text; throws std::runtime_error for malformed text or another root element.
  template <XmlObject T>
  static T LoadXmlData(std::span<const std::uint8_t> bytes) {
    return T::ReadXml(Root(*LoadXmlDocument(bytes), T::s_xmlRootName, "XML data"));
  }

  /// The file's object, or nothing when the file does not exist.
  template <XmlObject T>
  static std::optional<T> LoadXmlData(const std::filesystem::path& path) {
    auto document = LoadXmlDocument(path);
    if (!document) {
      return std::nullopt;
    }
    return T::ReadXml(Root(*document, T::s_xmlRootName, path.string()));
  }

  /// The file's object, or a default object when the file does not exist.
  template <XmlObject T>
  static T LoadXmlDataOrDefault(const std::filesystem::path& path) {
    return LoadXmlData<T>(path).value_or(T{});
  }

 private:
  /// The document's root element, which must be named `name`.
  static pugi::xml_node Root(const pugi::xml_document& document, const char* name, const std::string& source);
};

}  // namespace Quillmark
