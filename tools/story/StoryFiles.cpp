/*
 * Stores and loads story files below a resource root, in the serialization mode given to the
 * constructor. ObjectsPath and InfosPath check the story path and build the file name; the read
 * and write methods go through them, then through the codec for the mode. Each story has its own
 * folder, with one objects file per language number and one infos file. No contents are cached, so
 * each call goes to the disk.
 */
#include "tools/story/StoryFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/files/Infos.h"
#include "engine/files/NrbfStoryCodec.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/files/StoryFileError.h"

namespace Quillmark::StoryTool {
namespace {

std::string NameOf(const std::string& file) {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Writes to a neighbouring .tmp file and renames it over the target, so a reader does not meet a
// half-written file. If an exception is thrown before the rename, the earlier file stays as it
// was.
void WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    // The enclosing block closes the stream, which flushes its buffer, before the file is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path);
}

std::vector<uint8_t> ReadWhole(const std::filesystem::path& path, const std::string& resource) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileMissingError(resource);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// The match is exact and case-sensitive: "protobuf" gives nullopt.
std::optional<SerializationMode> ParseSerializationMode(std::string_view text) {
  if (text == "Protobuf") return SerializationMode::Protobuf;
  if (text == "NETBinary") return SerializationMode::NETBinary;
  return std::nullopt;
}

StoryFiles::StoryFiles(std::filesystem::path root, SerializationMode mode) : m_root(std::move(root)), m_mode(mode) {}

bool StoryFiles::IsSafePath(const std::string& file) {
  // Both ends are tested here because getline yields no final empty part for "a/". An empty part
  // in the middle, as in "a//b", is caught by the loop.
  if (file.empty() || file.front() == '/' || file.back() == '/' || file.find('\\') != std::string::npos) return false;
  std::stringstream parts(file);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

std::vector<std::string> StoryFiles::AllFiles() const {
  std::vector<std::string> files;
  const std::filesystem::path folder = m_root / "Files";
  // With an error code instead of exceptions, a missing folder yields an empty list.
  std::error_code fault;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, fault);
       !fault && it != std::filesystem::recursive_directory_iterator(); it.increment(fault)) {
    if (!it->is_regular_file()) continue;
    // generic_string uses forward slashes on every platform, the form NameOf and IsSafePath
    // expect.
    const std::string file = std::filesystem::relative(it->path().parent_path(), folder).generic_string();
    // The file for language 0 marks a story, so a story with several languages is listed once.
    // Files/act1/intro/intro_0.bytes gives "act1/intro".
    if (it->path().filename() == NameOf(file) + "_0.bytes") files.push_back(file);
  }
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::filesystem::path StoryFiles::ObjectsPath(const std::string& file, int language) const {
  if (!IsSafePath(file)) throw std::invalid_argument("story file path '" + file + "' leaves the resource root");
  // The last part of the path is repeated in the file name: "act1/intro" with language 2 gives
  // Files/act1/intro/intro_2.bytes below the root.
  return m_root / "Files" / file / (NameOf(file) + "_" + std::to_string(language) + ".bytes");
}

std::filesystem::path StoryFiles::InfosPath(const std::string& file) const {
  if (!IsSafePath(file)) throw std::invalid_argument("story file path '" + file + "' leaves the resource root");
  return m_root / "Files" / file / (NameOf(file) + "_infos.bytes");
}

std::string StoryFiles::Encode(const IStory::ObjectList& objects, SerializationMode mode) {
  // The NRBF codec returns a byte vector, which AsText copies byte for byte into a string, so both
  // modes share one return type.
  return mode == SerializationMode::Protobuf ? ProtobufStoryCodec::EncodeObjects(objects)
                                             : AsText(NrbfStoryCodec::EncodeObjects(objects));
}

void StoryFiles::WriteObjects(const std::string& file, int language, const IStory::ObjectList& objects) const {
  WriteWhole(ObjectsPath(file, language), Encode(objects, m_mode));
}

void StoryFiles::WriteInfos(const std::string& file, int16_t players) const {
  Infos infos;
  infos.players = players;
  WriteWhole(InfosPath(file), m_mode == SerializationMode::Protobuf ? ProtobufStoryCodec::EncodeInfos(infos)
                                                                    : AsText(NrbfStoryCodec::EncodeInfos(infos)));
}

IStory::ObjectList StoryFiles::ReadObjects(const std::string& file, int language) const {
  const std::filesystem::path path = ObjectsPath(file, language);
  // Reading stays outside the try block so that a missing file keeps its own FileMissingError;
  // failures in decoding are rethrown as StoryFileError with the path in front.
  std::vector<uint8_t> bytes = ReadWhole(path, path.string());
  try {
    return m_mode == SerializationMode::Protobuf ? ProtobufStoryCodec::DecodeObjects(bytes)
                                                 : NrbfStoryCodec::DecodeObjects(bytes);
  } catch (const std::exception& fault) {
    throw StoryFileError(path.string() + ": " + fault.what());
  }
}

int16_t StoryFiles::ReadPlayers(const std::string& file) const {
  const std::filesystem::path path = InfosPath(file);
  std::vector<uint8_t> bytes = ReadWhole(path, path.string());
  try {
    return (m_mode == SerializationMode::Protobuf ? ProtobufStoryCodec::DecodeInfos(bytes)
                                                  : NrbfStoryCodec::DecodeInfos(bytes))
        .players;
  } catch (const std::exception& fault) {
    throw StoryFileError(path.string() + ": " + fault.what());
  }
}

// Counts up from language 0 and stops at the first gap: with files for 0, 1 and 3 the result is 2.
// A path that IsSafePath rejects throws instead of giving 0.
int StoryFiles::CountLanguages(const std::string& file) const {
  int count = 0;
  while (std::filesystem::exists(ObjectsPath(file, count))) ++count;
  return count;
}

}  // namespace Quillmark::StoryTool
