/*
 * Builds interface objects from JSON templates in a temporary folder and checks that authored
 * values reach the components, or that the error points to the bad one. Templates are written
 * below the folder's templates directory and instantiated by their path without the extension. The
 * later tests cover the object pool, which fills itself from such a template, and the listeners of
 * buttons and on/off events.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Log.h"
#include "platform/TempFolder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InterfaceComponents.h"
#include "platform/ui/MenuAction.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/OnOffEvent.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace {

using Platform::GameObject;
using Platform::Resources;

class UiTemplates : public ::testing::Test {
 protected:
  // Component types are registered and the resource root is set before a test instantiates
  // anything, since templates name types as strings and fonts by paths below the root.
  UiTemplates() {
    Platform::RegisterInterfaceComponents();
    Resources::SetRoot(folder.path());
    std::filesystem::create_directories(folder.path() / "Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               folder.path() / "Fonts/DejaVuSans.ttf");
  }
  // The root is set through a static call, so it must not keep pointing at the folder that goes
  // away with this fixture.
  ~UiTemplates() override { Resources::SetRoot({}); }

  // Gives the message of the resource error, or an empty string when the template loads; a search
  // in the empty string then fails the test. Other exceptions pass through.
  std::string InstantiateError(const std::string& path) {
    try {
      Resources::Instantiate(path);
    } catch (const Platform::ResourceError& e) {
      return e.what();
    }
    return {};
  }

  // Declared before the application and so destroyed after it, which keeps the files in place
  // while the scene shuts down.
  PlatformTest::TempFolder folder;
  Platform::Application app;
};

TEST_F(UiTemplates, AuthoredInterfaceFieldsReachTheComponents) {
  // The template mixes several value forms: enums as numbers, a colour as a hex string, the font
  // as a path without extension, the scroll content as an object path starting at the root's name,
  // and the audio output as mixer and group.
  folder.Write("templates/Chat.json", R"({
    "name": "Chat", "components": [ { "type": "Canvas", "sortingOrder": 5, "renderMode": 1 } ],
    "children": [
      { "name": "View", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -40] },
          { "type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": false },
          { "type": "ScrollRect", "content": "Chat/View/Content" } ],
        "children": [
          { "name": "Content", "components": [
              { "type": "RectTransform", "pivot": [0.5, 1], "anchoredPosition": [0, -10], "localScale": [2, 2, 1] },
              { "type": "Text", "text": "Hi <color=red>there</color>", "font": "Fonts/DejaVuSans", "fontSize": 18,
                "alignment": 4, "color": "#102030", "resizeTextForBestFit": true } ] } ] },
      { "name": "Music", "components": [ { "type": "AudioSource", "loop": true, "volume": 0.25, "output": "Default/Music" } ] }
    ]
  })");
  GameObject& chat = Resources::Instantiate("Chat");
  const auto* canvas = chat.GetComponent<Platform::Canvas>();
  EXPECT_EQ(canvas->sortingOrder, 5);
  EXPECT_EQ(canvas->renderMode, Platform::RenderMode::ScreenSpaceCamera);
  GameObject* view = chat.FindChild("View");
  EXPECT_EQ(view->GetComponent<Platform::RectTransform>()->sizeDelta(), (Platform::Vector2{-20, -40}));
  EXPECT_FALSE(view->GetComponent<Platform::CanvasGroup>()->blocksRaycasts);
  GameObject* content = chat.FindChild("View/Content");
  // The view refers to its own child, so the reference can only be resolved once that child
  // exists.
  EXPECT_EQ(view->GetComponent<Platform::ScrollRect>()->content.Get(),
            content->GetComponent<Platform::RectTransform>());
  const auto* text = content->GetComponent<Platform::Text>();
  EXPECT_EQ(text->text(), "Hi <color=red>there</color>");
  ASSERT_NE(text->font, nullptr);
  EXPECT_EQ(text->font->file.filename(), "DejaVuSans.ttf");
  EXPECT_EQ(text->alignment, Platform::TextAnchor::MiddleCenter);
  // The second pair of hex digits is green: 0x20 is 32, and 32 / 255 is about 0.125.
  EXPECT_NEAR(text->color.g, 0x20 / 255.0f, 1e-6);
  EXPECT_GT(text->preferredWidth(), 0);
  const auto* music = chat.FindChild("Music")->GetComponent<Platform::AudioSource>();
  EXPECT_TRUE(music->loop);
  EXPECT_EQ(music->outputAudioMixerGroup, Platform::AudioMixer::Default().FindGroup("Music"));
}

TEST_F(UiTemplates, BadValuesNameTheFileObjectAndField) {
  struct Case {
    const char* component;
    const char* field;
  };
  // Each fragment has one faulty field: too few numbers, a short colour, a font or mixer group
  // that does not exist, a curve with a single number, or a pool entry without a template.
  const Case cases[] = {
      {R"({ "type": "RectTransform", "pivot": [1] })", "pivot"},
      {R"({ "type": "Image", "color": "#12" })", "color"},
      {R"({ "type": "Text", "font": "Fonts/Missing" })", "font"},
      {R"({ "type": "AudioSource", "output": "Default/Nowhere" })", "output"},
      {R"({ "type": "CanvasFade", "curve": { "linear": [0] } })", "curve"},
      {R"({ "type": "ObjectPool", "templates": [ { "name": "Message" } ] })", "templates"},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Every case gets its own file, so the file name in the error must be that of the template
    // just loaded.
    const std::string name = "Bad" + std::to_string(i++);
    folder.Write("templates/" + name + ".json",
                 std::string(R"({ "name": "Broken", "components": [ )") + c.component + " ] }");
    const std::string error = InstantiateError(name);
    EXPECT_NE(error.find(name + ".json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

TEST_F(UiTemplates, PoolHandsOutTemplateInstancesAndMakesMoreOnDemand) {
  folder.Write("templates/Prefabs/Message.json",
               R"({ "name": "Message", "components": [ { "type": "RectTransform" } ] })");
  folder.Write("templates/Pool.json", R"({ "name": "Pool", "components": [
    { "type": "ObjectPool", "templates": [ { "name": "Message", "template": "Prefabs/Message", "count": 2 } ] } ] })");
  auto& pool = *Resources::Instantiate("Pool").GetComponent<Platform::ObjectPool>();
  // Both instances are made up front; the third request below finds none free and creates another.
  EXPECT_EQ(pool.FreeCount("Message"), 2u);
  GameObject* a = pool.Instantiate("Message");
  GameObject* b = pool.Instantiate("Message");
  GameObject* c = pool.Instantiate("Message");
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, c);
  EXPECT_TRUE(c->activeInHierarchy());
  EXPECT_EQ(c->parent(), nullptr);
  // A returned object is switched off and kept under the pool. It is then the only free one, so
  // the next request must give it back.
  pool.Destroy(b);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(b->parent(), &pool.gameObject());
  EXPECT_EQ(pool.Instantiate("Message"), b);
  Platform::LogCapture log;
  // An unknown name yields null and a warning, not an exception.
  EXPECT_EQ(pool.Instantiate("Chunk"), nullptr);
  EXPECT_TRUE(log.Contains("no template named \"Chunk\"", Platform::LogLevel::Warning));
  GameObject& stranger = GameObject::Create("Stranger");
  // An object that the pool did not hand out is destroyed instead of being kept, with a warning.
  pool.Destroy(&stranger);
  EXPECT_TRUE(stranger.IsDestroying());
  EXPECT_TRUE(log.Contains("did not come from the pool", Platform::LogLevel::Warning));
}

// A menu action that counts its runs.
class CountingAction : public Platform::MenuAction {
 public:
  int runs = 0;
  void Execute() override { ++runs; }
};

TEST_F(UiTemplates, MenuActionRunsOnItsButtonAndSwitchRaisesInOrder) {
  GameObject& object = GameObject::Create("Quit");
  auto& button = object.AddComponent<Platform::Button>();
  auto& action = object.AddComponent<CountingAction>();
  // Raised directly, so no canvas or input is needed. The action runs for the button on its own
  // object, but not while it is disabled.
  button.onClick.Invoke();
  EXPECT_EQ(action.runs, 1);
  action.SetEnabled(false);
  button.onClick.Invoke();
  EXPECT_EQ(action.runs, 1);

  auto& toggle = object.AddComponent<Platform::OnOffEvent>();
  std::vector<std::string> raised;
  toggle.onExecute.Add([&](bool on) { raised.push_back(on ? "execute(on)" : "execute(off)"); });
  toggle.onOn.Add([&] { raised.push_back("on"); });
  toggle.onOff.Add([&] { raised.push_back("off"); });
  // Without an argument the first call reports off; with true the second reports on and leaves the
  // state on. Each time the listener that gets the value runs before the one for the single state.
  toggle.Execute();
  toggle.Execute(true);
  EXPECT_EQ(raised, (std::vector<std::string>{"execute(off)", "off", "execute(on)", "on"}));
  EXPECT_TRUE(toggle.on);
}

}  // namespace
