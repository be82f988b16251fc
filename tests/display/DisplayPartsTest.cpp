/*
 * Checks that display settings are read from serialized records, and then the smaller parts of the
 * display: panels, safe-area insets, the switch that hides the text and the reset of the scroll
 * view. The settings tests build their records in memory, decode them and compare the typed
 * result. The others use the scene fixture but build the full scene only when they need it.
 */
#include <gtest/gtest.h>

#include "DisplayScene.h"
#include "display/DisplayParts.h"
#include "display/DisplaySettings.h"
#include "formats/nrbf/Collections.h"
#include "platform/layout/CanvasScaler.h"
#include "platform/ui/OnOffEvent.h"

namespace DisplayTest {
namespace {

// Builds a record as the decoder would meet it. Names with their types go into the class type and
// the values into the object, both in the order given, because a value belongs to the member at
// the same position.
std::shared_ptr<Nrbf::ClassObject> Record(const std::string& name,
                                          std::vector<std::pair<std::string, Nrbf::Value>> members) {
  std::vector<Nrbf::Member> declared;
  std::vector<Nrbf::Value> values;
  for (auto& [member, value] : members) {
    // The declared type follows from what the value holds. Anything that is not an integer,
    // boolean, float or string, such as an array or a nested record, stays a plain object.
    Nrbf::TypeRef type = Nrbf::TypeRef::Object();
    if (value.Get<int32_t>()) type = Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32);
    if (value.Get<bool>()) type = Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Boolean);
    if (value.Get<float>()) type = Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Single);
    if (value.IsString()) type = Nrbf::TypeRef::String();
    declared.push_back({member, type});
    values.push_back(value);
  }
  auto type = std::make_shared<const Nrbf::ClassType>(
      Nrbf::ClassType{name, std::string(Nrbf::kGameLibrary), std::move(declared), true, false});
  return std::make_shared<Nrbf::ClassObject>(type, std::move(values));
}

TEST(DisplaySettingsTest, RecordsReadTheirMembersAndKeepDefaultsForMissingOnes) {
  RegisterDisplaySettings();
  auto buttons = Record("Quillmark.MobileButtonsData",
                        {{"animation", Nrbf::Value::String("SlideUp")},
                         {"duration", 0.25f},
                         {"templatePath", Nrbf::Value::String("Buttons/Choice")},
                         {"buttonsNumber", int32_t{4}},
                         {"topPadding", int32_t{12}},
                         {"betweenButtons", int32_t{8}},
                         {"serializableCurve", Nrbf::Value::String(R"({"linear": [0, 0, 1, 1]})")}});
  auto decoded = std::dynamic_pointer_cast<MobileButtonsData>(AdjustableObjectData::Decode(*buttons));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->animation, "SlideUp");
  EXPECT_FLOAT_EQ(decoded->duration, 0.25f);
  EXPECT_EQ(decoded->templatePath, "Buttons/Choice");
  EXPECT_EQ(decoded->buttonsNumber, 4);
  EXPECT_EQ(decoded->topPadding, 12);
  // The record has no such member, so the default stays.
  EXPECT_EQ(decoded->bottomPadding, 0);
  EXPECT_EQ(decoded->betweenButtons, 8);

  auto flow =
      Record("Quillmark.MobileFlowData", {{"style", Nrbf::Value::String("TopToBottom")}, {"displayOnlyLast", true}});
  auto flowData = std::dynamic_pointer_cast<MobileFlowData>(AdjustableObjectData::Decode(*flow));
  ASSERT_TRUE(flowData);
  EXPECT_EQ(flowData->style, "TopToBottom");
  EXPECT_TRUE(flowData->displayOnlyLast);

  // The shipped settings write curves as points: straight between them.
  auto points = [](std::vector<float> xs) {
    std::vector<Nrbf::Value> items(xs.begin(), xs.end());
    return Nrbf::Value(Nrbf::ArrayObject::Single(Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Single), items));
  };
  auto curve =
      Record("Quillmark.SerializableCurve", {{"times", points({0, 0.5f, 1})}, {"values", points({0, 0.8f, 1})}});
  auto shipped = Record("Quillmark.FlowData", {{"animation", Nrbf::Value::String("FlowSlideAnimation")},
                                               {"serializableCurve", Nrbf::Value(curve)}});
  auto flowRecord = std::dynamic_pointer_cast<FlowData>(AdjustableObjectData::Decode(*shipped));
  ASSERT_TRUE(flowRecord);
  // Between the points (0, 0) and (0.5, 0.8), half way gives 0.4.
  EXPECT_NEAR(flowRecord->serializableCurve.Evaluate(0.25f), 0.4f, 1e-4);
  // Between (0.5, 0.8) and (1, 1), half way gives 0.9.
  EXPECT_NEAR(flowRecord->serializableCurve.Evaluate(0.75f), 0.9f, 1e-4);

  // A text where a number belongs must stop the decoding, and the error has to name both the
  // record and the member so that the faulty setting can be found.
  auto wrong = Record("Quillmark.UIManagerData", {{"margin", Nrbf::Value::String("twenty")}});
  try {
    AdjustableObjectData::Decode(*wrong);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Quillmark.UIManagerData.margin"), std::string::npos) << e.what();
  }
}

// Has no set-up of its own: a test that needs the flow, the buttons or the manager calls Build
// first.
class DisplayPartsTest : public DisplayScene {};

TEST_F(DisplayPartsTest, PanelsStartHiddenAndShowByIdAndNewPanelsTakeTheSmallestFreeId) {
  GameObject& root = GameObject::Create("Panels");
  // Two panels share the id 2 on purpose, since an id stands for a group of panels that are shown
  // together.
  for (int id : {0, 2, 2}) {
    GameObject& child = GameObject::Create("Panel", &root);
    child.AddComponent<Panel>().SetId(id);
  }
  // Added after its children, because it hides the panels it finds when it is created.
  auto& panels = root.AddComponent<Panels>();
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(root.GetChild(i).activeSelf());
  panels.EnablePanel(2);
  EXPECT_FALSE(root.GetChild(0).activeSelf());
  EXPECT_TRUE(root.GetChild(1).activeSelf());
  EXPECT_TRUE(root.GetChild(2).activeSelf());
  // With 0 and 2 taken, the gap at 1 is used before 3.
  EXPECT_EQ(Panel::NextFreeId(root), 1);
}

TEST_F(DisplayPartsTest, SafeAreaInsetsFollowTheNotchAndTheHomeBar) {
  // In screen pixels: 34 are kept free at the bottom and 44 at the top of the 1280.
  Platform::Screen::SetSafeArea({0, 34, 720, 1280 - 34 - 44});
  GameObject& canvas = GameObject::Create("Canvas");
  Box(canvas);
  auto& scaler = canvas.AddComponent<Platform::CanvasScaler>();
  // The screen is 720 wide, so one reference pixel is two screen pixels: 34 becomes 17 and 44
  // becomes 22. The top inset is negative because offsetMax is measured inward from the upper
  // edge.
  scaler.referenceResolution = {360, 640};
  GameObject& content = GameObject::Create("Content", &canvas);
  RectTransform& box = Box(content);
  box.SetAnchors({0, 0}, {1, 1});
  box.SetSizeDelta({0, 0});
  content.AddComponent<SafeAreaResize>();
  // The insets are checked after a frame has run, when scaler and content have both been updated.
  app.Step();
  EXPECT_FLOAT_EQ(box.offsetMin().y, 17) << "the home bar, in reference pixels";
  EXPECT_FLOAT_EQ(box.offsetMax().y, -22) << "the notch";
}

TEST_F(DisplayPartsTest, HidingTheTextFlipsTheSwitchAndBlocksTaps) {
  Build();
  GameObject& onOffObject = GameObject::Create("Switch", &display->gameObject());
  // The switch sits under the display's object and is not handed to the hiding control, unlike the
  // blocker.
  auto& onOff = onOffObject.AddComponent<Platform::OnOffEvent>();
  GameObject& blocker = GameObject::Create("Blocker");
  GameObject& control = GameObject::Create("Hide");
  auto& hide = control.AddComponent<HideGameText>();
  hide.blocker = blocker;
  // Every call reverses the state: the first hides the text and blocks taps, the second undoes
  // both.
  hide.Execute();
  EXPECT_FALSE(onOff.on);
  EXPECT_TRUE(blocker.activeSelf());
  hide.Execute();
  EXPECT_TRUE(onOff.on);
  EXPECT_FALSE(blocker.activeSelf());
  // Hides the text once more, so that Deactivate has something to restore. Without that, closing
  // the control could leave the player with no text and blocked taps.
  hide.Execute();
  hide.Deactivate();
  EXPECT_TRUE(onOff.on) << "deactivating switches the text back on";
  EXPECT_FALSE(blocker.activeSelf());
  EXPECT_FALSE(control.activeSelf());
}

TEST_F(DisplayPartsTest, ResettingTheScrollViewShowsTheNewestMessages) {
  Build();
  // Scrolls away from the newest messages first, so that the reset has an effect to show.
  display->rectTransform().SetAnchoredPosition({0, -800});
  display->gameObject().parent()->GetComponent<ScrollRectUtilities>()->ResetValue();
  // The content hangs by its bottom edge, so position 0 puts its lower end, with the newest
  // messages, at the bottom of the view.
  EXPECT_EQ(display->rectTransform().anchoredPosition(), Vector2(0, 0));
}

}  // namespace
}  // namespace DisplayTest
