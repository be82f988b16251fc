#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {

template <class T>
class FieldList;

class GameObject;

struct AnimatorStateInfo {
  std::string name;          // the clip's name; empty when nothing plays
  float normalizedTime = 0;  // time ÷ length: stops at 1 for a clip that does not loop
  float length = 0;
  bool loop = false;
};

// Plays a keyframe clip on its object: every frame while enabled the time advances by the frame
// time × speed, each track sets its property, and the events whose marks were passed call their
// component operations in order. Disabling the component pauses the animation, enabling resumes it;
// an event that disables it stops the time at its mark, so later marks wait for the resume.
class Animator final : public Component {
 public:
  static void Fields(FieldList<Animator>& fields);  // authored fields of templates

  std::shared_ptr<const AnimationClip> clip;  // the state it starts in
  float speed = 1;

  // Starts `state` at a normalised time (marks before it are not called).
  void Play(std::shared_ptr<const AnimationClip> state, float normalizedTime = 0);
  // The state of the only layer (layer 0).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  float time() const { return m_time; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void Advance(float seconds);
  // Calls the marks up to `until`; false when one of them paused the animation (time set to its mark).
  bool FireUntil(float until);
  void Sample();
  GameObject* Target(size_t track);

  std::shared_ptr<const AnimationClip> m_state;
  std::vector<Ref<GameObject>> m_targets;
  std::vector<bool> m_warned;
  float m_time = 0;
  size_t m_nextEvent = 0;
};

}  // namespace Platform
