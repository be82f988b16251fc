#pragma once

#include <string>
#include <vector>

#include "display/Skins.h"
#include "engine/settings/IAdjustableObject.h"
#include "platform/core/Component.h"
#include "platform/layout/Geometry.h"

namespace Platform {
class RectTransform;
}

namespace Quillmark {

class AnimationBase;
class FlowData;

// The column of messages: stacks views (live ones, or measured entries without a view) and moves.
// `infos` describes an entry for its chunk file: {"Message", skin} for a live text view,
// {"Message", skin, text} when only measured, {"Picture", skin, picture path} for pictures.
class IFlow {
 public:
  using Infos = std::vector<std::string>;

  virtual ~IFlow() = default;

  virtual Platform::RectTransform& rectTransform() const = 0;
  void AddObject(Platform::RectTransform& obj) { AddObject(obj, Margin{}, Infos{}); }
  void AddObject(Platform::RectTransform& obj, const Margin& margin) { AddObject(obj, margin, Infos{}); }
  void AddObject(Platform::RectTransform& obj, const Infos& infos) { AddObject(obj, Margin{}, infos); }
  virtual void AddObject(Platform::RectTransform& obj, const Margin& margin, const Infos& infos) = 0;
  virtual void SimulateAddObject(float height, const Margin& margin, const Infos& infos) = 0;
  // An entry of a restored conversation, measured without a view: `height` is exact, or when
  // `estimated` a lower bound that the flow measures again before the entry comes on screen.
  virtual void RestoreObject(float height, const Margin& margin, const Infos& infos, bool estimated) = 0;
  virtual void MoveTo(Platform::Vector2 position) = 0;
  virtual void SmoothMoveTo(Platform::Vector2 position) = 0;
  virtual float GetHeight() const = 0;

 protected:
  IFlow() = default;
};

// Base of the flows: its box and the animation that moves it, attached by Initialize.
class Flow : public Platform::Component, public IFlow, public IAdjustableObject {
 public:
  // Takes a FlowData; another record is an error (std::invalid_argument).
  void Initialize(const AdjustableObjectData& data) override;
  virtual void Initialize(const FlowData& data);

  Platform::RectTransform& rectTransform() const override { return *m_rectTransform; }
  void MoveTo(Platform::Vector2 position) override;
  void SmoothMoveTo(Platform::Vector2 position) override { MoveTo(position); }
  float GetHeight() const override;

  // Owned by the flow's object; null until Initialize attached one (or when its kind is unknown).
  AnimationBase* animation = nullptr;

 protected:
  void Awake() override;

  Platform::RectTransform* m_rectTransform = nullptr;
};

}  // namespace Quillmark
