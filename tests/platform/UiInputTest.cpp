/*
 * Drives interface controls with injected pointer, wheel, key and text input and checks what their
 * listeners receive. Input is queued first and takes effect in the next application step, so a
 * test injects, steps and then compares. Input and event system state outlives a single test,
 * which is why the fixture resets it before and after. Positions are screen pixels from the
 * bottom-left corner, so the target of a tap can be worked out from the boxes.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/input/InputFrontend.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

using Platform::GameObject;
using Platform::Input;
using Platform::KeyCode;
using Platform::Rect;
using Platform::Vector2;

// An overlay canvas over a 720 × 1280 screen, frames that route injected input.
class UiInput : public ::testing::Test {
 protected:
  // Screen, input and event system are reached through static calls and may hold state from an
  // earlier test, so they are reset before the frontend is set and the canvas component added.
  UiInput() {
    Platform::Screen::Reset();
    Input::Reset();
    Platform::EventSystem::Reset();
    app.SetFrontend(std::make_unique<Platform::InputFrontend>());
    canvas.AddComponent<Platform::Canvas>();
  }
  // Runs while the application still exists, since members are destroyed after this body.
  ~UiInput() override {
    Input::Reset();
    Platform::EventSystem::Reset();
  }

  // A box with an image covering `area` (screen pixels, from the bottom-left corner).
  GameObject& Element(const char* name, GameObject& parent, Rect area) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& box = object.AddComponent<Platform::RectTransform>();
    // Anchors and pivot all sit at the bottom-left corner, so the position is simply the offset
    // from the parent's corner and the size is taken as it is.
    box.SetLayout({{0, 0}, {0, 0}, {0, 0}, {area.x, area.y}, {area.width, area.height}});
    object.AddComponent<Platform::Image>();
    return object;
  }
  Platform::Button& ButtonAt(const char* name, Rect area, int& clicks) {
    auto& button = Element(name, canvas, area).AddComponent<Platform::Button>();
    // The counter is captured by reference and must live as long as taps can reach the button.
    button.onClick.Add([&clicks] { ++clicks; });
    return button;
  }
  // Queues the tap and runs one frame, so its effects are visible on return.
  void Tap(Vector2 at) {
    Input::InjectTap(at);
    app.Step();
  }

  Platform::Application app;
  GameObject& canvas = GameObject::Create("Canvas");
};

TEST_F(UiInput, TapReachesTheTopmostTargetAndOnlyIt) {
  int below = 0, above = 0;
  // The boxes overlap from 150 to 300 on both axes. (160, 160) lies in both and goes to the one
  // created last; (110, 110) lies only in the lower one and (600, 600) in neither, so the total
  // stays 2.
  ButtonAt("Below", {100, 100, 200, 200}, below);
  ButtonAt("Above", {150, 150, 200, 200}, above);
  Tap({160, 160});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  Tap({110, 110});
  EXPECT_EQ(below, 1);
  Tap({600, 600});
  EXPECT_EQ(above + below, 2);
}

TEST_F(UiInput, ATapNeverLandsOnWhatCannotTakeIt) {
  struct Case {
    const char* label;
    // Changes the finished cover just before the tap; cases about the parent reach the holder
    // through parent().
    void (*cover)(GameObject& cover);
    bool buttonBelowGetsIt;
  };
  const Case cases[] = {
      {"opaque cover blocks", [](GameObject&) {}, false},
      {"inactive cover", [](GameObject& c) { c.SetActive(false); }, true},
      {"cover under an inactive parent", [](GameObject& c) { c.parent()->SetActive(false); }, true},
      {"cover not a raycast target", [](GameObject& c) { c.GetComponent<Platform::Image>()->raycastTarget = false; },
       true},
      {"disabled cover image", [](GameObject& c) { c.GetComponent<Platform::Image>()->SetEnabled(false); }, true},
      {"group that does not block",
       [](GameObject& c) { c.AddComponent<Platform::CanvasGroup>().blocksRaycasts = false; }, true},
      {"parent group that does not block",
       [](GameObject& c) { c.parent()->AddComponent<Platform::CanvasGroup>().blocksRaycasts = false; }, true},
      {"non-blocking parent ignored by the cover's own group",
       [](GameObject& c) {
         c.parent()->AddComponent<Platform::CanvasGroup>().blocksRaycasts = false;
         c.AddComponent<Platform::CanvasGroup>().ignoreParentGroups = true;
       },
       false},
      {"transparent cover still blocks", [](GameObject& c) { c.AddComponent<Platform::CanvasGroup>().alpha = 0; },
       false},
  };
  for (const auto& c : cases) {
    int clicks = 0, coverClicks = 0;
    auto& button = ButtonAt("Button", {100, 100, 200, 200}, clicks);
    // The extra parent lets a case switch off or regroup what is above the cover without affecting
    // the button, which sits directly under the canvas.
    GameObject& holder = GameObject::Create("Holder", &canvas);
    holder.AddComponent<Platform::RectTransform>().SetLayout({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    GameObject& cover = Element("Cover", holder, {0, 0, 720, 1280});
    // Counts on the cover too, so a blocked tap must be seen to arrive there and not just vanish.
    cover.AddComponent<Platform::Button>().onClick.Add([&] { ++coverClicks; });
    c.cover(cover);
    Tap({150, 150});
    EXPECT_EQ(clicks, c.buttonBelowGetsIt ? 1 : 0) << c.label;
    EXPECT_EQ(coverClicks, c.buttonBelowGetsIt ? 0 : 1) << c.label;
    // Both objects go before the next case, as a cover left behind could take its tap.
    Platform::Object::Destroy(&button.gameObject());
    Platform::Object::Destroy(&holder);
    app.Step();
  }
}

TEST_F(UiInput, InactiveOrNonInteractableButtonsDoNotClick) {
  int clicks = 0;
  auto& button = ButtonAt("Button", {100, 100, 200, 200}, clicks);
  // Each obstacle is lifted before the next is set, so every failing tap has one reason: an
  // inactive object, a button that is not interactable, or a canvas group that is not.
  button.gameObject().SetActive(false);
  Tap({150, 150});
  button.gameObject().SetActive(true);
  button.interactable = false;
  Tap({150, 150});
  button.interactable = true;
  canvas.AddComponent<Platform::CanvasGroup>().interactable = false;
  Tap({150, 150});
  EXPECT_EQ(clicks, 0);
  canvas.GetComponent<Platform::CanvasGroup>()->interactable = true;
  Input::InjectTap(*button.GetComponent<Platform::RectTransform>());  // as a script taps a named control
  app.Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInput, ClickNeedsPressAndReleaseOnTheSameControlWithoutADrag) {
  int a = 0, b = 0;
  ButtonAt("A", {0, 0, 300, 300}, a);
  ButtonAt("B", {400, 0, 300, 300}, b);
  // Pressed on A and released at x 500, inside B's 400 to 700, so neither is clicked.
  Input::Push({Platform::InputEvent::Type::PointerDown, KeyCode::None, {100, 100}, {}, 0});
  app.Step();
  Input::Push({Platform::InputEvent::Type::PointerUp, KeyCode::None, {500, 100}, {}, 0});
  app.Step();
  Input::InjectDrag({100, 100}, {100, 200});  // 100 px: a drag, but nothing here handles drags
  app.Step();
  // The one click comes from the injected drag: it starts and ends inside A, and without a drag
  // handler it still counts as a click.
  EXPECT_EQ(a + b, 1);
  EXPECT_EQ(a, 1);
}

TEST_F(UiInput, ScrollViewDragsItsContentAndCancelsTheClick) {
  GameObject& view = Element("View", canvas, {0, 0, 400, 400});
  view.AddComponent<Platform::RectMask2D>();
  auto& scroll = view.AddComponent<Platform::ScrollRect>();
  GameObject& content = GameObject::Create("Content", &view);
  auto& contentBox = content.AddComponent<Platform::RectTransform>();
  // The content hangs from the top edge of the view and is 1000 high against 400, which leaves 600
  // to scroll. Position 1 is the top and 0 the bottom, so an offset of 300 gives 1 - 300 / 600 =
  // 0.5.
  contentBox.SetLayout({{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}});
  scroll.content = contentBox;
  int clicks = 0;
  GameObject& item = Element("Item", content, {0, 0, 400, 100});
  item.GetComponent<Platform::RectTransform>()->SetLayout({{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}});
  item.AddComponent<Platform::Button>().onClick.Add([&] { ++clicks; });
  std::vector<float> values;
  scroll.onValueChanged.Add([&](Vector2 v) { values.push_back(v.y); });
  app.Step();
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
  // The drag begins on the item, which covers y 300 to 400 while the content is at the top. The
  // scroll view takes the drag, so the item's button gets no click.
  Input::InjectDrag({200, 350}, {200, 650});
  app.Step();
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(contentBox.anchoredPosition().y, 300);  // 300 px up (the part off screen counts too)
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-5);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_NEAR(values[0], 0.5f, 1e-5);
  Input::InjectDrag({200, 100}, {200, 1200});  // far beyond the end: clamped at the bottom
  app.Step();
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
  EXPECT_FLOAT_EQ(contentBox.anchoredPosition().y, 600);
  // The item has scrolled out of the viewport: a tap where it is now drawn, outside the mask, misses.
  Tap({200, 1000 - 50 + 0.5f});
  // Scrolled by 600, the item lies between 900 and 1000 while the view ends at 400.
  EXPECT_EQ(clicks, 0);
  scroll.SetVerticalNormalizedPosition(1);
  Tap({200, 350});
  EXPECT_EQ(clicks, 1);
  // The wheel turned toward the user shows what lies further down: the content moves up.
  Input::Push({Platform::InputEvent::Type::Scroll, KeyCode::None, {200, 200}, {}, -3});
  app.Step();
  EXPECT_FLOAT_EQ(contentBox.anchoredPosition().y, 3 * scroll.scrollSensitivity);
}

TEST_F(UiInput, ToggleFlipsOnEachTap) {
  auto& toggle = Element("Toggle", canvas, {0, 0, 100, 100}).AddComponent<Platform::Toggle>();
  std::vector<bool> states;
  toggle.onValueChanged.Add([&](bool on) { states.push_back(on); });
  // The toggle starts on, so the first tap reports false. The silent setter changes the state
  // without adding a third entry.
  Tap({50, 50});
  Tap({50, 50});
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
  EXPECT_FALSE(toggle.isOn());
}

TEST_F(UiInput, EscapeKeyIsReadForOneFrame) {
  // A key press is a down and an up together. Nothing is readable before the step; in that frame
  // both edges are set while the key no longer counts as held, and the next step clears them.
  Input::InjectKeyPress(KeyCode::Escape);
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
  app.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  app.Step();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

class UiTextEntry : public UiInput {
 protected:
  UiTextEntry() {
    GameObject& object = Element("Field", canvas, {100, 100, 300, 60});
    field = &object.AddComponent<Platform::InputField>();
    GameObject& label = GameObject::Create("Label", &object);
    label.AddComponent<Platform::RectTransform>();
    // The label shows what the field holds, masked for a password, so tests can compare shown and
    // stored text.
    field->textComponent = label.AddComponent<Platform::Text>();
    field->onValueChanged.Add([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.Add([this](const std::string& t) { ends.push_back(t); });
  }
  // A field still focused ends its edit when it is disabled: that must happen while the lists the
  // listeners write to are alive, not when the application shuts the scene down after them.
  ~UiTextEntry() override { field->gameObject().SetActive(false); }
  Platform::InputField* field = nullptr;
  std::vector<std::string> changes, ends;
};

TEST_F(UiTextEntry, TypedTextGoesToTheFocusedField) {
  Input::InjectText("ignored");
  app.Step();
  EXPECT_EQ(field->text(), "");
  Tap({150, 120});
  EXPECT_TRUE(field->isFocused());
  // The events apply in order within one step: "héllo" loses its last letter, the caret moves from
  // 4 to 3, and "!" goes in there and leaves it at 4. The caret counts characters, not bytes, as é
  // takes two. Moving it reports no change, hence three entries below.
  Input::InjectText("héllo");
  Input::InjectKeyPress(KeyCode::Backspace);
  Input::InjectKeyPress(KeyCode::LeftArrow);
  Input::InjectText("!");
  app.Step();
  EXPECT_EQ(field->text(), "hél!l");
  EXPECT_EQ(field->caretPosition(), 4);
  EXPECT_EQ(field->textComponent->text(), "hél!l");
  Input::InjectKeyPress(KeyCode::Return);
  app.Step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "héll", "hél!l"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"hél!l"}));
}

TEST_F(UiTextEntry, EscapeRestoresAndATapElsewhereEndsTheEdit) {
  field->SetText("kept");
  Tap({150, 120});
  // Escape puts back the text from before the edit but still ends it, so "kept" is reported. The
  // second edit ends by a tap on an empty spot and keeps its text.
  Input::InjectText(" more");
  Input::InjectKeyPress(KeyCode::Escape);
  app.Step();
  EXPECT_EQ(field->text(), "kept");
  Tap({150, 120});
  Input::InjectText("!");
  app.Step();
  Tap({600, 1000});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"kept", "kept!"}));
}

TEST_F(UiTextEntry, LimitsMaskAndControlCharacters) {
  field->characterLimit = 4;
  field->contentType = Platform::InputContentType::Password;
  Tap({150, 120});
  // The newline is dropped and does not use up the limit, so s, é, c and r get in. Limit and mask
  // count characters: four stars, although the text has five bytes.
  Input::InjectText("sé\ncret");
  app.Step();
  EXPECT_EQ(field->text(), "sécr");
  EXPECT_EQ(field->textComponent->text(), "****");
  EXPECT_EQ(field->caretPosition(), 4);
}

TEST_F(UiInput, SliderFollowsThePointerAlongItsBox) {
  auto& slider = Element("Slider", canvas, {100, 100, 400, 40}).AddComponent<Platform::Slider>();
  slider.SetRange(10, 20);
  std::vector<float> values;
  slider.onValueChanged.Add([&](float v) { values.push_back(v); });
  // The box runs from x 100 to 500: (400 - 100) / 400 = 0.75 of the range 10 to 20 gives 17.5. The
  // drag below ends far right of the box and stops at the maximum.
  Tap({400, 120});
  EXPECT_FLOAT_EQ(slider.value(), 17.5f);
  Input::InjectDrag({400, 120}, {900, 120});
  app.Step();
  EXPECT_FLOAT_EQ(slider.value(), 20);
  slider.SetWholeNumbers(true);
  // 12.4 becomes 12 before listeners hear of it; the silent setter then leaves the last recorded
  // value alone.
  slider.SetValue(12.4f);
  EXPECT_FLOAT_EQ(slider.value(), 12);
  EXPECT_EQ(values.back(), 12);
  slider.SetValueWithoutNotify(15);
  EXPECT_EQ(values.back(), 12);
}

TEST_F(UiInput, DropdownOpensAListAndChoosesAnItem) {
  GameObject& object = Element("Languages", canvas, {100, 800, 300, 50});
  auto& dropdown = object.AddComponent<Platform::Dropdown>();
  GameObject& caption = GameObject::Create("Caption", &object);
  caption.AddComponent<Platform::RectTransform>();
  dropdown.captionText = caption.AddComponent<Platform::Text>();
  dropdown.AddOptions({"English", "French", "German"});
  dropdown.SetValueWithoutNotify(0);
  EXPECT_EQ(dropdown.captionText->text(), "English");
  std::vector<int> chosen;
  dropdown.onValueChanged.Add([&](int v) { chosen.push_back(v); });
  Tap({200, 820});
  ASSERT_TRUE(dropdown.isExpanded());
  // Items hang below the control, 40 px each: the third spans 680..720.
  Tap({200, 700});
  EXPECT_FALSE(dropdown.isExpanded());
  EXPECT_EQ(dropdown.value(), 2);
  EXPECT_EQ(dropdown.captionText->text(), "German");
  Tap({200, 820});
  Tap({600, 100});  // the blocker closes the list without choosing
  EXPECT_FALSE(dropdown.isExpanded());
  EXPECT_EQ(chosen, std::vector<int>{2});
  dropdown.ClearOptions();
  // Without options there is no choice, which shows as -1 and an empty caption.
  EXPECT_EQ(dropdown.value(), -1);
  EXPECT_EQ(dropdown.captionText->text(), "");
}

TEST_F(UiInput, OverlayCanvasCatchesTapsBeforeCameraCanvases) {
  int overlay = 0, camera = 0;
  GameObject& cameraCanvas = GameObject::Create("Camera Canvas");
  auto& c = cameraCanvas.AddComponent<Platform::Canvas>();
  c.renderMode = Platform::RenderMode::ScreenSpaceCamera;
  // A high sorting order does not lift a camera canvas above the overlay: (50, 50) lies in both
  // buttons and goes to the overlay one, while (500, 500) is left to the other.
  c.sortingOrder = 100;
  Element("Under", cameraCanvas, {0, 0, 720, 1280}).AddComponent<Platform::Button>().onClick.Add([&] { ++camera; });
  ButtonAt("Over", {0, 0, 100, 100}, overlay);
  Tap({50, 50});
  Tap({500, 500});
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(camera, 1);
}

}  // namespace
