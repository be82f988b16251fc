/*
 * Builds the scene's interface template and then configures the scene from the engine settings.
 * The template arrives by one of two paths: Compose adds it while a scene file loads and Awake
 * only wakes it, or Awake instantiates it itself. Either way m_instantiated records success, and
 * Start does nothing without it. Start runs the margin step, then hands out records through the
 * finder table that RegisterTarget fills, so finders must be registered before then.
 */
#include "engine/settings/ConfigurationFactory.h"

#include <exception>
#include <map>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/IAdjustableObject.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

namespace Quillmark {

namespace {

// A function-local static is built on the first call, so RegisterTarget works even when called
// from another file's static initialisation.
std::map<std::string, ConfigurationFactory::Finder, std::less<>>& Targets() {
  static std::map<std::string, ConfigurationFactory::Finder, std::less<>> s_targets = {
      {"Background Data", [] { return ConfigurationFactory::FindOnObject("Background"); }},
      {"Character Data", [] { return ConfigurationFactory::FindOnObject("Character"); }},
  };
  return s_targets;
}

}  // namespace

void ConfigurationFactory::RegisterTarget(std::string_view key, Finder finder) {
  if (finder)
    Targets()[std::string(key)] = std::move(finder);
  else if (const auto found = Targets().find(key); found != Targets().end())
    Targets().erase(found);
}

IAdjustableObject* ConfigurationFactory::FindOnObject(std::string_view objectName) {
  Platform::GameObject* object = Platform::GameObject::Find(objectName);
  return object ? object->GetComponent<IAdjustableObject>() : nullptr;
}

std::shared_ptr<const Platform::Template> ConfigurationFactory::FindTemplate() const {
  std::string folder;
  std::string name;
  // GetString throws for a missing key or a value of another type; both become a logged null here.
  // Exceptions from loading the template are outside this block and reach the caller.
  try {
    EngineSettings& settings = EngineSettings::instance();
    folder = settings.GetString("Templates Folder");
    name = settings.GetString("Template");
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The scene is not configured: ") + e.what(), gameObject().name);
    return nullptr;
  }
  // The two settings are joined without a separator, so the folder must end with its own slash:
  // "UI/" and "Main" give "UI/Main".
  auto found = Platform::Resources::Load<Platform::Template>(folder + name);
  if (!found)
    Platform::Log::Error("There is no template " + name + " in the folder Resources/" + folder, gameObject().name);
  return found;
}

void ConfigurationFactory::Compose(Platform::SceneComposer& composer) {
  // Set before the lookup, so when no template is found Awake does not search again and log the
  // same error twice.
  m_composed = true;
  if (const auto display = FindTemplate()) {
    const Platform::SceneComposer::Part part = composer.Add(*display);
    m_display = part.root;
    m_displayActive = part.active;
  }
}

void ConfigurationFactory::Awake() {
  if (m_composed) {
    // The reference is null when Compose found no template or the object is gone; m_instantiated
    // then stays false and Start leaves the scene as it is.
    if (Platform::GameObject* display = m_display.Get()) {
      display->SetActive(m_displayActive);
      m_instantiated = true;
    }
    return;
  }
  // Added outside a scene file: built and checked now, and a failure can only be logged.
  try {
    if (const auto display = FindTemplate()) {
      display->Instantiate();
      m_instantiated = true;
    }
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The scene is not configured: ") + e.what(), gameObject().name);
  }
}

void ConfigurationFactory::Start() {
  if (!m_instantiated) return;
  ApplyMargins();
  ApplyRecords();
  Object::Destroy(this);
}

void ConfigurationFactory::ApplyMargins() const {
  try {
    EngineSettings& settings = EngineSettings::instance();
    const auto right = settings.FindInt("Right Margin");
    // "Right Margin" switches this step on; a left margin alone changes nothing, while a missing
    // left margin counts as 0.
    if (!right) return;
    const int32_t left = settings.FindInt("Left Margin").value_or(0);
    Platform::GameObject* content = Platform::GameObject::Find("Content");
    auto* box = content ? content->GetComponent<Platform::RectTransform>() : nullptr;
    if (!box) {
      Platform::Log::Warning("The margins are not applied: the scene has no object \"Content\" with a layout box",
                             gameObject().name);
      return;
    }
    const Platform::Vector2 size = box->sizeDelta();
    const Platform::Vector2 position = box->anchoredPosition();
    // With left 100 and right 300 the width shrinks by 400 and x moves by (100 - 300) / 2 = -100.
    // With a centred pivot the left edge thus moves in by 100 and the right by 300. The halving is
    // done on integers, so an odd difference loses its half unit.
    box->SetSizeDelta({size.x - static_cast<float>(*right + left), size.y});
    box->SetAnchoredPosition({position.x + static_cast<float>((left - *right) / 2), position.y});
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The margins are not applied: ") + e.what(), gameObject().name);
  }
}

void ConfigurationFactory::ApplyRecords() const {
  EngineSettings& settings = EngineSettings::instance();
  for (std::string_view key : s_recordKeys) {
    try {
      const auto record = settings.FindRecord(key);
      if (!record) continue;
      const auto finder = Targets().find(key);
      // A key without a finder and a finder that returns null end alike: a warning, and the next
      // key is tried.
      IAdjustableObject* target = finder != Targets().end() ? finder->second() : nullptr;
      if (!target) {
        Platform::Log::Warning("No component of the scene takes the setting \"" + std::string(key) + "\"",
                               gameObject().name);
        continue;
      }
      target->Initialize(*record);
    } catch (const std::exception& e) {
      // One bad record leaves the others to be handed out.
      Platform::Log::Error("The setting \"" + std::string(key) + "\" is not applied: " + e.what(), gameObject().name);
    }
  }
}

}  // namespace Quillmark
