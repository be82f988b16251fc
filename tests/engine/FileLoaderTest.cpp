/*
 * Checks how story files are found, decoded and handed over, from resource names up to a story
 * that switches files. The fixture writes real files under a temporary root, and FileLoader reads
 * them back through Platform::Resources. Synchronous loads report trouble by throwing, while
 * asynchronous ones are tasks whose error RunLoad catches and returns as text. The root and the
 * serialization mode are shared by the whole process, so the fixture puts them back after each
 * test.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "StoryFileSupport.h"
#include "engine/files/FileLoader.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/story/Node.h"
#include "engine/story/Punchline.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"
#include "platform/resources/Resources.h"

namespace {

using namespace StoryFileTest;

// The last part of the path is used twice, as a folder and as the start of the file name. Objects
// end in the language number; the info resource has none, so the languages of a file share it.
TEST(FileLoaderPaths, NameTheResourcesAfterTheLastPathComponent) {
  EXPECT_EQ(FileLoader::GetFilePath("Episodes/Ep1", 2), "Files/Episodes/Ep1/Ep1_2");
  EXPECT_EQ(FileLoader::GetInfoPath("Episodes/Ep1"), "Files/Episodes/Ep1/Ep1_infos");
  EXPECT_EQ(FileLoader::GetFilePath("Ep1", 0), "Files/Ep1/Ep1_0");
  EXPECT_EQ(FileLoader::GetInfoPath("Ep1"), "Files/Ep1/Ep1_infos");
}

// A resource root of this test's own, a frame loop for asynchronous loads and the default mode.
class FileLoaderTest : public ::testing::Test {
 protected:
  // The process id keeps parallel runs apart and the counter keeps fixtures within one process
  // apart, so no test finds files of another.
  FileLoaderTest()
      : root(std::filesystem::temp_directory_path() /
             ("quillmark-files-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++))) {
    std::filesystem::create_directories(root);
    Platform::Resources::SetRoot(root);
  }
  // Clears the mode source and root, then drops unused assets, so that a later test doesn't get
  // settings or contents from this one. The error code form of remove_all doesn't throw for a file
  // system error, which matters in a destructor.
  ~FileLoaderTest() override {
    FileLoader::SetSerializationModeSource({});
    Platform::Resources::SetRoot({});
    Platform::Resources::UnloadUnusedAssets();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  void Write(const std::string& resource, const std::string& bytes) {
    const auto file = root / (resource + ".bytes");
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before a load starts.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A story file "Episodes/Ep1" of two players: a start line leading to a node.
  void WriteEpisode(const std::string& file = "Episodes/Ep1", int32_t lang = 0, const std::string& text = "Hello") {
    IStory::ObjectList objects;
    auto line = std::make_unique<Punchline>();
    line->SetText(text);
    // The "Start" tag is what makes this line the first choice of a new story.
    line->SetHashedTags({{Platform::StringToHash("Start"), false}});
    line->SetChildren({1});
    objects.push_back(std::move(line));
    objects.push_back(std::make_unique<Node>());
    Write(FileLoader::GetFilePath(file, lang), ProtobufStoryCodec::EncodeObjects(objects));
    Write(FileLoader::GetInfoPath(file), ProtobufStoryCodec::EncodeInfos(Infos{2}));
  }

  // Runs frames until the condition holds; a worker thread may need a moment.
  void RunUntil(const std::function<bool()>& done) {
    // A steady clock isn't affected by changes of the system time. The limit turns a load that
    // hangs into a failure instead of a test run that never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      app.Step();
      std::this_thread::yield();
    }
    ASSERT_TRUE(done()) << "the load never ended";
  }

  // Runs an asynchronous load to its end; returns its error ("" on success).
  std::string RunLoad(Platform::Task load) {
    // Wraps the load in a task that catches its exception and raises a flag, then steps frames
    // until the flag is set. The locals it writes to stay alive because this method waits for it.
    bool done = false;
    std::string error;
    // The lambda has no captures on purpose. The closure is gone at the end of this statement
    // while the coroutine may still be suspended; parameters are kept in the coroutine's own
    // frame.
    app.StartTask([](Platform::Task inner, bool& finished, std::string& failure) -> Platform::Task {
      try {
        co_await std::move(inner);
      } catch (const std::exception& e) {
        failure = e.what();
      }
      finished = true;
    }(std::move(load), done, error));
    RunUntil([&done] { return done; });
    return error;
  }

  static inline int s_counter = 0;
  std::filesystem::path root;
  Platform::Application app;
};

// Only language 2 exists here, so the load must use the number it is given to find the objects.
TEST_F(FileLoaderTest, LoadsTheInfoAndTheObjectsOfALanguage) {
  WriteEpisode("Episodes/Ep1", 2, "Bonjour");
  EXPECT_EQ(FileLoader::LoadInfo("Episodes/Ep1").players, 2);
  const auto objects = FileLoader::LoadFile(FileParameters{"Episodes/Ep1", 2});
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(dynamic_cast<const Punchline&>(*objects[0]).GetRawText(), "Bonjour");
  EXPECT_EQ(objects[1]->TypeName(), "Node");
}

// The message for missing objects leaves out the language number: asking for language 3 of Ep1
// names "Ep1.bytes", not "Ep1_3.bytes". The info message keeps its "_infos" ending. A path leading
// out of the root is reported as missing in the same way.
TEST_F(FileLoaderTest, MissingResourcesRaiseTheMissingFileMessages) {
  WriteEpisode("Ep1", 0);
  struct Case {
    const char* name;
    std::function<void()> load;
    const char* message;
  };
  const Case cases[] = {
      {"objects of another language", [] { FileLoader::LoadFile("Ep1", 3); }, "File is missing : Files/Ep1/Ep1.bytes"},
      {"objects of another file", [] { FileLoader::LoadFile("Episodes/Ep2", 0); },
       "File is missing : Files/Episodes/Ep2/Ep2.bytes"},
      {"info of another file", [] { FileLoader::LoadInfo("Ep2"); }, "File is missing : Files/Ep2/Ep2_infos.bytes"},
      {"a path that leaves the resource root", [] { FileLoader::LoadFile("../../etc", 0); },
       "File is missing : Files/../../etc/etc.bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.load();
      ADD_FAILURE() << "loaded";
    } catch (const FileMissingError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(FileLoaderTest, MalformedResourcesNameTheResource) {
  Write("Files/Ep1/Ep1_0", "\xFF\xFF");
  Write("Files/Ep1/Ep1_infos", "\x08");
  try {
    FileLoader::LoadFile("Ep1", 0);
    ADD_FAILURE() << "loaded";
  } catch (const StoryFileError& e) {
    // A result of 0 from rfind with position 0 means the message starts with this text; what
    // follows it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Files/Ep1/Ep1_0.bytes: not a valid story file", 0), 0u) << e.what();
  }
  try {
    FileLoader::LoadInfo("Ep1");
    ADD_FAILURE() << "loaded";
  } catch (const StoryFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Files/Ep1/Ep1_infos.bytes: not a valid info file", 0), 0u) << e.what();
  }
}

// The same two resources are read under different modes. They fail as Protobuf, load as NETBinary,
// and with an unknown or absent mode raise an error that names the setting.
TEST_F(FileLoaderTest, DecodesInTheModeOfTheEngineSetting) {
  Write("Files/Ep1/Ep1_0", NrbfContainer({NrbfRecord("Quillmark.Node", {}), NrbfRecord("Quillmark.Punchline", {})}));
  Write("Files/Ep1/Ep1_infos", NrbfBytes(NrbfRecord("Quillmark.Infos", {{"players", int16_t{1}}})));

  EXPECT_EQ(FileLoader::GetSerializationMode(), "Protobuf") << "the mode before the settings say otherwise";
  EXPECT_THROW(FileLoader::LoadInfo("Ep1"), StoryFileError);

  // The source is a function, and the loads below follow its new answer without the files being
  // written again.
  FileLoader::SetSerializationModeSource([] { return std::optional<std::string>("NETBinary"); });
  EXPECT_EQ(FileLoader::LoadInfo("Ep1").players, 1);
  const auto objects = FileLoader::LoadFile("Ep1", 0);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1]->TypeName(), "Punchline");

  for (const std::optional<std::string>& mode : {std::optional<std::string>("Xml"), std::optional<std::string>()}) {
    FileLoader::SetSerializationModeSource([mode] { return mode; });
    try {
      FileLoader::LoadInfo("Ep1");
      ADD_FAILURE() << "decoded";
    } catch (const StoryFileError& e) {
      EXPECT_NE(std::string(e.what()).find("the engine setting \"Serialization Mode\" must be"), std::string::npos)
          << e.what();
    }
  }
}

// The steps show that preLoading comes first and that the callback runs once. The thread id shows
// that the callback runs away from the test's thread; it is read only after RunLoad has seen the
// load end.
TEST_F(FileLoaderTest, AsynchronousLoadDecodesOnAWorkerBetweenPreLoadingAndCallback) {
  WriteEpisode("Episodes/Ep1", 1);
  std::vector<std::string> steps;
  std::thread::id callbackThread;
  IStory::ObjectList loaded;

  const std::string error = RunLoad(FileLoader::LoadFileAsync(
      "Episodes/Ep1", 1, [&] { steps.push_back("preLoading"); },
      [&](IStory::ObjectList objects) {
        steps.push_back("callback");
        callbackThread = std::this_thread::get_id();
        loaded = std::move(objects);
      }));

  EXPECT_EQ(error, "");
  EXPECT_EQ(steps, (std::vector<std::string>{"preLoading", "callback"}));
  EXPECT_NE(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(loaded.size(), 2u);
}

// Failures at four stages: finding the resource, decoding it, preLoading and the callback. Each
// must end the task and come out as its error, since a task that never finished would keep RunLoad
// waiting until its deadline.
TEST_F(FileLoaderTest, AsynchronousLoadThatFailsEndsAndReportsTheError) {
  WriteEpisode("Good", 0);
  Write(FileLoader::GetFilePath("Bad", 0), "\x0A\x05");
  struct Case {
    const char* name;
    std::string file;
    bool preLoadingThrows;
    bool callbackThrows;
    const char* error;
  };
  const Case cases[] = {
      {"a missing resource", "Missing", false, false, "File is missing : Files/Missing/Missing.bytes"},
      {"malformed bytes", "Bad", false, false, "Files/Bad/Bad_0.bytes: not a valid story file"},
      {"a failing preLoading", "Good", true, false, "preLoading failed"},
      {"a failing callback", "Good", false, true, "callback failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool called = false;
    const std::string error = RunLoad(FileLoader::LoadFileAsync(
        c.file, 0,
        [&] {
          if (c.preLoadingThrows) throw std::runtime_error("preLoading failed");
        },
        [&](IStory::ObjectList) {
          called = true;
          if (c.callbackThrows) throw std::runtime_error("callback failed");
        }));
    // Compared by its beginning, because the decoder may add details to its message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    // Only the case with a failing callback gets as far as decoded objects, so its flag doubles as
    // the expected value of called.
    EXPECT_EQ(called, c.callbackThrows) << "the callback runs only with decoded objects";
  }
}

TEST_F(FileLoaderTest, StoriesLoadTheirFilesThroughTheLoader) {
  WriteEpisode("Episodes/Ep1", 0, "First");
  WriteEpisode("Episodes/Ep2", 0, "Second");
  Story story("Episodes/Ep1", 0, false, StoryFileSource::Default());
  EXPECT_EQ(story.players(), 2);

  // The task writes its result here by reference, so the variable has to outlive the task.
  MoveNextResult first;
  app.StartTask(story.MoveNext(first));
  // No frame is stepped before this check: the first file is already loaded by the story's
  // constructor, and the move ends within StartTask.
  ASSERT_TRUE(first.result.has_value());
  ASSERT_EQ(first.result->size(), 1u);
  EXPECT_EQ(dynamic_cast<const Punchline&>(*first.result->at(0)).GetRawText(), "First");

  // With loadFilesAsync on (the default after construction), the switch decodes on a worker
  // during the next move-next.
  story.LoadFile("Episodes/Ep2");
  MoveNextResult second;
  app.StartTask(story.MoveNext(second));
  RunUntil([&second] { return second.result.has_value(); });
  // An assertion that fails inside RunUntil leaves only that method, so the result is checked
  // again before it is read.
  ASSERT_TRUE(second.result.has_value());
  ASSERT_EQ(second.result->size(), 1u);
  EXPECT_EQ(dynamic_cast<const Punchline&>(*second.result->at(0)).GetRawText(), "Second");
  EXPECT_EQ(story.file(), "Episodes/Ep2");
}

}  // namespace
