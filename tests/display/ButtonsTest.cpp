/*
 * Checks the column of choice buttons from layout to tap, together with the feedback marks and the
 * animations that show and hide them. Most button tests hand lines to the column or to one button,
 * then read back box positions, texts and active flags. Where an event is expected, the queue is
 * paused first so that what was posted stays there to be inspected. Animation tests advance time
 * by stepping frames of the application.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DisplayScene.h"
#include "display/AnimationBase.h"
#include "display/FBExtension.h"
#include "display/FictionButton.h"
#include "display/Recipients.h"
#include "engine/presentation/EventNames.h"
#include "engine/story/CustomPunchline.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"

namespace DisplayTest {
namespace {

// Makes a player's line with no addressee, which is what recipient -1 stands for. The buttons are
// given raw pointers or references to it, so a test must keep the returned owner alive for as long
// as a button may still show the line.
std::unique_ptr<CustomPunchline> Line(const std::string& text, std::optional<std::string> buttonText = std::nullopt) {
  auto line = std::make_unique<CustomPunchline>();
  line->SetText(text);
  line->SetButtonText(std::move(buttonText));
  line->SetIsPlayerInput(true);
  line->recipient = -1;
  return line;
}

class ButtonsTest : public DisplayScene {
 protected:
  void SetUp() override { Build(); }
  std::vector<FictionButton*> All() const { return buttons->buttons(); }
};

// Paddings are 12 above and 7 below. Half of their difference is 2.5, cut toward zero to 2, and
// the text moves down by that much. The button's height adds the full 12 + 7 = 19 to the text's
// preferred height.
TEST_F(ButtonsTest, PaddingsPutTheTextHalfTheDifferenceTowardZero) {
  auto line = Line("Go");
  FictionButton& button = *All()[0];
  button.Set(*line);
  const Platform::Text& text = *button.textComponent();
  EXPECT_FLOAT_EQ(text.rectTransform().anchoredPosition().y, -2) << "12 above, 7 below";
  EXPECT_FLOAT_EQ(button.rectTransform().rect().height, text.preferredHeight() + 19);
}

TEST_F(ButtonsTest, ButtonsStackWithTheGapAfterEach) {
  auto a = Line("First"), b = Line("Second");
  buttons->SetButtons({a.get(), b.get()});
  // Resize takes the height of the text and the paddings add 19, so these two buttons come out
  // 40.6 and 52 high.
  All()[0]->Resize(40.6f - 19);
  All()[1]->Resize(52 - 19);
  buttons->ReplaceButtons();
  EXPECT_FLOAT_EQ(All()[0]->rectTransform().anchoredPosition().y, 0);
  // The first height loses its fraction: 40 + 8 for the gap puts the second button at -48.
  EXPECT_FLOAT_EQ(All()[1]->rectTransform().anchoredPosition().y, -48);
  // The gap follows the last button too: 40 + 8 + 52 + 8 = 108.
  EXPECT_FLOAT_EQ(buttons->rectTransform().rect().height, 108);
  // The box keeps its 108, but a column that was not shown reports no height to the layout around
  // it.
  EXPECT_FLOAT_EQ(buttons->GetHeight(), 0) << "hidden";
}

// Build makes four buttons by default. Lines fill them from the front, and a button left without a
// line is switched off.
TEST_F(ButtonsTest, ThreeLinesOnFourButtonsLeaveTheFourthInactive) {
  auto a = Line("A"), b = Line("B"), c = Line("C");
  buttons->SetButtons({a.get(), b.get(), c.get()});
  const auto all = All();
  ASSERT_EQ(all.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(all[i]->gameObject().activeSelf());
  EXPECT_FALSE(all[3]->gameObject().activeSelf());
  EXPECT_EQ(all[2]->textComponent()->text(), "C");
}

TEST_F(ButtonsTest, SettingWhileTheHideAnimationRunsWaitsForItToFinish) {
  auto a = Line("Before"), b = Line("After");
  buttons->SetButtons({a.get()});
  buttons->Show(true);
  // Thirty frames are more than the 0.25 s of the show animation, so the hide below starts from a
  // fully shown column.
  app.Step(30);
  buttons->Show(false);
  // A single frame leaves the hide animation part way, which the assertion confirms before new
  // lines are set.
  app.Step();
  ASSERT_TRUE(buttons->animation->running());
  // The new lines are held back while the old ones are still sliding out, so the player does not
  // see the texts change. They are taken over once the animation has ended.
  buttons->SetButtons({b.get()});
  EXPECT_EQ(All()[0]->current(), a.get()) << "not yet";
  app.Step(30);
  EXPECT_EQ(All()[0]->current(), b.get());
  EXPECT_FALSE(buttons->gameObject().activeSelf()) << "the hidden column is deactivated";
}

TEST_F(ButtonsTest, ShownLinesAndTapsFollowTheVisibleButtons) {
  auto a = Line("A"), b = Line("B", "Short B");
  buttons->SetButtons({a.get(), b.get()});
  // Lines that are set but not yet shown are not reported.
  EXPECT_TRUE(buttons->ShownLines().empty());
  buttons->Show(true);
  const auto shown = buttons->ShownLines();
  ASSERT_EQ(shown.size(), 2u);
  // The reported text is the one on the button, so the short text wins over the full line.
  EXPECT_EQ(shown[1].text, "Short B");
  auto stranger = Line("Not offered");
  // Lines are told apart by identity: one that is not on a button is refused and leaves the column
  // as it was.
  EXPECT_FALSE(buttons->Tap(*stranger));
  EXPECT_TRUE(buttons->Tap(*a));
  EXPECT_FALSE(buttons->visible()) << "a tap hides the column";
}

TEST_F(ButtonsTest, ALineThatDoesNotAppearPostsWaitAndNoMessage) {
  // The pause keeps the posted event in the queue. Otherwise it could be consumed before the count
  // is checked.
  queue->SetPause(true);
  auto silent = Line("Silent");
  silent->appears = false;
  buttons->SetButtons({silent.get()});
  buttons->Show(true);
  All()[0]->OnClick();
  // Exactly one event proves both halves: the wait was posted and no player message came with it.
  ASSERT_EQ(queue->queue().size(), 1u);
  EXPECT_EQ(queue->queue().front().hash, Platform::StringToHash(EventName::Wait));
}

TEST_F(ButtonsTest, DisplayMessagePostsThePlayersLine) {
  queue->SetPause(true);
  auto line = Line("Spoken");
  line->skin = "Alice";
  All()[0]->Set(*line);
  // Called directly rather than through a click, so only the message itself is posted.
  All()[0]->DisplayMessage();
  ASSERT_EQ(queue->queue().size(), 1u);
  EXPECT_EQ(queue->queue().front().hash, Platform::StringToHash(EventName::AddPlayerMessage));
  // Get returns null when the parameter holds another type, hence the assertion before the fields
  // are read.
  const MessageData* message = queue->queue().front().parameters.at(0).Get<MessageData>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->skin, "Alice");
  EXPECT_EQ(message->data.text, "Spoken");
}

TEST_F(ButtonsTest, TheFullTextExtensionTogglesBetweenShortAndFullLine) {
  buttons->Show(true);
  FictionButton& button = *All()[0];
  // The extension is not in the button template, so the test attaches it to a child of the first
  // button by hand.
  GameObject& expand = GameObject::Create("Expand", &button.gameObject());
  Box(expand);
  expand.AddComponent<Platform::Button>();
  auto& extension = expand.AddComponent<FictionButtonExtensions::FBFullTextExtension>();
  button.gameObject().SetActive(true);

  auto plain = Line("Only one text");
  button.Set(*plain);
  // Without a button text of its own the line has just one version, and there is nothing to
  // expand.
  EXPECT_FALSE(expand.activeSelf()) << "no expand control without a custom button text";

  auto line = Line(
      "The whole line, long enough to need a second row on the button once it is shown in full, "
      "and then some more words so that it wraps on any reasonable width of the column",
      "Short");
  button.Set(*line);
  EXPECT_TRUE(expand.activeSelf());
  // Kept for the last check: folding the text must bring back exactly this height, not merely a
  // smaller one.
  const float shortHeight = button.rectTransform().rect().height;
  EXPECT_EQ(button.textComponent()->text(), "Short");
  extension.OnClick();
  EXPECT_EQ(button.textComponent()->text(), line->GetText());
  // The long text wraps to more rows, so the button has to be measured again after the switch.
  EXPECT_GT(button.rectTransform().rect().height, shortHeight);
  extension.OnClick();
  EXPECT_EQ(button.textComponent()->text(), "Short");
  EXPECT_FLOAT_EQ(button.rectTransform().rect().height, shortHeight);
}

TEST_F(ButtonsTest, AMissingButtonTemplateIsAnErrorNamingIt) {
  GameObject& column = GameObject::Create("Other Buttons");
  auto& other = column.AddComponent<MobileButtons>();
  MobileButtonsData data;
  // No such template was written to the test's resource folder, so creating the buttons must fail.
  data.templatePath = "Test/NoSuchButton";
  data.buttonsNumber = 2;
  try {
    other.Initialize(data);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "File is missing : Test/NoSuchButton");
  }
}

TEST_F(ButtonsTest, FeedbackHeightCountsActiveMarksThatAffectTheFlow) {
  GameObject& mark = GameObject::Create("Mark");
  // The height of 20.9 is cut to 20 in the sum, as the heights of buttons are.
  Box(mark).SetSizeDelta({100, 20.9f});
  auto& graphic = mark.AddComponent<GraphicFeedback>();
  feedbacks->Add(graphic);
  GameObject& sound = GameObject::Create("Sound");
  Box(sound).SetSizeDelta({100, 50});
  auto& silent = sound.AddComponent<GraphicFeedback>();
  // This mark is active and 50 high, but it is left out of the height because it does not affect
  // the flow.
  silent.affectFlow = false;
  feedbacks->Add(silent);
  // The input-required mark of the settings is hidden until the queue waits for a tap.
  EXPECT_EQ(feedbacks->GetHeight(), 20);
  graphic.SetActive(false);
  EXPECT_EQ(feedbacks->GetHeight(), 0);
}

TEST(AnimationBaseTest, SlideUpHiddenWithZeroDurationDeactivatesOnTheNextFrame) {
  Platform::Application app;
  GameObject& column = GameObject::Create("Column");
  Box(column);
  AnimationBase* animation = AddAnimation(column, "SlideUp");
  ASSERT_NE(animation, nullptr);
  animation->Initialize(0, Platform::AnimationCurve::Linear(0, 0, 1, 1));
  // The argument is the visibility to animate to, here hidden.
  animation->Play({false});
  // Even with no duration the column is not switched off inside Play. That happens in the next
  // frame, so a caller may still find it active.
  EXPECT_TRUE(column.activeSelf());
  app.Step();
  EXPECT_FALSE(column.activeSelf());
  // An unknown animation name gives null instead of an error, so callers have to test the result.
  EXPECT_EQ(AddAnimation(column, "Wobble"), nullptr);
}

TEST(AnimationBaseTest, SlideMovesFromWhereverTheBoxIsAndWrongArgumentsPlayNothing) {
  Platform::Application app;
  GameObject& flow = GameObject::Create("Flow");
  RectTransform& box = Box(flow);
  box.SetAnchoredPosition({0, 100});
  AnimationBase* slide = AddAnimation(flow, "Slide");
  slide->Initialize(0.5f, Platform::AnimationCurve::Linear(0, 0, 1, 1));
  Platform::LogCapture log;
  // Slide wants a position. A wrong argument is logged as a warning and starts nothing.
  slide->Play({true});
  EXPECT_TRUE(log.Contains("2-D position", Platform::LogLevel::Warning));
  EXPECT_FALSE(slide->running());
  slide->Play({Vector2(0, 300)});
  app.Step(15);
  // Fifteen frames are half of the 0.5 s, so the box is half way from 100 to 300. One frame moves
  // it by about 6.7, and the tolerance of 8 allows for one frame more or less.
  EXPECT_NEAR(box.anchoredPosition().y, 200, 8);
  // Started from about 200, where the box now is, not from the earlier target.
  slide->Play({Vector2(0, 0)});
  // One frame more than the 30 that fill 0.5 s, so the end is surely reached.
  app.Step(31);
  EXPECT_FLOAT_EQ(box.anchoredPosition().y, 0);
  EXPECT_FALSE(slide->running());
}

}  // namespace
}  // namespace DisplayTest

namespace DisplayTest {
namespace {

TEST_F(ButtonsTest, AnAddresseeShowsItsPictureAndInsetsTheText) {
  GameObject& list = GameObject::Create("Recipients");
  auto& recipients = list.AddComponent<Recipients>();
  auto bob = std::make_shared<const Platform::Sprite>();
  recipients.recipients().push_back({"Bob", bob});
  GameObject& column = GameObject::Create("Column");
  Box(column);
  GameObject& object = GameObject::Create("Button", &column);
  Box(object);
  GameObject& text = GameObject::Create("Text", &object);
  RectTransform& textBox = Box(text);
  textBox.SetAnchors({0, 0}, {1, 1});
  textBox.SetOffsetMin({4, 0});
  textBox.SetOffsetMax({-4, 0});
  text.AddComponent<Platform::Text>();
  GameObject& picture = GameObject::Create("Recipient", &object);
  Box(picture);
  picture.AddComponent<Platform::Image>();
  object.SetActive(false);  // authored first, as a template does, then awoken
  auto& button = object.AddComponent<FictionButton>();
  // Set before activation. While there is no addressee the text keeps the authored insets of 4 on
  // both sides.
  button.textRecipientOffsetMin = {60, 0};
  button.textRecipientOffsetMax = {10, 0};
  object.SetActive(true);

  struct Case {
    int8_t recipient;
    bool shown;
    const Platform::Sprite* sprite;
  };
  // The recipient is an index into the list: 0 finds Bob, -1 means nobody, and 5 is past the end,
  // which still shows the picture but without a sprite. The order also checks that the text
  // returns to its own insets after an addressee and moves in again afterwards.
  for (const Case& c : {Case{0, true, bob.get()}, Case{-1, false, nullptr}, Case{5, true, nullptr}}) {
    auto line = Line("To someone");
    line->recipient = c.recipient;
    button.Set(*line);
    EXPECT_EQ(picture.activeSelf(), c.shown) << int(c.recipient);
    if (c.shown) {
      EXPECT_EQ(picture.GetComponent<Platform::Image>()->sprite.get(), c.sprite);
    }
    EXPECT_FLOAT_EQ(textBox.offsetMin().x, c.shown ? 60 : 4);
    // The right inset is given as a positive 10 and applied as -10, since offsetMax counts inward
    // as negative.
    EXPECT_FLOAT_EQ(textBox.offsetMax().x, c.shown ? -10 : -4);
  }
}

TEST_F(ButtonsTest, FeedbackMarksFollowTheTurns) {
  GameObject& other = GameObject::Create("Other Turn");
  auto& otherTurn = other.AddComponent<OtherPlayerTurnFeedback>();
  GameObject& validating = GameObject::Create("Validating");
  auto& validation = validating.AddComponent<WaitingValidationFeedback>();
  otherTurn.SetGameData(0, true, nullptr);
  otherTurn.OnFoundByGameSystem();
  // The mark hides itself once the game system has found it, and waits for a turn.
  EXPECT_FALSE(other.activeSelf());

  queue->SetPause(true);
  auto theirs = Line("Theirs");
  // A turn of the other player shows the mark and posts one event to the paused queue.
  otherTurn.MoveNext({theirs.get()}, false, false);
  EXPECT_TRUE(otherTurn.visible());
  ASSERT_EQ(queue->queue().size(), 1u);
  EXPECT_EQ(queue->queue().front().hash, Platform::StringToHash(EventName::ShowFeedback));
  otherTurn.MoveNext({theirs.get()}, false, true);
  EXPECT_EQ(queue->queue().size(), 1u) << "an automatic turn shows nothing";
  // The choice being made ends the other player's turn, so the mark goes.
  otherTurn.OnSelect(theirs.get());
  EXPECT_FALSE(otherTurn.visible());

  validation.OnSelect(theirs.get());
  EXPECT_TRUE(validating.activeSelf());
  // A selection shows this mark, and either the next move or a dead end takes it away. Both ways
  // are tried.
  validation.MoveNext({}, true, false);
  EXPECT_FALSE(validating.activeSelf());
  validation.OnSelect(theirs.get());
  validation.OnDeadEnd(false);
  EXPECT_FALSE(validating.activeSelf());
}

}  // namespace
}  // namespace DisplayTest
