// An online game in the window, drawn offscreen against a real server: while the partner chooses,
// the line under the top bar says so, and it stands clear of the conversation.
#include <signal.h>

#include <sstream>

#include "OnlineGameFixture.h"
#include "Picture.h"

namespace {

using E2e::Picture;
using E2e::Pixel;

using OnlineStatusLine = E2e::OnlineGame;

// The band of the status line in the game's 720 × 1280 picture: under the top bar's buttons, above
// the conversation.
constexpr int s_top = 104, s_bottom = 144, s_left = 16, s_right = 704;

// Whether the picture shows the line: its dark ground across the band with light words on it.
bool ShowsTheLine(const Picture& picture) {
  const auto ground = [](Pixel p) { return p.r < 60 && p.g < 60 && p.b < 70; };
  const int area = (s_right - s_left) * (s_bottom - s_top);
  return picture.Count(s_left, s_top, s_right, s_bottom, ground) > area / 2 &&
         picture.Count(s_left, s_top, s_right, s_bottom, E2e::Light) > 100;
}

// The pictures written so far with the reason each was written for.
std::vector<std::pair<std::filesystem::path, std::string>> Frames(const std::filesystem::path& shots) {
  std::vector<std::pair<std::filesystem::path, std::string>> frames;
  for (const std::string& row : E2e::Lines(E2e::ReadFile(shots / "frames.txt"))) {
    std::stringstream fields(row);
    std::string file, reason;
    std::getline(fields, file, '\t');
    std::getline(fields, reason, '\t');
    if (!file.empty()) frames.emplace_back(shots / file, reason);
  }
  return frames;
}

TEST_F(OnlineStatusLine, WhileThePartnerChoosesTheWindowSaysSoUnderTheTopBar) {
  Befriend();
  const std::filesystem::path shots = folder / "shots";
  auto inviter = alice.PlayWith(
      {"--invite", "bob", "--player", "0", "--ui", "offscreen", "--screenshots", shots.string(), "--autoplay"}, 0);
  auto invited = bob.Play({"--accept", "--autoplay"});
  size_t seen = 0;
  bool shown = false;
  const bool drawn = E2e::WaitFor(
      [&] {
        const auto frames = Frames(shots);
        // The last listed picture may still be being written: it is read on the next pass.
        for (; seen + 1 < frames.size() && !shown; ++seen)
          shown = frames[seen].second == "change" && ShowsTheLine(Picture(frames[seen].first));
        return shown;
      },
      std::chrono::seconds(240));
  ::kill(invited->pid(), SIGTERM);
  ::kill(inviter->pid(), SIGTERM);
  invited->Wait(std::chrono::seconds(60));
  inviter->Wait(std::chrono::seconds(60));
  ASSERT_TRUE(drawn) << "no picture of alice's game showed the status line; " << E2e::ReadFile(alice.errors());
  // Where alice chooses, nobody else is being waited for: no line.
  for (const auto& [file, reason] : Frames(shots)) {
    if (reason.rfind("buttons ", 0) != 0) continue;
    EXPECT_FALSE(ShowsTheLine(Picture(file))) << file;
  }
}

}  // namespace
