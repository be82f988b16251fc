/*
 * Gives the display tests a complete scene built in code, with no files beyond two small templates
 * written to a temporary folder. The fixture's constructor prepares folders, component types and
 * screen. Build then creates the objects from the outside in, adds the components and initializes
 * flow, buttons and manager in that order. Tests work through the pointers it leaves behind and
 * move time on by stepping the application.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "display/Buttons.h"
#include "display/Chunk.h"
#include "display/DisplayComponents.h"
#include "display/DisplayParts.h"
#include "display/DisplaySettings.h"
#include "display/Feedbacks.h"
#include "display/MessagesCreator.h"
#include "display/MobileFlow.h"
#include "display/MobileUIManager.h"
#include "flow/queue/Queue.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceComponents.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace DisplayTest {

using namespace Quillmark;
using Platform::GameObject;
using Platform::RectTransform;
using Platform::Vector2;

// A folder of this test for the resources (templates) and the persistent data (chunk files).
class ScopedFolders {
 public:
  // The process id separates test programs that run at the same time, and the counter separates
  // fixtures within one program.
  ScopedFolders()
      : m_root(std::filesystem::temp_directory_path() /
               ("quillmark-display-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++))) {
    // An earlier run with the same process id may have left files here, and old chunk files would
    // upset tests that check for their absence.
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root / "resources/templates");
    Platform::Resources::SetRoot(m_root / "resources");
    Platform::DataFolders::SetPersistentPath(m_root / "data");
  }
  ~ScopedFolders() {
    // Clears the path first, so that it does not go on pointing to a folder that is about to
    // vanish.
    Platform::DataFolders::SetPersistentPath({});
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::filesystem::remove_all(m_root, ignored);
  }
  const std::filesystem::path& root() const { return m_root; }
  // Paths are relative to the resource folder. Missing parent folders are created, as opening a
  // file for writing would not do that.
  void Write(const std::string& relative, const std::string& text) const {
    const auto file = m_root / "resources" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  static inline int s_counter = 0;
  std::filesystem::path m_root;
};

// Returns the object's box and adds one if there is none, so it can be called repeatedly on the
// same object.
inline RectTransform& Box(GameObject& object) {
  auto* box = object.GetComponent<RectTransform>();
  return box ? *box : object.AddComponent<RectTransform>();
}

// The "Message" view: bubble, text, decoration and a canvas group.
inline GameObject& MakeMessageView() {
  GameObject& view = GameObject::Create("Message");
  Box(view);
  view.AddComponent<Platform::Image>();
  view.AddComponent<Platform::CanvasGroup>();
  GameObject& text = GameObject::Create("Text", &view);
  RectTransform& textBox = Box(text);
  // Both anchors are at the centre, so the text's size is its own and does not stretch with the
  // bubble.
  textBox.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  text.AddComponent<Platform::Text>();
  GameObject& extra = GameObject::Create("Extra", &view);
  Box(extra);
  GameObject& tail = GameObject::Create("Image", &extra);
  Box(tail);
  tail.AddComponent<Platform::Image>();
  return view;
}

// The "Picture" view: a frame with a second image inside it.
inline GameObject& MakePictureView() {
  GameObject& view = GameObject::Create("Picture");
  Box(view);
  view.AddComponent<Platform::Image>();
  GameObject& inner = GameObject::Create("Inner", &view);
  Box(inner);
  inner.AddComponent<Platform::Image>();
  return view;
}

// The "Chunk" view. It spans the width of its parent and hangs from the top edge by its own top,
// so a growing height extends it downward and its position stays that of its upper side.
inline GameObject& MakeChunkView() {
  GameObject& chunk = GameObject::Create("Chunk");
  RectTransform& box = Box(chunk);
  box.SetAnchors({0, 1}, {1, 1});
  box.SetPivot({0.5f, 1});
  box.SetSizeDelta({0, 0});
  chunk.AddComponent<Chunk>();
  return chunk;
}

// Two characters' skins in pairs ("Alice1"/"Alice2"), a narrator and a picture skin, as the demo has.
inline void AddDemoSkins(MessagesCreator& creator) {
  for (const char* side : {"1", "2"}) {
    Skin skin;
    skin.name = std::string("Alice") + side;
    // "Alice1" speaks from the right and "Alice2" from the left, which lets one character appear
    // on either side.
    skin.anchor = side[0] == '1' ? Anchor::Right : Anchor::Left;
    skin.widthFactor = 0.7f;
    skin.bottomMargin = 10;
    skin.horizontalMargin = 16;
    skin.size = 18;
    creator.messageSkins().push_back(skin);
  }
  // Sets no anchor, width or margins, so it shows what the defaults of a skin do.
  Skin narrator;
  narrator.name = "Narrator";
  narrator.size = 16;
  creator.messageSkins().push_back(narrator);
  PictureSkin picture;
  picture.name = "Photo";
  creator.pictureSkins().push_back(picture);
}

// The template of one choice button. Its text is stretched over the button and 20 narrower than
// it; the text's insets then change with the paddings and the addressee.
inline const char* s_buttonTemplate = R"({
  "name": "Button",
  "components": [
    {"type": "RectTransform", "sizeDelta": [600, 40]},
    {"type": "Image"}, {"type": "Button"}, {"type": "FictionButton"}
  ],
  "children": [
    {"name": "Text", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, 0]},
      {"type": "Text"}]}
  ]
})";

// The mark shown while the queue waits for a tap. Its height has a fraction, so a test that counts
// it would also notice whether heights are cut to whole numbers.
inline const char* s_feedbackTemplate = R"({
  "name": "Continue",
  "components": [{"type": "RectTransform", "sizeDelta": [100, 30.7]}, {"type": "PlayerInputFeedback"}]
})";

// The game scene's display on a 720 × 1280 screen: a canvas, a viewport with the scroll view whose
// content is the display manager (flow, buttons, feedback marks under it), the message factory with
// the demo skins, the pool of views and the presentation queue.
class DisplayScene : public ::testing::Test {
 protected:
  DisplayScene() {
    // The templates name their components by type, so both sets of types are registered before
    // anything is created from them.
    Platform::RegisterInterfaceComponents();
    RegisterDisplayComponents();
    // The screen is global, and an earlier test may have changed its safe area.
    Platform::Screen::Reset();
    folders.Write("templates/Test/Button.json", s_buttonTemplate);
    folders.Write("templates/Test/Continue.json", s_feedbackTemplate);
  }

  // Builds the scene; call from the test once the story side (if any) exists.
  void Build(bool displayOnlyLast = false, int32_t buttonsNumber = 4) {
    // Queue and message factory are created before the display parts, so they already exist when
    // those are initialized.
    queue = &GameObject::Create("Queue").AddComponent<Queue>();
    creator = &GameObject::Create("Messages Creator").AddComponent<MessagesCreator>();
    AddDemoSkins(*creator);
    GameObject& poolObject = GameObject::Create("Pool");
    pool = &poolObject.AddComponent<Platform::ObjectPool>();
    // The pool is given functions instead of finished views, and calls them when it needs another
    // object of that name.
    pool->AddTemplate(
        "Message", []() -> GameObject& { return MakeMessageView(); }, 4);
    pool->AddTemplate(
        "Picture", []() -> GameObject& { return MakePictureView(); }, 1);
    pool->AddTemplate(
        "Chunk", []() -> GameObject& { return MakeChunkView(); }, 2);

    GameObject& canvas = GameObject::Create("Canvas");
    Box(canvas);
    canvas.AddComponent<Platform::Canvas>();
    GameObject& viewport = GameObject::Create("Viewport", &canvas);
    RectTransform& viewportBox = Box(viewport);
    // Stretched over the whole canvas, so the visible area equals the screen.
    viewportBox.SetAnchors({0, 0}, {1, 1});
    viewportBox.SetSizeDelta({0, 0});
    scroll = &viewport.AddComponent<Platform::ScrollRect>();
    viewport.AddComponent<ScrollRectUtilities>();

    GameObject& manager = GameObject::Create("UI Manager", &viewport);
    RectTransform& managerBox = Box(manager);
    // Tied to the bottom edge with its pivot there too. At position 0 the lower end is in view,
    // and extra height goes upward.
    managerBox.SetAnchors({0, 0}, {1, 0});
    managerBox.SetPivot({0.5f, 0});
    managerBox.SetSizeDelta({0, 1280});
    scroll->content = managerBox;

    GameObject& flowObject = GameObject::Create("Flow", &manager);
    RectTransform& flowBox = Box(flowObject);
    flowBox.SetAnchors({0, 0}, {1, 0});
    // The pivot is at the top while the anchors are at the bottom of the manager, so the flow's
    // position tells where its upper edge is and its entries hang below it.
    flowBox.SetPivot({0.5f, 1});
    flowBox.SetSizeDelta({0, 0});
    flow = &flowObject.AddComponent<MobileFlow>();

    GameObject& marks = GameObject::Create("Feedbacks", &manager);
    RectTransform& marksBox = Box(marks);
    marksBox.SetAnchors({0, 0}, {1, 0});
    marksBox.SetSizeDelta({0, 0});
    feedbacks = &marks.AddComponent<FeedbacksContainer>();

    GameObject& column = GameObject::Create("Buttons", &manager);
    RectTransform& columnBox = Box(column);
    columnBox.SetAnchors({0, 0}, {1, 0});
    columnBox.SetSizeDelta({0, 0});
    buttons = &column.AddComponent<MobileButtons>();

    // Added last, when flow, marks and buttons are already in place under the same object.
    display = &manager.AddComponent<MobileUIManager>();

    MobileFlowData flowData;
    flowData.animation = "Slide";
    flowData.duration = 0.2f;
    // New entries appear at the lower end and push older ones up.
    flowData.style = "BottomToTop";
    flowData.displayOnlyLast = displayOnlyLast;
    flow->Initialize(flowData);

    MobileButtonsData buttonsData;
    buttonsData.animation = "SlideUp";
    buttonsData.duration = 0.25f;
    buttonsData.templatePath = "Test/Button";
    buttonsData.buttonsNumber = buttonsNumber;
    // Chosen unequal, so that the text is visibly off centre: 12 + 7 makes 19 of padding per
    // button, with a gap of 8 after each.
    buttonsData.topPadding = 12;
    buttonsData.bottomPadding = 7;
    buttonsData.betweenButtons = 8;
    buttons->Initialize(buttonsData);

    UIManagerData managerData;
    managerData.margin = 24;
    managerData.tapToHide = false;
    // The path leads to the second template written by the constructor.
    managerData.inputRequiredFeedback = "Test/Continue";
    // The manager comes after the flow and the buttons, which have their own settings by now.
    display->Initialize(managerData);
    // One frame is run so that tests start from a scene that has been updated once.
    app.Step();
  }

  // Steps frames until the queue is empty or waits for a tap, tapping when `tap` (bounded).
  void RunQueue(bool tap = true, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
      // An empty queue ends the loop only when it is not paused. A queue that stays paused runs
      // into the frame limit, which keeps a test from hanging.
      if (queue->queue().empty() && !queue->pause()) break;
      // A tap is given only in input mode, so it cannot cut short an event that is still playing.
      if (tap && queue->mode() == QueueMode::Input && !queue->pause()) queue->PressInput();
      app.Step();
    }
  }

  // References whose chunk is gone are skipped, so an index in the result need not be the chunk's
  // id.
  std::vector<Chunk*> Chunks() const {
    std::vector<Chunk*> live;
    for (const auto& ref : flow->chunks())
      if (Chunk* chunk = ref.Get()) live.push_back(chunk);
    return live;
  }

  // Declared before the application on purpose or not, the order matters: members are destroyed in
  // reverse, so the application ends while the folders still exist.
  ScopedFolders folders;
  Platform::Application app;
  // These pointers are null until Build has run. They do not own anything, as the objects belong
  // to the scene.
  Queue* queue = nullptr;
  MessagesCreator* creator = nullptr;
  Platform::ObjectPool* pool = nullptr;
  Platform::ScrollRect* scroll = nullptr;
  MobileFlow* flow = nullptr;
  FeedbacksContainer* feedbacks = nullptr;
  MobileButtons* buttons = nullptr;
  MobileUIManager* display = nullptr;
};

}  // namespace DisplayTest
