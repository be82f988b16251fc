#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/settings/AdjustableObjectData.h"

namespace Quillmark {

namespace Nrbf {
class ClassObject;
}

// The game loader's settings record, "Loader Data" in the engine settings: what a new game is
// started with. The menus change it before they open the game scene.
class GameLoaderData : public AdjustableObjectData {
 public:
  static constexpr std::string_view s_className = "Quillmark.GameLoaderData";

  // Members missing from the record keep their defaults. Throws SettingsError naming the member
  // when one holds another type.
  static std::shared_ptr<GameLoaderData> FromRecord(const Nrbf::ClassObject& record);

  std::string file;
  // -1: this device plays for every player.
  int32_t player = 0;
  // Carried for the menus; the loader does not read it.
  int32_t lang = 0;
  int32_t startMaxPunchlines = 4;
  bool removeSaveAtStart = false;
  // Carried for the menus; the loader does not read it.
  int32_t punchlinesBeforeRecovery = 0;
};

}  // namespace Quillmark
