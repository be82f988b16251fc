#pragma once

#include "platform/animation/ShowHideAnimation.h"

namespace Platform {

template <class T>
class FieldList;

class CanvasGroup;

// Fades the canvas group on its object (made when missing): alpha = origin + (target − origin) ×
// eased progress, the origin being the group's alpha when the fade first runs. Settings: "Target".
class CanvasFade final : public ShowHideAnimation {
 public:
  static void Fields(FieldList<CanvasFade>& fields);  // authored fields of templates

  float target = 1;

  float origin() const { return m_origin; }

 protected:
  void Begin() override;
  void Apply(float eased) override;
  void ReadSettings(const AnimationSettings& settings) override;

 private:
  CanvasGroup& Group();

  CanvasGroup* m_group = nullptr;
  float m_origin = 0;
};

}  // namespace Platform
