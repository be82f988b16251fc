// The shipped demo played by the bot on several seeds: no line of the conversation is said twice in
// one playthrough (a line that comes back reads as a mistake).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "e2e/Run.h"

namespace {

TEST(DemoLines, NoLineIsSaidTwiceInOnePlaythrough) {
  for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    E2e::ScratchFolder folder;
    const auto run =
        E2e::RunQuillmark({"play", "--ui", "headless", "--autoplay", "--seed", seed, "--resources", QM_RESOURCES,
                           "--data-dir", (folder / "data").string(), "--transcript", (folder / "transcript").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, int> said;
    for (const std::string& line : E2e::Lines(E2e::ReadFile(folder / "transcript"))) {
      if (line.rfind("AddSystemMessage\t", 0) != 0 && line.rfind("AddPlayerMessage\t", 0) != 0) continue;
      const std::string text = line.substr(line.find('\t', line.find('\t') + 1) + 1);
      EXPECT_EQ(++said[text], 1) << "said again: " << text;
    }
    EXPECT_GT(said.size(), 30u);
  }
}

}  // namespace
