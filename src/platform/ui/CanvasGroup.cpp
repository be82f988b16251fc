/*
 * Works out the combined effect of the canvas groups on an object and its ancestors. The three
 * queries share ForEachGroup, which walks towards the root and hands enabled groups to a visitor;
 * the visitor returns false to end the walk early.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace Platform {

namespace {

template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (const CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
      // Skipped before ignoreParentGroups is read, so a disabled group does not cut off the groups
      // above it either.
      if (!group->enabled()) continue;
      if (!visit(*group)) return;
      // Only noted here, so that the other groups on the same object still count before the walk
      // ends.
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    // Clamped per group, before multiplying: alphas 2 and 0.5 give 0.5, not 1.
    alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
    return true;
  });
  return alpha;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
  bool blocks = true;
  // The assignment is also the visitor's result: the first false ends the walk and stays in
  // `blocks`.
  ForEachGroup(object, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
  return blocks;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  bool allows = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return allows = g.interactable; });
  return allows;
}

}  // namespace Platform
