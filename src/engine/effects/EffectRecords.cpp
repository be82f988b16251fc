#include "engine/effects/EffectRecords.h"

#include <string>
#include <vector>

#include "engine/effects/Catalogue.h"
#include "engine/files/NrbfStoryCodec.h"
#include "engine/files/RecordBuilder.h"

namespace Quillmark::Effects {

namespace {

using Nrbf::Value;

template <class E>
void Tagged(RecordBuilder& r, const E& e) {
  r.Ints("hashedTags", e.hashedTags).Mask("mask", e.mask);
}

// The fields of each class, as the story-file reader names them.
void Fields(RecordBuilder& r, const MapDisableItem& e) { r.String("id", e.id); }
void Fields(RecordBuilder& r, const MapDisableZoomedItem& e) { r.String("id", e.id); }
void Fields(RecordBuilder& r, const MapEnableItem& e) { r.String("id", e.id); }
void Fields(RecordBuilder& r, const MapEnableZoomedItem& e) { r.String("id", e.id); }
void Fields(RecordBuilder& r, const MapSetActive& e) { r.Bool("value", e.value); }
void Fields(RecordBuilder& r, const MapSetLayer& e) { r.Int("layer", e.layer); }
void Fields(RecordBuilder& r, const MapSetPlayerPos& e) { r.String("id", e.id); }
void Fields(RecordBuilder& r, const MapSetZoomActive& e) { r.String("id", e.id).Bool("value", e.value); }
void Fields(RecordBuilder& r, const ActivateCounter& e) {
  r.Int("hash", e.hash).Int("effectValue", e.effectValue).Bool("valueIsCounter", e.valueIsCounter);
  r.Char("behavior", e.behavior).Int("min", e.min).Int("max", e.max);
}
void Fields(RecordBuilder& r, const UpdateCounter& e) {
  r.Int("hash", e.hash).Int("effectValue", e.effectValue).Char("operatorToUse", e.operatorToUse);
  r.Bool("valueIsCounter", e.valueIsCounter);
}
void Fields(RecordBuilder& r, const DeactivateCounters& e) { r.Ints("hashedCounters", e.hashedCounters); }
void Fields(RecordBuilder& r, const ActivateTags& e) { Tagged(r, e); }
void Fields(RecordBuilder& r, const DeactivateTags& e) { Tagged(r, e); }
void Fields(RecordBuilder& r, const BanishTags& e) { Tagged(r, e); }
void Fields(RecordBuilder& r, const ActivateTagsAmongst& e) { Tagged(r, e), r.Int("number", e.number); }
void Fields(RecordBuilder& r, const DeactivateTagsAmongst& e) { Tagged(r, e), r.Int("number", e.number); }
void Fields(RecordBuilder& r, const ActivateTagsRandom& e) { Tagged(r, e), r.Float("percent", e.percent); }
void Fields(RecordBuilder& r, const DeactivateTagsRandom& e) { Tagged(r, e), r.Float("percent", e.percent); }
void Fields(RecordBuilder& r, const LoadFile& e) { r.String("file", e.file); }
void Fields(RecordBuilder&, const PreventPlayerSwitch&) {}
void Fields(RecordBuilder& r, const SetMaxPunchlines& e) { r.Int("number", e.number); }
void Fields(RecordBuilder& r, const UpdateBotPriority& e) {
  r.Int("targetPunchlineId", e.targetPunchlineId).Byte("valueToAdd", e.valueToAdd);
}
void Fields(RecordBuilder&, const LaunchEnding&) {}
void Fields(RecordBuilder& r, const SendEndId& e) { r.String("id", e.id); }
void Fields(RecordBuilder& r, const CreateCheckpoint& e) { r.String("name", e.name); }
void Fields(RecordBuilder& r, const SetActiveCheckpoint& e) { r.String("name", e.name); }
void Fields(RecordBuilder& r, const CompleteAchievement& e) { r.String("name", e.name).Mask("mask", e.mask); }
void Fields(RecordBuilder& r, const UpdateCodedWord& e) { r.String("key", e.key).Int("index", e.index); }
void Fields(RecordBuilder& r, const AddNeutralMessage& e) {
  r.Bool("hasDynamicText", e.hasDynamicText).String("skin", e.skin).Mask("mask", e.mask).String("m_text", e.text());
}
void Fields(RecordBuilder& r, const AddPicture& e) {
  r.String("picture", e.picture).String("skin", e.skin).Mask("mask", e.mask);
}
void Fields(RecordBuilder& r, const ChangeBackground& e) { r.String("background", e.background); }
void Fields(RecordBuilder& r, const ChangeCharacter& e) { r.String("character", e.character); }
void Fields(RecordBuilder& r, const ChangeMusic& e) {
  r.String("music", e.music).Int("mode", static_cast<int32_t>(e.mode));
}
void Fields(RecordBuilder& r, const PlayKinematic& e) { r.String("kinematic", e.kinematic); }
void Fields(RecordBuilder& r, const PlaySound& e) { r.String("sound", e.sound); }
void Fields(RecordBuilder& r, const EnableBackgroundPanel& e) { r.Int("id", e.id).Mask("mask", e.mask); }

template <class E>
bool TryEncode(const Effect& effect, Value& out) {
  const auto* typed = dynamic_cast<const E*>(&effect);
  if (!typed) return false;
  RecordBuilder record;
  record.Byte("delayed", typed->delayed);
  Fields(record, *typed);
  out = std::move(record).Build("Quillmark.Effects." + std::string(E::Name));
  return true;
}

template <class... E>
Value EncodeAny(const Effect& effect) {
  Value out;
  if (!(TryEncode<E>(effect, out) || ...))
    throw Nrbf::Error("the effect " + std::string(effect.TypeName()) + " has no saved form");
  return out;
}

}  // namespace

Value EncodeEffectRecord(const Effect& effect) {
  return EncodeAny<MapDisableItem, MapDisableZoomedItem, MapEnableItem, MapEnableZoomedItem, MapSetActive, MapSetLayer,
                   MapSetPlayerPos, MapSetZoomActive, ActivateCounter, UpdateCounter, DeactivateCounters, ActivateTags,
                   DeactivateTags, BanishTags, ActivateTagsAmongst, DeactivateTagsAmongst, ActivateTagsRandom,
                   DeactivateTagsRandom, LoadFile, PreventPlayerSwitch, SetMaxPunchlines, UpdateBotPriority,
                   LaunchEnding, SendEndId, CreateCheckpoint, SetActiveCheckpoint, CompleteAchievement, UpdateCodedWord,
                   AddNeutralMessage, AddPicture, ChangeBackground, ChangeCharacter, ChangeMusic, PlayKinematic,
                   PlaySound, EnableBackgroundPanel>(effect);
}

std::shared_ptr<Effect> DecodeEffectRecord(const Value& record) { return NrbfStoryCodec::DecodeEffect(record); }

}  // namespace Quillmark::Effects
