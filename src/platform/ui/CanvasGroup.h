#pragma once

#include "platform/core/Component.h"

namespace Platform {

template <class T>
class FieldList;

class GameObject;

// Opacity and tap handling for a whole subtree. Groups multiply down the tree until one that ignores
// its parent groups; a group that is disabled, or on an inactive object, has no effect.
class CanvasGroup final : public Component {
 public:
  CanvasGroup() { SkipFrameHooks(); }
  static void Fields(FieldList<CanvasGroup>& fields);  // authored fields of templates

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Product of the alphas of the groups over `object` (itself included), clamped to [0, 1].
  static float EffectiveAlpha(const GameObject& object);
  // False when a group over `object` does not block raycasts: taps go through its subtree.
  static bool BlocksRaycasts(const GameObject& object);
  // False when a group over `object` is not interactable.
  static bool AllowsInteraction(const GameObject& object);
};

}  // namespace Platform
