#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings/AdjustableObjectData.h"
#include "platform/animation/AnimationCurve.h"

namespace Quillmark {

// The settings records of the conversation display, read from class records of the engine
// settings by member name; a member a record lacks keeps its default here, a member of another
// type is an error naming the class and the member. `serializableCurve` is stored as the text of
// the curve's JSON form ({"keys": [...]} or {"linear": [t0, v0, t1, v1]}); absent, it is linear.

class AnimationData : public AdjustableObjectData {
 public:
  std::string animation;  // the animation kind to attach ("Slide", "SlideUp")
  float duration = 0;
  Platform::AnimationCurve serializableCurve = Platform::AnimationCurve::Linear(0, 0, 1, 1);

 protected:
  void ReadAnimation(const Nrbf::ClassObject& record);
};

class FlowData : public AnimationData {
 public:
  static std::shared_ptr<FlowData> FromRecord(const Nrbf::ClassObject& record);
};

class MobileFlowData : public FlowData {
 public:
  static std::shared_ptr<MobileFlowData> FromRecord(const Nrbf::ClassObject& record);

  std::string style;  // "BottomToTop", "TopToBottom", or anything else for no change
  bool displayOnlyLast = false;
};

class UIManagerData : public AdjustableObjectData {
 public:
  static std::shared_ptr<UIManagerData> FromRecord(const Nrbf::ClassObject& record);

  int32_t margin = 0;
  bool tapToHide = false;
  std::string inputRequiredFeedback;
  std::vector<std::string> feedbacks;

 protected:
  void ReadManager(const Nrbf::ClassObject& record);
};

class MobileUIManagerData : public UIManagerData {
 public:
  static std::shared_ptr<MobileUIManagerData> FromRecord(const Nrbf::ClassObject& record);
};

class ButtonsData : public AnimationData {
 public:
  static std::shared_ptr<ButtonsData> FromRecord(const Nrbf::ClassObject& record);

  std::string templatePath;
  int32_t buttonsNumber = 0;
  int32_t topPadding = 0;
  int32_t bottomPadding = 0;

 protected:
  void ReadButtons(const Nrbf::ClassObject& record);
};

class MobileButtonsData : public ButtonsData {
 public:
  static std::shared_ptr<MobileButtonsData> FromRecord(const Nrbf::ClassObject& record);

  int32_t betweenButtons = 0;
};

// Registers the record classes under "Quillmark.<Class>" so the engine settings can decode them.
void RegisterDisplaySettings();

}  // namespace Quillmark
