/*
 * Fills the typed settings records of the background layers from NRBF class objects. Each
 * FromRecord creates a fresh object, whose member defaults stand for whatever the record lacks,
 * and lets the protected reader of its base class fill the inherited members before it reads its
 * own. RegisterBackgroundData ties the record type names to these classes, so that a nested record
 * can be decoded into its own class.
 */
#include "scenery/BackgroundData.h"

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Value.h"
#include "scenery/SceneryRecords.h"

namespace Quillmark {

// Shared by the plain and the slide record, so both read the timing members the same way.
void BackgroundAnimationData::ReadAnimation(const Nrbf::ClassObject& record) {
  SceneryRecords::Read(record, "duration", duration);
  SceneryRecords::Read(record, "curve", curve);
}

std::shared_ptr<BackgroundAnimationData> BackgroundAnimationData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<BackgroundAnimationData>();
  data->ReadAnimation(record);
  return data;
}

std::shared_ptr<BackgroundSlideData> BackgroundSlideData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<BackgroundSlideData>();
  data->ReadAnimation(record);
  SceneryRecords::Read(record, "startOutsideScreen", data->startOutsideScreen);
  return data;
}

void BackgroundItemData::ReadItem(const Nrbf::ClassObject& record) {
  SceneryRecords::Read(record, "start", start);
  SceneryRecords::Read(record, "disableAnimation", disableAnimation);
  SceneryRecords::Read(record, "animation", animation);
  if (const Nrbf::ClassObject* nested = SceneryRecords::ReadRecord(record, "data")) {
    // Decode yields whichever class the nested record names, and the cast keeps it only if it is
    // an animation record. A BackgroundSlideData passes and keeps its startOutsideScreen; a
    // BackgroundItemData gives null and throws.
    data = std::dynamic_pointer_cast<BackgroundAnimationData>(AdjustableObjectData::Decode(*nested));
    if (!data)
      throw SettingsError(record.typeName() + ".data holds a " + nested->typeName() +
                          ", which is no background animation record");
  }
}

std::shared_ptr<BackgroundItemData> BackgroundItemData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<BackgroundItemData>();
  data->ReadItem(record);
  return data;
}

std::shared_ptr<BackgroundData> BackgroundData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<BackgroundData>();
  data->ReadItem(record);
  SceneryRecords::Read(record, "nameObj", data->nameObj);
  SceneryRecords::Read(record, "fadeDuration", data->fadeDuration);
  SceneryRecords::Read(record, "fadeCurve", data->fadeCurve);
  return data;
}

void RegisterBackgroundData() {
  AdjustableObjectData::RegisterType<BackgroundAnimationData>("Quillmark.BackgroundAnimationData");
  AdjustableObjectData::RegisterType<BackgroundSlideData>("Quillmark.BackgroundSlideData");
  AdjustableObjectData::RegisterType<BackgroundItemData>("Quillmark.BackgroundItemData");
  AdjustableObjectData::RegisterType<BackgroundData>("Quillmark.BackgroundData");
}

}  // namespace Quillmark
