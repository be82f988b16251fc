#pragma once

#include "platform/core/Component.h"

namespace Platform {
template <class T>
class FieldList;
class RectTransform;
}  // namespace Platform

namespace Quillmark {

// The words beside the continue mark ("Tap to continue") on the first screens of a new game, so
// that a new player knows what the mark asks for: shown with the mark until the game has taken
// `taps` taps, never in a game continued from a save of some length. While it shows, the mark's
// box grows to hold it, so the conversation makes room for it as for the mark.
class ContinueHint final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<ContinueHint>& fields);  // authored fields of templates

  int taps = 3;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool StillNew() const;
  void Hold(bool shown);

  Platform::RectTransform* m_mark = nullptr;
  float m_markHeight = 0;
};

}  // namespace Quillmark
