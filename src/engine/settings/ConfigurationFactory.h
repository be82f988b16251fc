#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
class SceneComposer;
class Template;
}  // namespace Platform

namespace Quillmark {

class IAdjustableObject;

// The scene configuration of a game scene: when created, instantiates the interface template
// named by the settings "Templates Folder" + "Template"; in a scene file, that template is built
// while the file loads (Compose) so that its required collaborators, and those of the scene's
// components it satisfies, are checked with the file, and it wakes when this component is created.
// When the scene starts, fits the scene
// object "Content" between the settings "Left Margin" and "Right Margin", hands every settings
// record present to the component it configures, and removes itself.
//
// Who takes a record: "Background Data" and "Character Data" go to the configurable component on
// the scene objects "Background" and "Character"; the other keys go to the component that the
// owner of that component registers with RegisterTarget, together with its component types.
class ConfigurationFactory : public Platform::Component {
 public:
  using Finder = std::function<IAdjustableObject*()>;

  // The records handed out, in this order.
  static constexpr std::array<std::string_view, 8> s_recordKeys = {
      "UI Manager Data", "Flow Data",   "Buttons Data",           "Background Data",
      "Character Data",  "Loader Data", "Kinematics Loader Data", "Music Manager Data"};

  // finder returns the component of the scene that takes the record under key, null when the
  // scene has none. Replaces an earlier finder of that key; an empty finder removes it.
  static void RegisterTarget(std::string_view key, Finder finder);
  // The configurable component on the scene object of that name; null when there is none.
  static IAdjustableObject* FindOnObject(std::string_view objectName);

  // Builds the template into the scene file being loaded, inactive. A bad template fails the load;
  // missing template settings or a missing template are logged, as when created.
  void Compose(Platform::SceneComposer& composer);

 protected:
  void Awake() override;
  void Start() override;

 private:
  // The template the settings name; null, logged, when they name none or it does not exist.
  std::shared_ptr<const Platform::Template> FindTemplate() const;
  void ApplyMargins() const;
  void ApplyRecords() const;

  bool m_composed = false;
  Platform::Ref<Platform::GameObject> m_display;  // built by Compose, woken by Awake
  bool m_displayActive = true;
  bool m_instantiated = false;
};

}  // namespace Quillmark
