// A game quit and continued in the window comes back on the screen that was left: the shipped demo
// played offscreen, stopped at each kind of moment a player leaves at, continued, and the first
// picture of the continued game compared with the last one before quitting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Picture.h"
#include "e2e/Run.h"

namespace {

struct Frame {
  std::string file;
  std::string reason;
  std::string events;
};

std::vector<Frame> Frames(const std::filesystem::path& shots) {
  std::vector<Frame> frames;
  for (const std::string& line : E2e::Lines(E2e::ReadFile(shots / "frames.txt"))) {
    std::stringstream fields(line);
    Frame frame;
    std::getline(fields, frame.file, '\t');
    std::getline(fields, frame.reason, '\t');
    std::getline(fields, frame.events);
    frames.push_back(frame);
  }
  return frames;
}

// The taps a continued game asks for before its first offer.
int TapsBeforeTheOffer(const std::vector<Frame>& frames) {
  int taps = 0;
  for (const Frame& frame : frames) {
    if (frame.reason.rfind("buttons", 0) == 0) break;
    taps += frame.reason == "tap" ? 1 : 0;
  }
  return taps;
}

// The share of pixels that differ by more than a little in some channel.
double Difference(const E2e::Picture& a, const E2e::Picture& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.width() == 0) return 1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += E2e::Near(a.At(x, y), b.At(x, y), 24) ? 0 : 1;
  return static_cast<double>(differing) / (a.width() * a.height());
}

class ContinueScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }

  E2e::Outcome Play(const std::string& shots, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {
        "play", "--ui",        "offscreen",  "--screenshots", (folder / shots).string(), "--autoplay", "--seed",
        "4",    "--resources", QM_RESOURCES, "--data-dir",    (folder / "data").string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return E2e::RunQuillmark(arguments);
  }

  E2e::ScratchFolder folder;
};

struct Moment {
  const char* name;
  // Where the first run stops; empty plays to the end.
  const char* stopAfter;
  // What the last picture before quitting is waiting for.
  const char* reason;
  // The share of pixels that may differ: a cutscene's figures go on moving while a subtitle waits,
  // and a district the map shows at the place's arrival is there at once on continue.
  double tolerance = 0.002;
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class ContinueAt : public ContinueScreen, public ::testing::WithParamInterface<Moment> {};

TEST_P(ContinueAt, TheFirstPictureIsTheLastOneBeforeQuitting) {
  const Moment& moment = GetParam();
  std::vector<std::string> stop;
  if (*moment.stopAfter) stop = {"--stop-after", moment.stopAfter};
  const auto first = Play("before", stop);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto before = Frames(folder / "before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back().reason.substr(0, std::string(moment.reason).size()), moment.reason) << before.back().file;
  ASSERT_TRUE(std::filesystem::exists(folder / "data/offline.resume"));

  // Continued: whatever the rest of the game does, its first picture is the one that was left.
  const auto second = Play("after", {"--stop-after", "ShowButtons:1"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto after = Frames(folder / "after");
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front().reason, before.back().reason) << after.front().file;
  const E2e::Picture left(folder / "before" / before.back().file);
  const E2e::Picture found(folder / "after" / after.front().file);
  EXPECT_LT(Difference(left, found), moment.tolerance) << before.back().file << " and " << after.front().file;
}

INSTANTIATE_TEST_SUITE_P(Moments, ContinueAt,
                         ::testing::Values(Moment{"AtAChoice", "ShowButtons:2", "buttons"},
                                           Moment{"AtATapWaitAfterAPicture", "AddPicture:1", "tap"},
                                           Moment{"DuringAPlaceChange", "ChangeBackground:2", "tap", 0.01},
                                           Moment{"DuringACutscene", "PlayKinematic:1", "tap", 0.01},
                                           Moment{"AfterTheEnd", "", "end"}),
                         [](const auto& moment) { return std::string(moment.param.name); });

// Stopped on the picture of the ledger, one tap before the offer: continued, one tap is left. A save
// written before games kept where they were left (no resume point), or a point that belongs to
// another save (a newer turn written after it, a damaged file), continues as saves always did, from
// the turn saved: the lines after it are played again.
TEST_F(ContinueScreen, OnlyThePointOfTheSaveItselfIsCaughtUpOn) {
  const std::filesystem::path point = folder / "data/offline.resume";
  ASSERT_EQ(Play("before", {"--stop-after", "AddPicture:1"}).exitCode, 0);
  const std::string written = E2e::ReadFile(point);
  ASSERT_EQ(Play("kept", {"--stop-after", "ShowButtons:1"}).exitCode, 0);
  EXPECT_EQ(TapsBeforeTheOffer(Frames(folder / "kept")), 1);

  std::filesystem::remove(point);
  ASSERT_EQ(Play("none", {"--stop-after", "ShowButtons:1"}).exitCode, 0);
  EXPECT_GT(TapsBeforeTheOffer(Frames(folder / "none")), 1) << "played again from the saved turn";

  std::string other = written;
  other.replace(other.find("save ") + 5, 4, "0000");
  std::ofstream(point, std::ios::trunc) << other;
  ASSERT_EQ(Play("other", {"--stop-after", "ShowButtons:1"}).exitCode, 0);
  EXPECT_GT(TapsBeforeTheOffer(Frames(folder / "other")), 1) << "a point of another save is not used";

  std::ofstream(point, std::ios::trunc) << "quillmark resume 1\nsave";
  ASSERT_EQ(Play("damaged", {"--stop-after", "ShowButtons:1"}).exitCode, 0);
  EXPECT_GT(TapsBeforeTheOffer(Frames(folder / "damaged")), 1) << "a damaged point is not used";
}

// A finished game continued shows its end at once, however it was left: with its point; after a new
// game was begun and quit before its first turn was saved (the finished game comes back, and so does
// its point); and with no point of its own (a save from before points were kept, a point of another
// save), where the end the saved turn leads to is caught up on as soon as the story reaches it.
TEST_F(ContinueScreen, AFinishedGameShowsItsEndAtOnceHoweverItWasLeft) {
  const std::filesystem::path point = folder / "data/offline.resume";
  ASSERT_EQ(Play("finished", {}).exitCode, 0);
  ASSERT_EQ(Frames(folder / "finished").back().reason, "end");
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"kept", [] {}},
      {"a new game quit before its first turn",
       [this] {
         const auto begun = Play("begun", {"--new", "--stop-after", "ShowButtons:1"});
         ASSERT_EQ(begun.exitCode, 0) << begun.err;
       }},
      {"a point of another save",
       [&point] {
         std::ofstream(point, std::ios::trunc) << "quillmark resume 1\nsave 0123456789abcdef\nmessages 1\ntaps 0\n";
       }},
      {"no point", [&point] { std::filesystem::remove(point); }},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.leave();
    const std::string shots = "continued" + std::to_string(run++);
    const auto continued = Play(shots, {});
    ASSERT_EQ(continued.exitCode, 0) << continued.err;
    const auto frames = Frames(folder / shots);
    ASSERT_FALSE(frames.empty());
    for (const Frame& frame : frames) EXPECT_EQ(frame.reason, "end") << frame.file << " before the end";
  }
}

}  // namespace
