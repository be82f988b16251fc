// The shipped demo played offscreen through the shipped game scene, checked on its pictures: what a
// player sees at each tap and each offer, measured by regions and colours of the screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"
#include "Run.h"

namespace {

using E2e::Picture;
using E2e::Pixel;

struct Frame {
  std::string file;
  std::string reason;  // "tap", "buttons N", "change", "popup", "end"
  std::vector<std::string> events;
  bool Ran(const std::string& name) const {
    for (const auto& e : events)
      if (e == name) return true;
    return false;
  }
};

// The colours of the bubbles of the shipped skins, as the conversation template gives them.
const std::vector<Pixel> s_bubbles = {{0x2d, 0x62, 0xab}, {0xe6, 0xee, 0xfb}, {0xa0, 0x52, 0x1c}, {0xfb, 0xee, 0xe2}};
// The buttons' colour in the button template.
const Pixel s_button{0xf1, 0xec, 0xe1};

bool BubbleColour(Pixel p) {
  for (const Pixel& b : s_bubbles)
    if (E2e::Near(p, b, 10)) return true;
  return false;
}

// The share of the screen taken by its most common colour: a panel over the conversation shows as
// one flat colour over much of it, where scenery and bubbles are many.
double LargestFlatShare(const Picture& picture) {
  std::map<uint32_t, int> counts;
  for (int y = 0; y < picture.height(); y += 2)
    for (int x = 0; x < picture.width(); x += 2) {
      const Pixel p = picture.At(x, y);
      ++counts[(uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b];
    }
  int largest = 0;
  for (const auto& [colour, n] : counts) largest = std::max(largest, n);
  return static_cast<double>(largest) / ((picture.width() / 2) * (picture.height() / 2));
}

class ScreenshotTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new E2e::ScratchFolder();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto run =
        E2e::RunQuillmark({"play", "--ui", "offscreen", "--screenshots", (*s_folder / "shots").string(), "--autoplay",
                           "--seed", "4", "--resources", QM_RESOURCES, "--data-dir", (*s_folder / "data").string()});
    s_error = run.exitCode == 0 ? "" : "exit " + std::to_string(run.exitCode) + ": " + run.err;
    for (const std::string& line : E2e::Lines(E2e::ReadFile(*s_folder / "shots/frames.txt"))) {
      std::stringstream fields(line);
      Frame frame;
      std::getline(fields, frame.file, '\t');
      std::getline(fields, frame.reason, '\t');
      std::string events;
      std::getline(fields, events);
      std::stringstream names(events);
      for (std::string name; names >> name;) frame.events.push_back(name);
      s_frames->push_back(frame);
    }
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_frames->clear();
  }

  static Picture Load(const Frame& frame) { return Picture(*s_folder / "shots" / frame.file); }

  static inline E2e::ScratchFolder* s_folder = nullptr;
  static inline std::vector<Frame>* s_frames = new std::vector<Frame>();
  static inline std::string s_error;
};

TEST_F(ScreenshotTest, TheDemoIsPlayedToItsEndAndDrawn) {
  ASSERT_TRUE(s_error.empty()) << s_error;
  ASSERT_GT(s_frames->size(), 20u);
  EXPECT_EQ(s_frames->back().reason, "end");
  const Picture first = Load(s_frames->front());
  EXPECT_EQ(first.width(), 720);
  EXPECT_EQ(first.height(), 1280);
}

// Every offered button is a light band across the column with dark text inside it.
TEST_F(ScreenshotTest, EveryOfferedButtonShowsItsText) {
  int offers = 0;
  for (const Frame& frame : *s_frames) {
    if (frame.reason.rfind("buttons ", 0) != 0) continue;
    ++offers;
    SCOPED_TRACE(frame.file);
    const int offered = std::stoi(frame.reason.substr(8));
    const Picture picture = Load(frame);
    // The bands of the button colour, seen in the column's left margin, left of the texts.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < picture.height(); ++y) {
      if (!E2e::Near(picture.At(36, y), s_button, 6) || !E2e::Near(picture.At(44, y), s_button, 6)) continue;
      if (!bands.empty() && bands.back().second >= y - 3) {
        bands.back().second = y;
      } else {
        bands.push_back({y, y});
      }
    }
    std::erase_if(bands, [](const auto& band) { return band.second - band.first < 40; });
    ASSERT_EQ(static_cast<int>(bands.size()), offered) << "one light band per button";
    for (const auto& [top, bottom] : bands) {
      const int text = picture.Count(24, top, picture.width() - 24, bottom, E2e::Dark);
      EXPECT_GT(text, 150) << "text pixels in the button at y " << top;
      EXPECT_LT(bottom, picture.height() - 1) << "the button ends inside the screen";
    }
  }
  EXPECT_GT(offers, 3);
}

// The waiting mark sits inside the screen, at the bottom, each time the game waits for a tap
// outside a change of place or a cutscene.
TEST_F(ScreenshotTest, TheWaitingMarkIsInsideTheScreen) {
  int checked = 0;
  for (const Frame& frame : *s_frames) {
    if (frame.reason != "tap" || !frame.Ran("AddSystemMessage") || frame.Ran("ChangeBackground")) continue;
    SCOPED_TRACE(frame.file);
    const Picture picture = Load(frame);
    const int w = picture.width(), h = picture.height();
    const int dots = picture.Count(w / 2 - 48, h - 64, w / 2 + 48, h - 4, E2e::Light);
    EXPECT_GT(dots, 12) << "the dots of the mark";
    ++checked;
  }
  EXPECT_GT(checked, 5);
}

// A change of place shows the name of the place at the top and hides the conversation; after the
// player's tap the conversation is back and nothing covers it.
TEST_F(ScreenshotTest, AChangeOfPlaceNamesThePlaceThenGivesTheConversationBack) {
  int changes = 0;
  for (size_t i = 0; i + 1 < s_frames->size(); ++i) {
    const Frame& frame = (*s_frames)[i];
    if (frame.reason != "tap" || !frame.Ran("ChangeBackground") || i == 0) continue;
    SCOPED_TRACE(frame.file);
    const Picture during = Load(frame);
    const int w = during.width();
    EXPECT_GT(during.Count(w / 4, 0, 3 * w / 4, 200, E2e::Light), 150) << "the place's name near the top";
    EXPECT_LT(during.Count(0, 200, w, during.height(), BubbleColour), 500) << "the conversation is hidden";
    // The next picture that waits for the player again.
    for (size_t j = i + 1; j < s_frames->size(); ++j) {
      const Frame& after = (*s_frames)[j];
      if (after.reason == "change") continue;
      if (after.Ran("PlayKinematic")) break;  // the new place opens a cutscene, checked on its own
      SCOPED_TRACE(after.file);
      const Picture back = Load(after);
      EXPECT_GT(back.Count(0, 0, w, back.height(), BubbleColour), 3000) << "the bubbles are shown again";
      EXPECT_LT(LargestFlatShare(back), 0.6) << "no panel covers the conversation";
      break;
    }
    ++changes;
  }
  EXPECT_GT(changes, 2);
}

// While the story has the map open, the map waits behind the map button of the top bar, its
// framed thumbnail beside the skip and menu buttons, and nothing of the map is drawn under the
// bubbles; once the story puts it away, the button goes too. (The demo opens the map once and puts
// it away once.)
TEST_F(ScreenshotTest, TheMapIsBehindItsButtonAndNeverUnderTheConversation) {
  const auto water = [](Pixel p) { return E2e::Near(p, {0x21, 0x3d, 0x57}, 6); };
  const auto cursor = [](Pixel p) { return E2e::Near(p, {0xff, 0x5a, 0x4a}, 20); };
  int opened = 0, withButton = 0, closedAfter = 0;
  bool active = false;
  bool cutscene = false;  // from its start to the next frame that runs events: the scene is put away
  for (const Frame& frame : *s_frames) {
    if (frame.Ran("PlayKinematic"))
      cutscene = true;
    else if (!frame.events.empty())
      cutscene = false;
    if (frame.Ran("MapSetActive")) {
      active = !active;
      if (active) ++opened;
    }
    if (frame.reason == "end") continue;
    SCOPED_TRACE(frame.file);
    const Picture picture = Load(frame);
    const int w = picture.width(), h = picture.height();
    EXPECT_LT(picture.Count(0, 100, w, h, cursor), 20) << "the map's cursor under the conversation";
    EXPECT_LT(picture.Count(w / 2, 100, w, 460, water), 800) << "the map's harbour under the conversation";
    // The thumbnail's light frame and the harbour inside it, left of the skip button.
    const bool button = picture.Count(w - 336, 22, w - 276, 82, E2e::Light) > 150 &&
                        picture.Count(w - 336, 22, w - 276, 82, water) > 200;
    if (active && !cutscene && frame.reason != "change") {
      EXPECT_TRUE(button) << "the map button while the map is open";
      withButton += button ? 1 : 0;
    }
    if (!active && opened > 0) {
      EXPECT_FALSE(button) << "no map button once the story has put the map away";
      ++closedAfter;
    }
  }
  EXPECT_EQ(opened, 1);
  EXPECT_GT(withButton, 20);
}

// The cutscene is drawn full screen over the scene, its subtitles at the bottom, while the
// conversation is put away.
TEST_F(ScreenshotTest, TheCutsceneIsDrawnWithItsSubtitles) {
  const auto started =
      std::find_if(s_frames->begin(), s_frames->end(), [](const Frame& f) { return f.Ran("PlayKinematic"); });
  ASSERT_NE(started, s_frames->end());
  int subtitled = 0;
  for (auto it = started + 1; it != s_frames->end() && it->events.empty(); ++it) {
    if (it->reason != "tap") continue;
    SCOPED_TRACE(it->file);
    const Picture picture = Load(*it);
    const int w = picture.width(), h = picture.height();
    EXPECT_LT(picture.Count(0, 0, w, h, BubbleColour), 500) << "no bubble shows through";
    if (picture.Count(48, h - 320, w - 48, h - 80, E2e::Light) > 300) ++subtitled;
  }
  EXPECT_GE(subtitled, 2) << "subtitles shown one tap after another";
}

// The story's ending brings up the end screen over the conversation.
TEST_F(ScreenshotTest, AnEndingShowsTheEndScreen) {
  ASSERT_FALSE(s_frames->empty());
  const Frame& last = s_frames->back();
  ASSERT_TRUE(last.Ran("LaunchEnding")) << last.file;
  const Picture picture = Load(last);
  const int w = picture.width(), h = picture.height();
  EXPECT_GT(picture.Count(w / 4, h / 2 - 60, 3 * w / 4, h / 2 + 60, E2e::Light), 800) << "the end title";
  const int bubbles =
      picture.Count(0, 0, w, h / 2 - 80, BubbleColour) + picture.Count(0, h / 2 + 80, w, h, BubbleColour);
  EXPECT_LT(bubbles, 500) << "the conversation is dimmed behind it";
}

}  // namespace
