#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/settings/AdjustableObjectData.h"

namespace Quillmark {

// The cutscene loader's settings record, "Kinematics Loader Data".
class KinematicsLoaderData : public AdjustableObjectData {
 public:
  static constexpr std::string_view s_className = "Quillmark.KinematicsLoaderData";

  // Throws SettingsError naming the member when one holds another type.
  static std::shared_ptr<KinematicsLoaderData> FromRecord(const Nrbf::ClassObject& record);

  int32_t padding = 0;  // vertical padding of the subtitle box, pixels
  std::string prefab;   // the subtitle template
  float fadeDuration = 0;
};

}  // namespace Quillmark
