#pragma once

#include "platform/core/Component.h"

namespace Platform {
template <class T>
class FieldList;
}  // namespace Platform

namespace Quillmark {

// The words beside the continue mark ("Tap to continue") on the first screens of a new game, so
// that a new player knows what the mark asks for: shown with the mark until the game has taken
// `taps` taps, never in a game continued from a save of some length.
class ContinueHint final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<ContinueHint>& fields);  // authored fields of templates

  int taps = 3;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  bool StillNew() const;
};

}  // namespace Quillmark
