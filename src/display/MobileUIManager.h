#pragma once

#include <cstdint>

#include "display/UIManager.h"

namespace Quillmark {

class ScrollRectUtilities;

// The display manager of the game scene: keeps the column's height in step with what it holds
// (buttons, margin, flow and feedback marks) and moves the flow so its top stays at the column's
// top. The height never shrinks. The marks stand right under the flow's last entry in every frame,
// also while the flow slides to its new place, so no mark is ever drawn over a line.
class MobileUIManager : public UIManager {
 public:
  // Buttons (0 while hidden), the margin while the buttons show, the flow and the marks.
  float GetHeight() const;
  // Grows the display manager's box to GetHeight() when that exceeds the visible area.
  void Resize();
  float lastHeight() const { return m_lastHeight; }

 protected:
  void Restore(const Nrbf::Hashtable& data, const IStory* story) override;
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void InternalAddMessage(const std::string& text, const std::string& skin, bool thisPlayer) override;

 private:
  Platform::RectTransform* m_parent = nullptr;
  Platform::Ref<ScrollRectUtilities> m_utilities;
  float m_lastHeight = 0;
  uint8_t m_wait = 2;
};

}  // namespace Quillmark
