/*
 * Writes tiny asset files into a temporary folder and checks what Resources makes of them: texts,
 * sprites, sounds, fonts, their failures, the cache and loading in the background. The helpers at
 * the top put together just enough of each binary format for sizes and lengths to be read, so no
 * sample files are needed. The fixture points the static resource root at the folder, and the
 * tests then load by path relative to it, without an extension. A missing file gives a null
 * result, while a damaged one throws an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Log.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/resources/Resources.h"

namespace {

using Platform::Resources;

// Writes the lowest byte first: 8000 is 0x1F40, so two bytes come out as 40 1F. At most 8 bytes
// may be asked for, since a shift by 64 or more is undefined.
std::string LittleEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// The opposite order, used by PNG: 64 becomes 00 00 00 40.
std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// The start of a PNG file: signature and the size fields of the header chunk.
std::string PngHeader(uint32_t width, uint32_t height) {
  // The 13 is the length of the header chunk: two 4-byte sizes and 5 more bytes. Explicit lengths
  // are passed because the tail contains zero bytes, at which a plain C string would end. No
  // checksum or picture data follows, so a sprite must load from these fields alone.
  return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + "IHDR" + BigEndian32(width) + BigEndian32(height) +
         std::string("\x08\x06\x00\x00\x00", 5);
}

std::string Wave(int channels, int rate, int bytesPerSample, int frames) {
  // One frame holds a sample for each channel: with 2 channels of 2 bytes it is 4 bytes, so 4000
  // frames make 16000 bytes of silence.
  const int blockAlign = channels * bytesPerSample;
  const std::string data(static_cast<size_t>(frames * blockAlign), '\0');
  std::string fmt =
      LittleEndian(1, 2) + LittleEndian(static_cast<uint64_t>(channels), 2) +
      LittleEndian(static_cast<uint64_t>(rate), 4) + LittleEndian(static_cast<uint64_t>(rate * blockAlign), 4) +
      LittleEndian(static_cast<uint64_t>(blockAlign), 2) + LittleEndian(static_cast<uint64_t>(bytesPerSample * 8), 2);
  std::string body = "WAVE";
  body += "fmt " + LittleEndian(fmt.size(), 4) + fmt;
  // The size field says 3 although 4 bytes follow, so a reader that does not round up to an even
  // offset misses the data chunk.
  body += "LIST" + LittleEndian(3, 4) + "abc" + std::string(1, '\0');  // odd chunk with its pad byte
  body += "data" + LittleEndian(data.size(), 4) + data;
  return "RIFF" + LittleEndian(body.size(), 4) + body;
}

// One page holding one packet. The packet's size goes into a single byte, so it must stay below
// 255, the value that in Ogg means the packet continues. The checksum field is left zero.
std::string OggPage(uint64_t granule, const std::string& packet) {
  return "OggS" + std::string(1, '\0') + std::string(1, '\x02') + LittleEndian(granule, 8) + LittleEndian(1, 4) +
         LittleEndian(0, 4) + LittleEndian(0, 4) + std::string(1, '\x01') +
         std::string(1, static_cast<char>(packet.size())) + packet;
}

std::string Vorbis(int channels, int rate, uint64_t totalSamples) {
  const std::string identification = std::string("\x01vorbis", 7) + LittleEndian(0, 4) +
                                     std::string(1, static_cast<char>(channels)) +
                                     LittleEndian(static_cast<uint64_t>(rate), 4) + std::string(13, '\0');
  // The position in the last page gives the length. The middle page holds half of it, so reading
  // the wrong page would report 1.5 seconds instead of 3.
  return OggPage(0, identification) + OggPage(totalSamples / 2, "xx") + OggPage(totalSamples, "yy");
}

class ResourceFiles : public ::testing::Test {
 protected:
  ResourceFiles() { Resources::SetRoot(folder.path()); }
  // The root is static and would otherwise still point at the folder, which is removed when the
  // members are destroyed after this body.
  ~ResourceFiles() override { Resources::SetRoot({}); }

  PlatformTest::TempFolder folder;
  Platform::Application app;
};

TEST_F(ResourceFiles, TextTriesTheExtensionsInOrder) {
  folder.Write("Data/Text/system.xml", "<texts/>");
  // The content starts with a zero byte and is built with its length, so the size check of 3 also
  // shows that loading does not stop at a zero.
  folder.Write("Files/story/part_0.bytes", std::string("\0\x01\x02", 3));
  folder.Write("Files/story/part_0.txt", "ignored: .bytes comes first");
  auto xml = Resources::Load<Platform::TextAsset>("Data/Text/system");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->text(), "<texts/>");
  // The asset is named by the path it was asked for, without the extension that was found.
  EXPECT_EQ(xml->name, "Data/Text/system");
  auto bytes = Resources::Load<Platform::TextAsset>("Files/story/part_0");
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->bytes().size(), 3u);
  EXPECT_EQ(bytes->bytes()[2], 2);
}

TEST_F(ResourceFiles, MissingOrEscapingPathsLoadAsNothing) {
  Platform::LogCapture log;
  folder.Write("Secret.txt", "outside");
  // The root moves one level down, which puts Secret.txt just outside it. The file exists, so the
  // null results for the relative and the absolute path come from refusing to leave the root.
  Resources::SetRoot(folder.path() / "root");
  EXPECT_EQ(Resources::Load<Platform::TextAsset>("Nope"), nullptr);
  EXPECT_EQ(Resources::Load<Platform::TextAsset>("../Secret"), nullptr);
  EXPECT_EQ(Resources::Load<Platform::TextAsset>((folder.path() / "Secret").string()), nullptr);
  EXPECT_TRUE(log.Contains("../Secret", Platform::LogLevel::Error));
  EXPECT_EQ(Resources::Load<Platform::Sprite>(""), nullptr);
}

TEST_F(ResourceFiles, SpriteSizeFromThePngAndSettingsFromBesideIt) {
  folder.Write("Art/bubble.png", PngHeader(64, 32));
  folder.Write("Art/bubble.sprite.json", R"({"border": [4, 5, 6, 7], "pixelsPerUnit": 50})");
  folder.Write("Art/plain.png", PngHeader(3, 2));
  auto bubble = Resources::Load<Platform::Sprite>("Art/bubble");
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->width, 64);
  EXPECT_EQ(bubble->height, 32);
  // The border list starts with the left side and ends with the top.
  EXPECT_FLOAT_EQ(bubble->border.left, 4);
  EXPECT_FLOAT_EQ(bubble->border.top, 7);
  EXPECT_FLOAT_EQ(bubble->pixelsPerUnit, 50);
  auto plain = Resources::Load<Platform::Sprite>("Art/plain");
  ASSERT_NE(plain, nullptr);
  // There is no settings file beside this picture, so the default of 100 applies.
  EXPECT_FLOAT_EQ(plain->pixelsPerUnit, 100);
}

TEST_F(ResourceFiles, AudioLengthFromWaveAndVorbisHeaders) {
  folder.Write("Sounds/tap.wav", Wave(2, 8000, 2, 4000));
  folder.Write("Music/theme.ogg", Vorbis(2, 44100, 44100 * 3));
  auto tap = Resources::Load<Platform::AudioClip>("Sounds/tap");
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(tap->channels, 2);
  EXPECT_EQ(tap->frequency, 8000);
  // 4000 frames at 8000 per second last half a second.
  EXPECT_DOUBLE_EQ(tap->length(), 0.5);
  auto theme = Resources::Load<Platform::AudioClip>("Music/theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->frequency, 44100);
  EXPECT_DOUBLE_EQ(theme->length(), 3.0);
}

// One damaged file: its path with extension, its content, and a piece of text that the error
// message must contain.
struct CorruptCase {
  const char* file;
  std::string content;
  const char* why;
};

TEST_F(ResourceFiles, CorruptFilesFailNamingThem) {
  // The file without a data chunk is cut at 44 bytes: 12 for the RIFF header, 24 for the format
  // chunk and the 8-byte head of the LIST chunk, so the cut falls before the data chunk begins.
  const CorruptCase cases[] = {
      {"Art/bad.png", "GIF89a not a png at all......", "not a PNG image"},
      {"Art/zero.png", PngHeader(0, 5), "no size"},
      {"Sounds/bad.wav", "RIFF\x04\0\0\0WAVX", "not a RIFF/WAVE file"},
      {"Sounds/nodata.wav", Wave(1, 8000, 2, 1).substr(0, 44), "no data chunk"},
      {"Music/bad.ogg", "OggS but nothing else", "not an Ogg"},
      {"Fonts/bad.ttf", "<html>not a font</html>", "not a TrueType or OpenType font"},
  };
  for (const auto& c : cases) {
    const auto file = folder.Write(c.file, c.content);
    std::string path = c.file;
    // Load expects no extension, so "Art/bad.png" is asked for as "Art/bad".
    path = path.substr(0, path.rfind('.'));
    // Stays empty if nothing is thrown, in which case both searches below fail and name the case.
    std::string error;
    try {
      if (path.starts_with("Art/"))
        (void)Resources::Load<Platform::Sprite>(path);
      else if (path.starts_with("Fonts/"))
        (void)Resources::Load<Platform::Font>(path);
      else
        (void)Resources::Load<Platform::AudioClip>(path);
    } catch (const Platform::ResourceError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(file.string()), std::string::npos) << c.file << " -> " << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.file << " -> " << error;
  }
  folder.Write("Art/odd.png", PngHeader(4, 4));
  // The key lacks the "s" of pixelsPerUnit. The picture itself is valid, so the error must come
  // from the settings: an unknown key is refused and not passed over.
  folder.Write("Art/odd.sprite.json", R"({"pixelPerUnit": 3})");
  EXPECT_THROW(Resources::Load<Platform::Sprite>("Art/odd"), Platform::ResourceError);
}

TEST_F(ResourceFiles, CacheKeepsAssetsUntilNobodyHoldsThem) {
  folder.Write("a.txt", "first");
  auto held = Resources::Load<Platform::TextAsset>("a");
  folder.Write("a.txt", "second");
  // The file has changed on disk, but while someone holds the asset the same object is returned
  // and unloading frees nothing.
  EXPECT_EQ(Resources::Load<Platform::TextAsset>("a"), held);
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u);
  held.reset();
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  // After the release and the unload the file is read again, which brings in the new content.
  EXPECT_EQ(Resources::Load<Platform::TextAsset>("a")->text(), "second");
}

TEST_F(ResourceFiles, AsyncLoadCompletesAtTheStartOfTheNextFrame) {
  folder.Write("Data/notes.txt", "hello");
  auto found = Resources::LoadAsync<Platform::TextAsset>("Data/notes");
  auto missing = Resources::LoadAsync<Platform::TextAsset>("Data/none");
  EXPECT_TRUE(found->keepWaiting());
  app.Step();
  ASSERT_TRUE(found->isDone());
  ASSERT_NE(found->asset(), nullptr);
  EXPECT_EQ(found->asset()->text(), "hello");
  EXPECT_TRUE(missing->isDone());
  EXPECT_EQ(missing->asset(), nullptr);
  // A missing file is not an error for a background load either: it finishes with a null asset and
  // an empty message.
  EXPECT_TRUE(missing->error().empty());
}

}  // namespace
