#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Text.h"

namespace Quillmark {

// The line under the game's top bar that says what an online game waits on, in the interface
// texts' words: "NAME is choosing…" while the partner's move is awaited, "Connection lost,
// retrying…" while asking for it fails, "Sending your move…" once a move has been on its way for a
// moment, "Your move is through." for a few seconds after it, and why a move was not taken until
// the next one goes. `line` (a child, shown and hidden; this component keeps running) holds `text`.
// Nothing is shown in an offline game.
class RoomStatusLine final : public Platform::Component {
 public:
  static constexpr double s_sendingShownAfter = 1.0;
  static constexpr double s_throughShownFor = 3.0;

  static void Fields(Platform::FieldList<RoomStatusLine>& fields);

  Platform::Ref<Platform::GameObject> line;
  Platform::Ref<Platform::Text> text;

 protected:
  void Start() override;
  void Update() override;

 private:
  std::string Words();

  bool m_sendingShown = false;
  double m_throughUntil = 0;
};

}  // namespace Quillmark
