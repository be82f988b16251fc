#pragma once

#include <memory>
#include <string_view>

#include "engine/settings/AdjustableObjectData.h"

namespace Quillmark {

// The music manager's settings record, "Music Manager Data".
class MusicManagerData : public AdjustableObjectData {
 public:
  static constexpr std::string_view s_className = "Quillmark.MusicManagerData";

  // Throws SettingsError naming the member when one holds another type.
  static std::shared_ptr<MusicManagerData> FromRecord(const Nrbf::ClassObject& record);

  float crossFadeDuration = 5;
};

}  // namespace Quillmark
