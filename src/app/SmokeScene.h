#pragma once

#include <ostream>

#include "platform/core/Component.h"

namespace Quillmark::App {

// Stands in for the game until its scenes exist: counts a few frames, prints a line, quits.
class FrameCounter : public Platform::Component {
 public:
  FrameCounter(std::ostream& out, int frames) : m_out(out), m_frames(frames) {}

 protected:
  void Update() override;

 private:
  std::ostream& m_out;
  int m_frames;
  int m_counted = 0;
};

// Registers the scene "Smoke": one object with a FrameCounter writing to `out`.
void RegisterSmokeScene(std::ostream& out, int frames = 3);

}  // namespace Quillmark::App
