/*
 * Uses the protoc tool as an independent reader of files written by the Protobuf codec. A test
 * encodes objects, ProtocDecode has protoc print the bytes according to the project's schemas, and
 * the text must match exactly, indentation included. The build has to define QM_PROTOC and
 * QM_PROTO_DIR, and the command relies on a POSIX shell.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "StoryFileSupport.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Node.h"

namespace {

using namespace StoryFileTest;

// Single quotes keep the shell from splitting or expanding a path with spaces or special
// characters. The path must not contain a single quote itself.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Runs protoc --decode with the project's schemas over the bytes and returns its text output.
std::string ProtocDecode(const std::string& bytes, const std::string& messageType) {
  // Named per process and message: ctest runs the cases of this suite side by side.
  const std::string stem = testing::TempDir() + "story_file_protoc_" + std::to_string(::getpid()) + "_" + messageType;
  const std::string input = stem + ".bin";
  const std::string output = stem + ".txt";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // protoc starts.
  std::ofstream(input, std::ios::binary) << bytes;
  // The error stream is redirected after the output, so both end up in the same file and protoc's
  // complaints appear in the compared text.
  const std::string command = Quoted(QM_PROTOC) + " --decode=" + messageType + " -I " + Quoted(QM_PROTO_DIR) +
                              " story.proto < " + Quoted(input) + " > " + Quoted(output) + " 2>&1";
  // Not a fatal assertion, since those only work in functions returning void.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::stringstream text;
  text << std::ifstream(output).rdbuf();
  return text.str();
}

TEST(StoryFileProtoc, DecodesAFileWrittenByTheProjectWithItsSchemas) {
  IStory::ObjectList objects;
  auto line = std::make_unique<CustomPunchline>();
  line->SetChildren({1});
  line->SetIsPlayerInput(true);
  line->SetPriority(5);
  line->mask().SetValue(2);
  line->SetText("Where are you?");
  line->recipient = 1;
  line->skin = "Bubble";
  auto tags = std::make_shared<fx::ActivateTags>();
  tags->hashedTags = {-12};
  tags->delayed = 1;
  // The LoadFile effect has no field set. It must still show up as an empty block, because the
  // presence of the sub-message is what tells the class.
  line->SetEffects({tags, std::make_shared<fx::LoadFile>()});
  objects.push_back(std::move(line));
  objects.push_back(std::make_unique<Node>());

  // The lines appears: true and botPriority: 128 come from defaults, not from the setup above. The
  // plain Node prints its default mask of -1 and an empty node block, but no priority line.
  EXPECT_EQ(ProtocDecode(ProtobufStoryCodec::EncodeObjects(objects), "qm.story.FictionObjectsContainer"),
            R"(objs {
  children: 1
  effects {
    delayed: 1
    activateTags {
      hashedTags: -12
    }
  }
  effects {
    loadFile {
    }
  }
  isPlayerInput: true
  priority: 5
  mask {
    value: 2
  }
  node {
    punchline {
      m_text: "Where are you?"
      customPunchline {
        recipient: 1
        skin: "Bubble"
        appears: true
        botPriority: 128
      }
    }
  }
}
objs {
  mask {
    value: -1
  }
  node {
  }
}
)");
}

TEST(StoryFileProtoc, DecodesAnInfoFile) {
  EXPECT_EQ(ProtocDecode(ProtobufStoryCodec::EncodeInfos(Infos{2}), "qm.story.Infos"), "players: 2\n");
}

}  // namespace
