/*
 * Builds the settings from a stored record; a missing or null crossFadeDuration keeps the default
 * of 5.
 */
#include "scenery/MusicManagerData.h"

#include "scenery/SceneryRecords.h"

namespace Quillmark {

std::shared_ptr<MusicManagerData> MusicManagerData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<MusicManagerData>();
  SceneryRecords::Read(record, "crossFadeDuration", data->crossFadeDuration);
  return data;
}

}  // namespace Quillmark
