#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace Platform {

/// A file of saved data that cannot be read, decoded or written; the message starts with the file.
class SaveFileError : public std::runtime_error {
 public:
  SaveFileError(const std::filesystem::path& file, const std::string& problem)
      : std::runtime_error(file.string() + ": " + problem), m_file(file) {}
  const std::filesystem::path& file() const { return m_file; }

 private:
  std::filesystem::path m_file;
};

}  // namespace Platform
