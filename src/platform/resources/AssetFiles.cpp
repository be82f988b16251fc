/*
 * Reads asset files into records that describe them. Each reader pulls the whole file into memory;
 * the image, sound and font readers check its signature and leave pixels, samples and glyphs
 * undecoded, while text is kept as it is. Problems found in the content go through Fail, which
 * puts the file's path before the reason and throws, so no half-filled asset is returned.
 */
#include "platform/resources/AssetFiles.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Errors.h"

namespace Platform {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& why) {
  throw ResourceError(file.string() + ": " + why);
}

// The uint8_t casts stop bytes of 0x80 and above from sign-extending. The caller must ensure that
// four bytes exist at `at`.
uint32_t BigEndian32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) | (uint32_t(uint8_t(d[at + 2])) << 8) |
         uint32_t(uint8_t(d[at + 3]));
}

// Starts at the highest byte and shifts down to the lowest: bytes 44 AC with bytes = 2 give 0xAC00
// + 0x44 = 44100. The caller checks the range.
uint64_t LittleEndian(const std::string& d, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | uint8_t(d[at + static_cast<size_t>(i)]);
  return value;
}

// Overwrites just the fields present in the file, so absent ones keep the defaults of Sprite. An
// unknown key fails the load, which exposes a misspelt setting.
void ReadSpriteSettings(const std::filesystem::path& file, Sprite& sprite) {
  nlohmann::json settings;
  try {
    settings = nlohmann::json::parse(ReadWholeFile(file));
  } catch (const nlohmann::json::exception& e) {
    Fail(file, std::string("not valid JSON: ") + e.what());
  }
  if (!settings.is_object()) Fail(file, "expects an object of sprite settings");
  auto number = [&](const nlohmann::json& value, const std::string& field) {
    if (!value.is_number()) Fail(file, "field \"" + field + "\" expects a number");
    return value.get<float>();
  };
  for (const auto& [key, value] : settings.items()) {
    if (key == "pixelsPerUnit") {
      sprite.pixelsPerUnit = number(value, key);
      if (!(sprite.pixelsPerUnit > 0)) Fail(file, "field \"pixelsPerUnit\" must be positive");
    } else if (key == "border") {
      if (!value.is_array() || value.size() != 4) Fail(file, "field \"border\" expects [left, bottom, right, top]");
      sprite.border = {number(value[0], key), number(value[1], key), number(value[2], key), number(value[3], key)};
    } else if (key == "pivot") {
      if (!value.is_array() || value.size() != 2) Fail(file, "field \"pivot\" expects [x, y]");
      sprite.pivotX = number(value[0], key);
      sprite.pivotY = number(value[1], key);
    } else {
      Fail(file, "unknown field \"" + key + "\" (known: pixelsPerUnit, border, pivot)");
    }
  }
}

// Walks the RIFF chunks from byte 12, each a 4-byte id, a 4-byte size and a body, until the data
// chunk. Chunks with other ids are skipped.
void ReadWave(const std::filesystem::path& file, const std::string& d, AudioClip& clip) {
  if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) Fail(file, "not a RIFF/WAVE file");
  size_t at = 12;
  int blockAlign = 0;
  bool haveFormat = false;
  while (at + 8 <= d.size()) {
    const std::string id = d.substr(at, 4);
    const uint64_t size = LittleEndian(d, at + 4, 4);
    const size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > d.size()) Fail(file, "truncated format chunk");
      clip.channels = static_cast<int>(LittleEndian(d, body + 2, 2));
      clip.frequency = static_cast<int>(LittleEndian(d, body + 4, 4));
      blockAlign = static_cast<int>(LittleEndian(d, body + 12, 2));
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat || blockAlign <= 0 || clip.frequency <= 0) Fail(file, "data chunk before a valid format chunk");
      // A declared size beyond the end of the file is cut to the bytes present. With 4 bytes per
      // frame, 400 bytes give 100 samples per channel; a partial last frame is dropped.
      const uint64_t available = std::min<uint64_t>(size, d.size() - body);
      clip.samples = static_cast<int64_t>(available / static_cast<uint64_t>(blockAlign));
      return;
    }
    // Chunks are padded to an even length that the size field leaves out: a body of 5 bytes
    // advances by 6.
    at = body + static_cast<size_t>(size) + (size & 1);
  }
  Fail(file, "no data chunk");
}

void ReadVorbis(const std::filesystem::path& file, const std::string& d, AudioClip& clip) {
  // First page: the identification packet ("\x01vorbis", version, channels, rate) after the segment table.
  if (d.size() < 28 || d.compare(0, 4, "OggS") != 0) Fail(file, "not an Ogg file");
  // Byte 26 holds the number of one-byte segment entries, so with one entry the packet starts at
  // 28.
  const size_t packet = 27 + uint8_t(d[26]);
  if (packet + 16 > d.size() || d[packet] != 1 || d.compare(packet + 1, 6, "vorbis") != 0)
    Fail(file, "not an Ogg Vorbis stream");
  clip.channels = uint8_t(d[packet + 11]);
  clip.frequency = static_cast<int>(LittleEndian(d, packet + 12, 4));
  if (clip.frequency <= 0 || clip.channels <= 0) Fail(file, "invalid Vorbis identification header");
  // The last page's granule position is the stream's length in samples.
  const size_t last = d.rfind("OggS");
  if (last == std::string::npos || last + 14 > d.size()) Fail(file, "truncated Ogg page");
  clip.samples = static_cast<int64_t>(LittleEndian(d, last + 6, 8));
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ResourceError(file.string() + ": cannot be opened");
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file is no error: inserting nothing sets failbit on `content`, not on `in`, and the
  // result is an empty string.
  if (in.bad()) throw ResourceError(file.string() + ": read failed");
  return std::move(content).str();
}

std::shared_ptr<const TextAsset> ReadTextAsset(const std::filesystem::path& file, std::string_view name) {
  auto asset = std::make_shared<TextAsset>();
  asset->name = name;
  asset->file = file;
  asset->data = ReadWholeFile(file);
  return asset;
}

std::shared_ptr<const Sprite> ReadSprite(const std::filesystem::path& file, std::string_view name) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  const std::string d = ReadWholeFile(file);
  // The 8-byte signature and the 4-byte chunk length put IHDR at 12, width at 16 and height at 20,
  // so 24 bytes are enough.
  if (d.size() < 24 || d.compare(0, 8, kSignature, 8) != 0 || d.compare(12, 4, "IHDR") != 0)
    Fail(file, "not a PNG image");
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->file = file;
  sprite->width = static_cast<int>(BigEndian32(d, 16));
  sprite->height = static_cast<int>(BigEndian32(d, 20));
  // A size of 2^31 or more turns negative in the cast to int and is refused here too.
  if (sprite->width <= 0 || sprite->height <= 0) Fail(file, "PNG image has no size");
  std::filesystem::path settings = file;
  // icon.png is paired with icon.sprite.json; without that file the defaults stand.
  settings.replace_extension(".sprite.json");
  if (std::filesystem::exists(settings)) ReadSpriteSettings(settings, *sprite);
  return sprite;
}

std::shared_ptr<const AudioClip> ReadAudioClip(const std::filesystem::path& file, std::string_view name) {
  const std::string d = ReadWholeFile(file);
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->file = file;
  if (file.extension() == ".ogg")
    ReadVorbis(file, d, *clip);
  else
    ReadWave(file, d, *clip);
  return clip;
}

std::shared_ptr<const Font> ReadFont(const std::filesystem::path& file, std::string_view name) {
  // TrueType (0x00010000, "true") or OpenType ("OTTO"): checked now so a bad file fails by name.
  const std::string d = ReadWholeFile(file);
  // The explicit length 4 is needed because the literal starts with a zero byte, which would
  // otherwise end the string at once.
  if (d.size() < 12 || !(d.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || d.compare(0, 4, "OTTO") == 0 ||
                         d.compare(0, 4, "true") == 0))
    Fail(file, "not a TrueType or OpenType font");
  auto font = std::make_shared<Font>();
  font->name = name;
  font->file = file;
  return font;
}

}  // namespace Platform
