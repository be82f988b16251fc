#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/ui/Color.h"

namespace Platform {

class RectTransform;

// Base of the drawn interface elements: a tint, an optional material, and whether a tap on it is
// caught (raycast target). Its object gets a layout box when it has none.
class Graphic : public Component {
 public:
  Color color = Color::White();
  std::shared_ptr<Material> material;
  bool raycastTarget = true;

  RectTransform& rectTransform();
  const RectTransform& rectTransform() const;

 protected:
  void Awake() override;

 private:
  RectTransform* m_rect = nullptr;
};

}  // namespace Platform
