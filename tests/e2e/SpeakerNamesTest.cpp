// Who is speaking, in the shipped game scene: the first bubble of a run of the partner's or a
// third party's lines carries the speaker's name above it; the player's own lines and narration
// carry none; a restored conversation is named as the live one was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "e2e/Run.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Text.h"

namespace {

using Quillmark::App::GameSession;

// The texts shown now, top to bottom.
std::vector<const Platform::Text*> ShownTexts() {
  std::vector<const Platform::Text*> texts;
  // A text counts as shown when its object and all its parents are active and its string is not
  // empty, so pooled or hidden labels cannot satisfy or spoil the checks built on this list.
  for (const Platform::Text* text : Platform::FindObjectsOfType<Platform::Text>())
    if (text->gameObject().activeInHierarchy() && !text->text().empty()) texts.push_back(text);
  return texts;
}

// Takes the largest y of the box's world corners, since y grows upwards here; a text without a
// RectTransform gives 0. The starting value lies far below any real corner, so the first corner
// replaces it.
float Top(const Platform::Text& text) {
  const auto* box = text.gameObject().GetComponent<Platform::RectTransform>();
  if (!box) return 0;
  float top = -1e9f;
  for (const Platform::Vector2& corner : box->GetWorldCorners()) top = std::max(top, corner.y);
  return top;
}

// Matches by prefix and gives the first hit, or null when no shown text starts that way, so
// callers assert on the result before using it.
const Platform::Text* Find(const std::string& start) {
  for (const Platform::Text* text : ShownTexts())
    if (text->text().rfind(start, 0) == 0) return text;
  return nullptr;
}

// Compares the whole string, unlike Find: a bubble that merely mentions "The recruit" inside a
// longer line does not count as a name label.
int Count(const std::string& exact) {
  int n = 0;
  for (const Platform::Text* text : ShownTexts()) n += text->text() == exact ? 1 : 0;
  return n;
}

TEST(SpeakerNames, TheFirstBubbleOfSomeoneElsesRunIsNamed) {
  E2e::ScratchFolder folder;
  Platform::DataFolders::SetPersistentPath(folder / "data");
  {
    Platform::Application app;
    Quillmark::App::CommandLine options;
    options.command = Quillmark::App::Command::Play;
    options.resources = QM_RESOURCES;
    options.seed = 4;
    options.lang = "English";
    Quillmark::App::RegisterComponents();
    Quillmark::App::PrepareServices(options);
    GameSession& session = Quillmark::App::OpenGameScene(options);
    int offers = 0;
    // At most 7200 frames, which is 120 seconds at 60 frames a second, so a story that stalls
    // fails the count below instead of hanging the test.
    for (int frame = 0; frame < 60 * 120 && offers < 2; ++frame) {
      if (session.waitingForTap()) session.Tap();
      if (!session.offer().empty()) {
        // Leaves the loop before choosing, so the second offer stays open and the reply to the
        // first choice is still on the screen to be measured.
        if (++offers == 2) break;
        session.Choose(0);
      }
      app.Step();
    }
    ASSERT_EQ(offers, 2);
    const Platform::Text* reply = Find("I'm already in the car.");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Count("The recruit"), 1) << "one run of the recruit's lines, named once";
    const Platform::Text* name = nullptr;
    for (const Platform::Text* text : ShownTexts())
      if (text->text() == "The recruit") name = text;
    ASSERT_NE(name, nullptr);
    EXPECT_GT(Top(*name), Top(*reply)) << "the name stands above the bubble";
    EXPECT_EQ(Count("The old cop"), 0) << "the player's own lines are not named";
    EXPECT_EQ(Count("The narrator"), 0) << "nor is narration";
  }
  Platform::DataFolders::SetPersistentPath({});
}

}  // namespace
