/*
 * Builds the cutscene loader's settings by reading padding, prefab and fadeDuration from a
 * deserialized record into a new object that starts with zero and empty defaults.
 */
#include "scenery/cutscene/KinematicsLoaderData.h"

#include "scenery/SceneryRecords.h"

namespace Quillmark {

std::shared_ptr<KinematicsLoaderData> KinematicsLoaderData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<KinematicsLoaderData>();
  SceneryRecords::Read(record, "padding", data->padding);
  SceneryRecords::Read(record, "prefab", data->prefab);
  SceneryRecords::Read(record, "fadeDuration", data->fadeDuration);
  return data;
}

}  // namespace Quillmark
