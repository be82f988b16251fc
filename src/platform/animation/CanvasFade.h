#pragma once

#include "platform/animation/ValueFade.h"

namespace Platform {

template <class T>
class FieldList;

class CanvasGroup;

// Fades the alpha of the canvas group on its object (made when missing). Fades in by default.
class CanvasFade final : public ValueFade {
 public:
  CanvasFade() : ValueFade(1, 0) {}

  static void Fields(FieldList<CanvasFade>& fields);  // authored fields of templates

 protected:
  std::optional<float> Current() override;
  void Show(float value) override;

 private:
  CanvasGroup& Group();

  CanvasGroup* m_group = nullptr;
};

}  // namespace Platform
