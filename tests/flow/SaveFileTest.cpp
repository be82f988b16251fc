// Save files on disk: their byte format, their hash and compressed form, crash safety, bad files.

#include "SaveTestSupport.h"

#include "flow/save/DataManagerUtility.h"
#include "flow/save/SaveFile.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/SaveFileError.h"

#include "formats/ZlibInflate.h"
#include "formats/nrbf/SaveFileFormat.h"
#include "formats/nrbf/Writer.h"

#include <zlib.h>

#include <sys/resource.h>
#include <csignal>
#include <random>

namespace QuillmarkTest {
namespace {

TEST(SaveFile, HashOfTheFileIsTheUploadHashAndTheUploadInflatesToTheGameData) {
  ScopedFolder folder;
  const auto table = SampleTable(50);
  const DataContainer upload = DataManagerUtility::ComputeHashAndCompress(*table);
  SaveFile::Write(folder / "offline.save", *table);

  const auto gameData = SaveFile::ReadGameData(folder / "offline.save");
  ASSERT_TRUE(gameData);
  // The hash covers the uncompressed game data without the file's outer stream. Hashing the bytes
  // read back, hashing the table and preparing an upload must therefore agree, or a local save
  // could not be matched with its uploaded copy.
  EXPECT_EQ(DataManagerUtility::ComputeSHA1HashOf(*gameData), upload.hash);
  EXPECT_EQ(DataManagerUtility::ComputeSHA1HashOf(*table), upload.hash);
  // SHA-1 has 20 bytes, written as 40 lowercase hex digits.
  EXPECT_EQ(upload.hash.size(), 40u);
  EXPECT_EQ(upload.hash.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Inflating with separate code shows that the upload is an ordinary zlib stream and not just
  // something Decompress understands.
  EXPECT_EQ(ZlibInflate(upload.compressedData, gameData->size()), *gameData);
  EXPECT_EQ(DataManagerUtility::Decompress(upload.compressedData), *gameData);
}

TEST(SaveFile, IsAByteArrayStreamAroundTheGameData) {
  ScopedFolder folder;
  const auto table = SampleTable();
  SaveFile::Write(folder / "offline.save", *table);
  const auto file = ReadBytes(folder / "offline.save");
  const auto gameData = DataManagerUtility::ConvertToBytesArray(*table);
  // 17 bytes of stream header, 10 of array record (type 1, id 4, length 4, element type 1), the
  // data, and 1 end byte. The element type is thus at 17 + 9 = 26 and the data starts at 27.
  ASSERT_EQ(file.size(), 17 + 10 + gameData.size() + 1);
  EXPECT_EQ(file[0], 0) << "serialization header";
  EXPECT_EQ(file[17], 15) << "ArraySinglePrimitive";
  EXPECT_EQ(file[26], 2) << "of Byte";
  EXPECT_TRUE(std::equal(gameData.begin(), gameData.end(), file.begin() + 27));
  EXPECT_EQ(file.back(), 11) << "MessageEnd";
}

TEST(SaveFile, WrittenReadAndWrittenAgainIsByteIdentical) {
  ScopedFolder folder;
  SaveFile::Write(folder / "a.save", *SampleTable(20));
  const auto table = SaveFile::Read(folder / "a.save");
  ASSERT_TRUE(table);
  // Identical bytes after a second write show that reading keeps the order and the types of the
  // entries, not only their values.
  SaveFile::Write(folder / "b.save", **table);
  EXPECT_EQ(ReadBytes(folder / "a.save"), ReadBytes(folder / "b.save"));
  EXPECT_EQ((*table)->Find("Name2")->AsString(), "Martin");
  EXPECT_EQ(Nrbf::ListItems(*(*table)->Find("Messages")).size(), 20u);
}

TEST(SaveFile, MissingFileIsNoError) {
  ScopedFolder folder;
  // A missing file gives an empty result, so callers can tell a first start from a damaged save,
  // which throws.
  EXPECT_FALSE(SaveFile::Read(folder / "none.save"));
  EXPECT_FALSE(SaveFile::ReadGameData(folder / "none.save"));
}

TEST(SaveFile, BadFilesAreRejectedNamingTheFile) {
  ScopedFolder folder;
  const auto path = folder / "offline.save";
  SaveFile::Write(path, *SampleTable());
  const auto good = ReadBytes(path);
  const auto gameData = *SaveFile::ReadGameData(path);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> content;
    const char* message;
  };
  auto truncated = good;
  truncated.resize(good.size() - 40);
  // A well-formed outer stream around a string, so the check on the inner data has to reject it;
  // the bare game data case fails one step earlier, at the outer stream.
  auto notATable = Nrbf::WrapGameData(Nrbf::Write(Nrbf::Value::String("x")));
  const Case cases[] = {
      {"empty", {}, "not a save file"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a save file"},
      {"truncated", truncated, "not a save file: binary object stream, offset"},
      {"bare game data", gameData, "not a save file: the outer stream holds Class System.Collections.Hashtable"},
      {"other root", notATable, "corrupt game data: expected a System.Collections.Hashtable"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.content);
    try {
      SaveFile::Read(path);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const Platform::SaveFileError& e) {
      const std::string message = e.what();
      // Position 0 means the message starts with the file's path.
      EXPECT_EQ(message.find(path.string()), 0u) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
    EXPECT_EQ(ReadBytes(path), c.content) << "a bad file is left for the player to keep";
  }
}

TEST(SaveFile, HostileFilesNeverCrash) {
  ScopedFolder folder;
  const auto path = folder / "offline.save";
  SaveFile::Write(path, *SampleTable());
  const auto good = ReadBytes(path);
  // A fixed seed makes every run damage the file in the same ways, so a failure can be repeated.
  std::mt19937 random(99);
  for (int round = 0; round < 1000; ++round) {
    auto damaged = good;
    // Every third round cuts the file to a shorter length, possibly zero; the others flip one to
    // three bits.
    if (round % 3 == 0) {
      damaged.resize(random() % good.size());
    } else {
      for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
        damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      }
    }
    WriteBytes(path, damaged);
    try {
      // Some damage still reads as a table, which must then survive being encoded again. Only the
      // two exception types below are acceptable; another one fails the test.
      if (auto table = SaveFile::Read(path)) {
        Nrbf::EncodeGameData(**table);
      }
    } catch (const Platform::SaveFileError&) {
    } catch (const Nrbf::Error&) {
    }
  }
}

TEST(SaveFile, FailedWriteKeepsThePreviousSave) {
  ScopedFolder folder;
  const auto path = folder / "offline.save";
  SaveFile::Write(path, *SampleTable(1));
  const auto before = ReadBytes(path);

  // A file-size limit makes the write fail part-way, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  // Only the soft limit is lowered, so it can be raised again without special rights. With SIGXFSZ
  // ignored, a write past 512 bytes returns an error and does not kill the process.
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    SaveFile::Write(path, *SampleTable(500));
  } catch (const Platform::SaveFileError& e) {
    failed = true;
    EXPECT_NE(std::string(e.what()).find("write failed"), std::string::npos) << e.what();
  }
  // Restored before the checks, so nothing that writes a file afterwards runs into the limit.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_TRUE(failed);
  // The old save survives because the new data goes to a separate file first.
  EXPECT_EQ(ReadBytes(path), before);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++files;
  }
  EXPECT_EQ(files, 1u) << "the partial file is removed";
}

TEST(SaveFile, WriteCreatesTheFolderAndReportsWhatFails) {
  ScopedFolder folder;
  // Both missing folder levels are created on the way.
  SaveFile::Write(folder / "new/sub/offline.save", *SampleTable());
  EXPECT_TRUE(SaveFile::Read(folder / "new/sub/offline.save"));

  WriteBytes(folder / "blocker", {1});
  try {
    SaveFile::Write(folder / "blocker/offline.save", *SampleTable());
    FAIL();
  } catch (const Platform::SaveFileError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot create its folder"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Platform::AtomicFile::Read(folder.path()), Platform::SaveFileError) << "a folder is no save file";
  WriteBytes(folder / "big", std::vector<std::uint8_t>(100));
  // The second argument is the largest size accepted: 100 bytes are one too many for 99.
  EXPECT_THROW(Platform::AtomicFile::Read(folder / "big", 99), Platform::SaveFileError);
}

}  // namespace
}  // namespace QuillmarkTest
