#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/settings/AdjustableObjectData.h"
#include "platform/animation/AnimationCurve.h"

namespace Quillmark {

// The settings records of the background layers: "Background Data" (a BackgroundData) configures
// the object "Background", "Character Data" (a BackgroundItemData) the object "Character". Members
// a record lacks keep the defaults here; a member of another type throws SettingsError naming it.

// How long a transition's two runs last and how they ease.
class BackgroundAnimationData : public AdjustableObjectData {
 public:
  static std::shared_ptr<BackgroundAnimationData> FromRecord(const Nrbf::ClassObject& record);

  float duration = 0;
  Platform::AnimationCurve curve = Platform::AnimationCurve::Linear(0, 0, 1, 1);

 protected:
  void ReadAnimation(const Nrbf::ClassObject& record);
};

class BackgroundSlideData : public BackgroundAnimationData {
 public:
  static std::shared_ptr<BackgroundSlideData> FromRecord(const Nrbf::ClassObject& record);

  // The resource leaves the visible width entirely instead of by the layer's overhang.
  bool startOutsideScreen = false;
};

class BackgroundItemData : public AdjustableObjectData {
 public:
  static std::shared_ptr<BackgroundItemData> FromRecord(const Nrbf::ClassObject& record);

  std::string start;  // resource path shown first
  bool disableAnimation = false;
  std::string animation;  // transition kind: "BrutalSwitch", "CrossFade", "SlideRightRight", "SlideRightLeft"
  // The nested record, decoded by its own class; null when the record has none.
  std::shared_ptr<BackgroundAnimationData> data;

 protected:
  void ReadItem(const Nrbf::ClassObject& record);
};

class BackgroundData : public BackgroundItemData {
 public:
  static std::shared_ptr<BackgroundData> FromRecord(const Nrbf::ClassObject& record);

  std::string nameObj;     // template of the place-name label; empty: no label
  float fadeDuration = 0;  // 0: no dark fade
  Platform::AnimationCurve fadeCurve = Platform::AnimationCurve::Linear(0, 0, 1, 1);
};

// Registers the four record classes under "Quillmark.<Class>".
void RegisterBackgroundData();

}  // namespace Quillmark
