#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Quillmark {

// The application's one popup: a message box with OK, or a validation box with confirm and cancel,
// whose answer goes to a callback. There is no queue: an activation while shown replaces the message
// and the callback (the earlier one is never called). The back/escape key answers it: cancel for a
// validation box, OK for a message box. Made from the template "Assets/Prefabs/Popup" on first use
// and kept across scene loads.
class Popup : public Platform::Component {
 public:
  enum class Type : int32_t { MessageBox = 0, ValidationBox = 1 };
  using Callback = std::function<void(bool)>;

  static constexpr std::string_view s_templatePath = "Assets/Prefabs/Popup";

  // The popup, instantiated from its template when none exists. Throws the resource error when the
  // template is missing.
  static Popup& instance();
  static Popup* TryInstance() { return s_instance; }

  void Activate(const std::string& message) { Activate(message, Type::MessageBox); }
  void Activate(const std::string& message, Type type, Callback callback = {});
  void Validate();
  void Cancel();
  // Rewinds the animations, then deactivates.
  void Hide();
  // Hides the buttons and the popup at once.
  void Deactivate();

  // What a frontend shows of it.
  bool isShown() const;
  Type type() const { return m_type; }
  const std::string& message() const { return m_message; }

  // Authored in the template.
  bool m_escapeHide = true;
  Platform::Ref<Platform::Button> m_ok, m_confirm, m_cancel, m_background;
  Platform::Ref<Platform::Text> m_text;
  Platform::Ref<Platform::RectTransform> m_popupRectTransform;
  std::vector<Platform::Ref<Platform::ShowHideAnimation>> m_animations;

  static void Fields(Platform::FieldList<Popup>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Platform::Task PlayAnimationsNextFrame();
  void Answer(bool value);
  void Resize();

  static inline Popup* s_instance = nullptr;

  Type m_type = Type::MessageBox;
  std::string m_message;
  Callback m_callback;
  float m_buttonHeight = 0;
  bool m_isDuplicate = false;
};

}  // namespace Quillmark
