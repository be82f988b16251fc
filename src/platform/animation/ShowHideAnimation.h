#pragma once

#include <functional>

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/AnimationSettings.h"
#include "platform/core/Component.h"

namespace Platform {

// Base of the toolkit's show/hide animations: a progress between 0 (hidden) and 1 (shown) that Play
// moves toward 1 and Rewind toward 0, at 1 / duration per second after waiting `delay`, eased by
// `curve`. Each kind applies the eased progress to something of its object. The origin of a kind is
// read from the object when the animation first runs (its Start, or the first Play or Rewind).
//
// Each Play or Rewind takes one completion callback, called once when that run arrives; a new Play
// or Rewind before then replaces it (the earlier one is never called). A zero duration arrives in
// the next frame. Runs advance only while the object is active.
class ShowHideAnimation : public Component {
 public:
  float duration = 0.5f;
  float delay = 0;
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);

  // Reads "Duration", "Delay" and "Curve", then the kind's own keys (ReadSettings).
  void Initialize(const AnimationSettings& settings);

  void Play(std::function<void()> onComplete = {});
  void Rewind(std::function<void()> onComplete = {});

  // Raw progress in [0, 1]; its target; whether a run is under way.
  float progress() const { return m_progress; }
  float targetProgress() const { return m_target; }
  float easedProgress() const { return curve.Evaluate(m_progress); }
  bool isRunning() const { return m_running; }

  // Jumps to a progress and shows it.
  void SetProgress(float value);
  // Jumps to a progress without touching the object (it is shown at the next frame of a run).
  void ResetProgress(float value);

 protected:
  void Start() override;
  void Update() override;

  // Reads the kind's origin from its object; called once, before anything is applied.
  virtual void Begin() {}
  // Shows the eased progress.
  virtual void Apply(float eased) = 0;
  virtual void ReadSettings(const AnimationSettings&) {}

 private:
  void Run(float target, std::function<void()> onComplete);
  void EnsureBegun();

  float m_progress = 0;
  float m_target = 0;
  float m_waited = 0;
  bool m_running = false;
  bool m_begun = false;
  std::function<void()> m_onComplete;
};

}  // namespace Platform
