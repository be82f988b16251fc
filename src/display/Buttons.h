#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/settings/IAdjustableObject.h"
#include "flow/queue/PresentationTargets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/layout/Geometry.h"

namespace Platform {
class RectTransform;
}

namespace Quillmark {

class AnimationBase;
class ButtonsData;
class FictionButton;
class IFictionObject;

// The column of choice buttons under the conversation.
class IButtons {
 public:
  virtual ~IButtons() = default;
  virtual Platform::RectTransform& rectTransform() const = 0;
  virtual bool visible() const = 0;
  // The objects stay valid until the story's next selection.
  virtual void SetButtons(const std::vector<IFictionObject*>& objs) = 0;
  virtual void Show(bool value) = 0;
  virtual void MoveTo(Platform::Vector2 position) = 0;
  virtual float GetHeight() const = 0;

 protected:
  IButtons() = default;
};

// The buttons, made once from the template of the settings and shown or hidden by an animation.
// Lines are put on them at once, or when a running animation completes.
class Buttons : public Platform::Component, public IButtons, public IChoiceButtons, public IAdjustableObject {
 public:
  // Takes a ButtonsData; another record is an error (std::invalid_argument).
  void Initialize(const AdjustableObjectData& data) override;
  // Throws std::runtime_error ("File is missing : <path>") when the button template is missing.
  virtual void Initialize(const ButtonsData& data);

  Platform::RectTransform& rectTransform() const override { return *m_rectTransform; }
  bool visible() const override { return m_visible; }
  void SetButtons(const std::vector<IFictionObject*>& objs) override;
  void Show(bool value) override;
  void MoveTo(Platform::Vector2 position) override;
  float GetHeight() const override;
  bool Tap(const IFictionObject& obj) override;
  std::vector<ShownLine> ShownLines() const override;

  void SetButtonsActive(bool value);
  // A tap on any button hides the column first.
  void OnClick() { Show(false); }
  // Clicks on the buttons are taken: the column has been shown for s_clickGuard seconds, so a
  // click meant for the continue control under it, landing as the buttons appear, is not a choice.
  bool TakesClicks() const;
  static constexpr double s_clickGuard = 0.3;

  // The buttons, owned by their objects under the column.
  std::vector<FictionButton*> buttons() const;
  // Owned by the column's object; null before Initialize or for an unknown kind.
  AnimationBase* animation = nullptr;

 protected:
  void Awake() override;
  // The keyboard while lines are offered: 1 to 9 say the line of that number; Up and Down
  // highlight one, Enter says it.
  void Update() override;
  virtual void InternalSetButtons();

  Platform::RectTransform* m_rectTransform = nullptr;
  std::vector<Platform::Ref<FictionButton>> m_buttons;
  bool m_visible = false;
  std::optional<std::vector<IFictionObject*>> m_waiting;
  double m_shownAt = 0;
  // The line the arrow keys highlight, by its place in the offer; none until an arrow is pressed.
  std::optional<size_t> m_focus;

 private:
  void Focus(std::optional<size_t> index);
};

// The buttons of the game scene: stacked top to bottom with a gap, re-stacked every frame while
// shown so that a button that changes height pushes the others.
class MobileButtons : public Buttons {
 public:
  using Buttons::Initialize;
  void Initialize(const ButtonsData& data) override;

  // Each active button under the one before it, the gap after each; the column fits them.
  void ReplaceButtons();
  int32_t between() const { return m_between; }

 protected:
  void InternalSetButtons() override;
  void LateUpdate() override;

 private:
  int32_t m_between = 0;
};

}  // namespace Quillmark
