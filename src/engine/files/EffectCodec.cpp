#include "engine/files/EffectCodec.h"

#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/effects/Catalogue.h"
#include "engine/files/StoryFileError.h"
#include "engine/files/WireValues.h"
#include "formats/proto/effects.pb.h"

namespace Quillmark {

namespace {

namespace pb = qm::story;
namespace fx = Effects;
using namespace WireValues;

// --- Reading: one overload per class, fields applied over the construction defaults ----------

void Read(pb::MapDisableItem& m, fx::MapDisableItem& e) { e.id = TakeOptional(m.has_id() ? m.mutable_id() : nullptr); }
void Read(pb::MapDisableZoomedItem& m, fx::MapDisableZoomedItem& e) {
  e.id = TakeOptional(m.has_id() ? m.mutable_id() : nullptr);
}
void Read(pb::MapEnableItem& m, fx::MapEnableItem& e) { e.id = TakeOptional(m.has_id() ? m.mutable_id() : nullptr); }
void Read(pb::MapEnableZoomedItem& m, fx::MapEnableZoomedItem& e) {
  e.id = TakeOptional(m.has_id() ? m.mutable_id() : nullptr);
}
void Read(pb::MapSetActive& m, fx::MapSetActive& e) { e.value = m.value(); }
void Read(pb::MapSetLayer& m, fx::MapSetLayer& e) { e.layer = m.layer(); }
void Read(pb::MapSetPlayerPos& m, fx::MapSetPlayerPos& e) {
  e.id = TakeOptional(m.has_id() ? m.mutable_id() : nullptr);
}
void Read(pb::MapSetZoomActive& m, fx::MapSetZoomActive& e) {
  e.id = TakeOptional(m.has_id() ? m.mutable_id() : nullptr);
  e.value = m.value();
}

void Read(pb::ActivateCounter& m, fx::ActivateCounter& e) {
  e.hash = m.hash();
  e.effectValue = m.effectvalue();
  e.valueIsCounter = m.valueiscounter();
  if (m.has_behavior()) e.behavior = ToChar(m.behavior(), "behavior");
  e.min = m.min();
  e.max = m.max();
}
void Read(pb::UpdateCounter& m, fx::UpdateCounter& e) {
  e.hash = m.hash();
  e.effectValue = m.effectvalue();
  e.operatorToUse = ToChar(m.operatortouse(), "operatorToUse");
  e.valueIsCounter = m.valueiscounter();
}
void Read(pb::DeactivateCounters& m, fx::DeactivateCounters& e) { e.hashedCounters = ToVector(m.hashedcounters()); }

// The tag effects share hashedTags and mask; their message types differ only in name.
template <class M, class E>
void ReadTags(M& m, E& e) {
  e.hashedTags = ToVector(m.hashedtags());
  if (m.has_mask()) e.mask = ReadMask(m.mask());
}
void Read(pb::ActivateTags& m, fx::ActivateTags& e) { ReadTags(m, e); }
void Read(pb::DeactivateTags& m, fx::DeactivateTags& e) { ReadTags(m, e); }
void Read(pb::BanishTags& m, fx::BanishTags& e) { ReadTags(m, e); }
void Read(pb::ActivateTagsAmongst& m, fx::ActivateTagsAmongst& e) {
  ReadTags(m, e);
  e.number = m.number();
}
void Read(pb::DeactivateTagsAmongst& m, fx::DeactivateTagsAmongst& e) {
  ReadTags(m, e);
  e.number = m.number();
}
void Read(pb::ActivateTagsRandom& m, fx::ActivateTagsRandom& e) {
  ReadTags(m, e);
  e.percent = m.percent();
}
void Read(pb::DeactivateTagsRandom& m, fx::DeactivateTagsRandom& e) {
  ReadTags(m, e);
  e.percent = m.percent();
}

void Read(pb::LoadFile& m, fx::LoadFile& e) {
  if (m.has_file()) e.file = std::move(*m.mutable_file());
}
void Read(pb::PreventPlayerSwitch&, fx::PreventPlayerSwitch&) {}
void Read(pb::SetMaxPunchlines& m, fx::SetMaxPunchlines& e) {
  if (m.has_number()) e.number = m.number();
}
void Read(pb::LaunchEnding&, fx::LaunchEnding&) {}
void Read(pb::CreateCheckpoint& m, fx::CreateCheckpoint& e) {
  if (m.has_name()) e.name = std::move(*m.mutable_name());
}
void Read(pb::SetActiveCheckpoint& m, fx::SetActiveCheckpoint& e) {
  e.name = TakeOptional(m.has_name() ? m.mutable_name() : nullptr);
}
void Read(pb::CompleteAchievement& m, fx::CompleteAchievement& e) {
  if (m.has_name()) e.name = std::move(*m.mutable_name());
  if (m.has_mask()) MergeMask(m.mask(), e.mask);
}
void Read(pb::UpdateCodedWord& m, fx::UpdateCodedWord& e) {
  e.key = TakeOptional(m.has_key() ? m.mutable_key() : nullptr);
  e.index = m.index();
}

void Read(pb::AddNeutralMessage& m, fx::AddNeutralMessage& e) {
  e.hasDynamicText = m.hasdynamictext();
  e.skin = TakeOptional(m.has_skin() ? m.mutable_skin() : nullptr);
  if (m.has_mask()) e.mask = ReadMask(m.mask());
  e.SetText(TakeOptional(m.has_m_text() ? m.mutable_m_text() : nullptr));
}
void Read(pb::AddPicture& m, fx::AddPicture& e) {
  if (m.has_picture()) e.picture = std::move(*m.mutable_picture());
  if (m.has_skin()) e.skin = std::move(*m.mutable_skin());
  if (m.has_mask()) MergeMask(m.mask(), e.mask);
}
void Read(pb::ChangeBackground& m, fx::ChangeBackground& e) {
  if (m.has_background()) e.background = std::move(*m.mutable_background());
}
void Read(pb::ChangeCharacter& m, fx::ChangeCharacter& e) {
  if (m.has_character()) e.character = std::move(*m.mutable_character());
}
void Read(pb::ChangeMusic& m, fx::ChangeMusic& e) {
  if (m.has_music()) e.music = std::move(*m.mutable_music());
  // A mode number the schema does not know stays an unknown field, and the default mode holds.
  if (m.has_mode()) e.mode = static_cast<fx::MusicMode>(m.mode());
}
void Read(pb::PlayKinematic& m, fx::PlayKinematic& e) {
  if (m.has_kinematic()) e.kinematic = std::move(*m.mutable_kinematic());
}
void Read(pb::PlaySound& m, fx::PlaySound& e) {
  if (m.has_sound()) e.sound = std::move(*m.mutable_sound());
}
void Read(pb::EnableBackgroundPanel& m, fx::EnableBackgroundPanel& e) {
  e.id = m.id();
  if (m.has_mask()) MergeMask(m.mask(), e.mask);
}

// --- Writing: zero, false and absent are left out, non-zero defaults always written -----------

void Write(const fx::MapDisableItem& e, pb::MapDisableItem& m) {
  if (e.id) m.set_id(*e.id);
}
void Write(const fx::MapDisableZoomedItem& e, pb::MapDisableZoomedItem& m) {
  if (e.id) m.set_id(*e.id);
}
void Write(const fx::MapEnableItem& e, pb::MapEnableItem& m) {
  if (e.id) m.set_id(*e.id);
}
void Write(const fx::MapEnableZoomedItem& e, pb::MapEnableZoomedItem& m) {
  if (e.id) m.set_id(*e.id);
}
void Write(const fx::MapSetActive& e, pb::MapSetActive& m) {
  if (e.value) m.set_value(true);
}
void Write(const fx::MapSetLayer& e, pb::MapSetLayer& m) {
  if (e.layer != 0) m.set_layer(e.layer);
}
void Write(const fx::MapSetPlayerPos& e, pb::MapSetPlayerPos& m) {
  if (e.id) m.set_id(*e.id);
}
void Write(const fx::MapSetZoomActive& e, pb::MapSetZoomActive& m) {
  if (e.id) m.set_id(*e.id);
  if (e.value) m.set_value(true);
}

void Write(const fx::ActivateCounter& e, pb::ActivateCounter& m) {
  if (e.hash != 0) m.set_hash(e.hash);
  if (e.effectValue != 0) m.set_effectvalue(e.effectValue);
  if (e.valueIsCounter) m.set_valueiscounter(true);
  m.set_behavior(e.behavior);
  if (e.min != 0) m.set_min(e.min);
  if (e.max != 0) m.set_max(e.max);
}
void Write(const fx::UpdateCounter& e, pb::UpdateCounter& m) {
  if (e.hash != 0) m.set_hash(e.hash);
  if (e.effectValue != 0) m.set_effectvalue(e.effectValue);
  if (e.operatorToUse != 0) m.set_operatortouse(e.operatorToUse);
  if (e.valueIsCounter) m.set_valueiscounter(true);
}
void Write(const fx::DeactivateCounters& e, pb::DeactivateCounters& m) {
  m.mutable_hashedcounters()->Add(e.hashedCounters.begin(), e.hashedCounters.end());
}

template <class E, class M>
void WriteTags(const E& e, M& m) {
  m.mutable_hashedtags()->Add(e.hashedTags.begin(), e.hashedTags.end());
  if (e.mask) WriteMask(*e.mask, *m.mutable_mask());
}
void Write(const fx::ActivateTags& e, pb::ActivateTags& m) { WriteTags(e, m); }
void Write(const fx::DeactivateTags& e, pb::DeactivateTags& m) { WriteTags(e, m); }
void Write(const fx::BanishTags& e, pb::BanishTags& m) { WriteTags(e, m); }
void Write(const fx::ActivateTagsAmongst& e, pb::ActivateTagsAmongst& m) {
  WriteTags(e, m);
  if (e.number != 0) m.set_number(e.number);
}
void Write(const fx::DeactivateTagsAmongst& e, pb::DeactivateTagsAmongst& m) {
  WriteTags(e, m);
  if (e.number != 0) m.set_number(e.number);
}
void Write(const fx::ActivateTagsRandom& e, pb::ActivateTagsRandom& m) {
  WriteTags(e, m);
  if (e.percent != 0) m.set_percent(e.percent);
}
void Write(const fx::DeactivateTagsRandom& e, pb::DeactivateTagsRandom& m) {
  WriteTags(e, m);
  if (e.percent != 0) m.set_percent(e.percent);
}

void Write(const fx::LoadFile& e, pb::LoadFile& m) {
  if (!e.file.empty()) m.set_file(e.file);
}
void Write(const fx::PreventPlayerSwitch&, pb::PreventPlayerSwitch&) {}
void Write(const fx::SetMaxPunchlines& e, pb::SetMaxPunchlines& m) { m.set_number(e.number); }
void Write(const fx::LaunchEnding&, pb::LaunchEnding&) {}
void Write(const fx::CreateCheckpoint& e, pb::CreateCheckpoint& m) { m.set_name(e.name); }
void Write(const fx::SetActiveCheckpoint& e, pb::SetActiveCheckpoint& m) {
  if (e.name) m.set_name(*e.name);
}
void Write(const fx::CompleteAchievement& e, pb::CompleteAchievement& m) {
  if (!e.name.empty()) m.set_name(e.name);
  WriteMask(e.mask, *m.mutable_mask());
}
void Write(const fx::UpdateCodedWord& e, pb::UpdateCodedWord& m) {
  if (e.key) m.set_key(*e.key);
  if (e.index != 0) m.set_index(e.index);
}

void Write(const fx::AddNeutralMessage& e, pb::AddNeutralMessage& m) {
  if (e.hasDynamicText) m.set_hasdynamictext(true);
  if (e.skin) m.set_skin(*e.skin);
  if (e.mask) WriteMask(*e.mask, *m.mutable_mask());
  if (e.text()) m.set_m_text(*e.text());
}
void Write(const fx::AddPicture& e, pb::AddPicture& m) {
  if (!e.picture.empty()) m.set_picture(e.picture);
  if (!e.skin.empty()) m.set_skin(e.skin);
  WriteMask(e.mask, *m.mutable_mask());
}
void Write(const fx::ChangeBackground& e, pb::ChangeBackground& m) {
  if (!e.background.empty()) m.set_background(e.background);
}
void Write(const fx::ChangeCharacter& e, pb::ChangeCharacter& m) {
  if (!e.character.empty()) m.set_character(e.character);
}
void Write(const fx::ChangeMusic& e, pb::ChangeMusic& m) {
  if (!e.music.empty()) m.set_music(e.music);
  const auto mode = static_cast<int>(e.mode);
  if (!pb::MusicMode_IsValid(mode))
    throw StoryFileError("ChangeMusic: mode " + std::to_string(mode) + " is not a music mode");
  if (mode != 0) m.set_mode(static_cast<pb::MusicMode>(mode));
}
void Write(const fx::PlayKinematic& e, pb::PlayKinematic& m) {
  if (!e.kinematic.empty()) m.set_kinematic(e.kinematic);
}
void Write(const fx::PlaySound& e, pb::PlaySound& m) {
  if (!e.sound.empty()) m.set_sound(e.sound);
}
void Write(const fx::EnableBackgroundPanel& e, pb::EnableBackgroundPanel& m) {
  if (e.id != 0) m.set_id(e.id);
  WriteMask(e.mask, *m.mutable_mask());
}

// --- Dispatch ----------------------------------------------------------------------------------

template <class E, class M>
std::shared_ptr<fx::Effect> DecodeAs(M* message) {
  auto effect = std::make_shared<E>();
  Read(*message, *effect);
  return effect;
}

std::shared_ptr<fx::Effect> DecodeSubtype(pb::Effect& m) {
  switch (m.subtype_case()) {
    case pb::Effect::kMapDisableItem:
      return DecodeAs<fx::MapDisableItem>(m.mutable_mapdisableitem());
    case pb::Effect::kMapDisableZoomedItem:
      return DecodeAs<fx::MapDisableZoomedItem>(m.mutable_mapdisablezoomeditem());
    case pb::Effect::kMapEnableItem:
      return DecodeAs<fx::MapEnableItem>(m.mutable_mapenableitem());
    case pb::Effect::kMapEnableZoomedItem:
      return DecodeAs<fx::MapEnableZoomedItem>(m.mutable_mapenablezoomeditem());
    case pb::Effect::kMapSetActive:
      return DecodeAs<fx::MapSetActive>(m.mutable_mapsetactive());
    case pb::Effect::kMapSetLayer:
      return DecodeAs<fx::MapSetLayer>(m.mutable_mapsetlayer());
    case pb::Effect::kMapSetPlayerPos:
      return DecodeAs<fx::MapSetPlayerPos>(m.mutable_mapsetplayerpos());
    case pb::Effect::kMapSetZoomActive:
      return DecodeAs<fx::MapSetZoomActive>(m.mutable_mapsetzoomactive());
    case pb::Effect::kActivateCounter:
      return DecodeAs<fx::ActivateCounter>(m.mutable_activatecounter());
    case pb::Effect::kActivateTags:
      return DecodeAs<fx::ActivateTags>(m.mutable_activatetags());
    case pb::Effect::kActivateTagsAmongst:
      return DecodeAs<fx::ActivateTagsAmongst>(m.mutable_activatetagsamongst());
    case pb::Effect::kActivateTagsRandom:
      return DecodeAs<fx::ActivateTagsRandom>(m.mutable_activatetagsrandom());
    case pb::Effect::kBanishTags:
      return DecodeAs<fx::BanishTags>(m.mutable_banishtags());
    case pb::Effect::kDeactivateCounters:
      return DecodeAs<fx::DeactivateCounters>(m.mutable_deactivatecounters());
    case pb::Effect::kDeactivateTags:
      return DecodeAs<fx::DeactivateTags>(m.mutable_deactivatetags());
    case pb::Effect::kDeactivateTagsAmongst:
      return DecodeAs<fx::DeactivateTagsAmongst>(m.mutable_deactivatetagsamongst());
    case pb::Effect::kDeactivateTagsRandom:
      return DecodeAs<fx::DeactivateTagsRandom>(m.mutable_deactivatetagsrandom());
    case pb::Effect::kLoadFile:
      return DecodeAs<fx::LoadFile>(m.mutable_loadfile());
    case pb::Effect::kPreventPlayerSwitch:
      return DecodeAs<fx::PreventPlayerSwitch>(m.mutable_preventplayerswitch());
    case pb::Effect::kSetMaxPunchlines:
      return DecodeAs<fx::SetMaxPunchlines>(m.mutable_setmaxpunchlines());
    case pb::Effect::kUpdateCodedWord:
      return DecodeAs<fx::UpdateCodedWord>(m.mutable_updatecodedword());
    case pb::Effect::kUpdateCounter:
      return DecodeAs<fx::UpdateCounter>(m.mutable_updatecounter());
    case pb::Effect::kAddNeutralMessage:
      return DecodeAs<fx::AddNeutralMessage>(m.mutable_addneutralmessage());
    case pb::Effect::kAddPicture:
      return DecodeAs<fx::AddPicture>(m.mutable_addpicture());
    case pb::Effect::kChangeBackground:
      return DecodeAs<fx::ChangeBackground>(m.mutable_changebackground());
    case pb::Effect::kChangeCharacter:
      return DecodeAs<fx::ChangeCharacter>(m.mutable_changecharacter());
    case pb::Effect::kChangeMusic:
      return DecodeAs<fx::ChangeMusic>(m.mutable_changemusic());
    case pb::Effect::kCompleteAchievement:
      return DecodeAs<fx::CompleteAchievement>(m.mutable_completeachievement());
    case pb::Effect::kCreateCheckpoint:
      return DecodeAs<fx::CreateCheckpoint>(m.mutable_createcheckpoint());
    case pb::Effect::kEnableBackgroundPanel:
      return DecodeAs<fx::EnableBackgroundPanel>(m.mutable_enablebackgroundpanel());
    case pb::Effect::kLaunchEnding:
      return DecodeAs<fx::LaunchEnding>(m.mutable_launchending());
    case pb::Effect::kPlayKinematic:
      return DecodeAs<fx::PlayKinematic>(m.mutable_playkinematic());
    case pb::Effect::kPlaySound:
      return DecodeAs<fx::PlaySound>(m.mutable_playsound());
    case pb::Effect::kSetActiveCheckpoint:
      return DecodeAs<fx::SetActiveCheckpoint>(m.mutable_setactivecheckpoint());
    case pb::Effect::SUBTYPE_NOT_SET:
      break;
  }
  throw StoryFileError("no effect class: none of the fields 100 to 133 is present");
}

using Encoder = void (*)(const fx::Effect&, pb::Effect&);

template <class E, auto Mutable>
void EncodeAs(const fx::Effect& effect, pb::Effect& message) {
  Write(static_cast<const E&>(effect), *(message.*Mutable)());
}

const std::unordered_map<std::type_index, Encoder>& Encoders() {
  static const std::unordered_map<std::type_index, Encoder> encoders = {
      {typeid(fx::MapDisableItem), &EncodeAs<fx::MapDisableItem, &pb::Effect::mutable_mapdisableitem>},
      {typeid(fx::MapDisableZoomedItem),
       &EncodeAs<fx::MapDisableZoomedItem, &pb::Effect::mutable_mapdisablezoomeditem>},
      {typeid(fx::MapEnableItem), &EncodeAs<fx::MapEnableItem, &pb::Effect::mutable_mapenableitem>},
      {typeid(fx::MapEnableZoomedItem), &EncodeAs<fx::MapEnableZoomedItem, &pb::Effect::mutable_mapenablezoomeditem>},
      {typeid(fx::MapSetActive), &EncodeAs<fx::MapSetActive, &pb::Effect::mutable_mapsetactive>},
      {typeid(fx::MapSetLayer), &EncodeAs<fx::MapSetLayer, &pb::Effect::mutable_mapsetlayer>},
      {typeid(fx::MapSetPlayerPos), &EncodeAs<fx::MapSetPlayerPos, &pb::Effect::mutable_mapsetplayerpos>},
      {typeid(fx::MapSetZoomActive), &EncodeAs<fx::MapSetZoomActive, &pb::Effect::mutable_mapsetzoomactive>},
      {typeid(fx::ActivateCounter), &EncodeAs<fx::ActivateCounter, &pb::Effect::mutable_activatecounter>},
      {typeid(fx::ActivateTags), &EncodeAs<fx::ActivateTags, &pb::Effect::mutable_activatetags>},
      {typeid(fx::ActivateTagsAmongst), &EncodeAs<fx::ActivateTagsAmongst, &pb::Effect::mutable_activatetagsamongst>},
      {typeid(fx::ActivateTagsRandom), &EncodeAs<fx::ActivateTagsRandom, &pb::Effect::mutable_activatetagsrandom>},
      {typeid(fx::BanishTags), &EncodeAs<fx::BanishTags, &pb::Effect::mutable_banishtags>},
      {typeid(fx::DeactivateCounters), &EncodeAs<fx::DeactivateCounters, &pb::Effect::mutable_deactivatecounters>},
      {typeid(fx::DeactivateTags), &EncodeAs<fx::DeactivateTags, &pb::Effect::mutable_deactivatetags>},
      {typeid(fx::DeactivateTagsAmongst),
       &EncodeAs<fx::DeactivateTagsAmongst, &pb::Effect::mutable_deactivatetagsamongst>},
      {typeid(fx::DeactivateTagsRandom),
       &EncodeAs<fx::DeactivateTagsRandom, &pb::Effect::mutable_deactivatetagsrandom>},
      {typeid(fx::LoadFile), &EncodeAs<fx::LoadFile, &pb::Effect::mutable_loadfile>},
      {typeid(fx::PreventPlayerSwitch), &EncodeAs<fx::PreventPlayerSwitch, &pb::Effect::mutable_preventplayerswitch>},
      {typeid(fx::SetMaxPunchlines), &EncodeAs<fx::SetMaxPunchlines, &pb::Effect::mutable_setmaxpunchlines>},
      {typeid(fx::UpdateCodedWord), &EncodeAs<fx::UpdateCodedWord, &pb::Effect::mutable_updatecodedword>},
      {typeid(fx::UpdateCounter), &EncodeAs<fx::UpdateCounter, &pb::Effect::mutable_updatecounter>},
      {typeid(fx::AddNeutralMessage), &EncodeAs<fx::AddNeutralMessage, &pb::Effect::mutable_addneutralmessage>},
      {typeid(fx::AddPicture), &EncodeAs<fx::AddPicture, &pb::Effect::mutable_addpicture>},
      {typeid(fx::ChangeBackground), &EncodeAs<fx::ChangeBackground, &pb::Effect::mutable_changebackground>},
      {typeid(fx::ChangeCharacter), &EncodeAs<fx::ChangeCharacter, &pb::Effect::mutable_changecharacter>},
      {typeid(fx::ChangeMusic), &EncodeAs<fx::ChangeMusic, &pb::Effect::mutable_changemusic>},
      {typeid(fx::CompleteAchievement), &EncodeAs<fx::CompleteAchievement, &pb::Effect::mutable_completeachievement>},
      {typeid(fx::CreateCheckpoint), &EncodeAs<fx::CreateCheckpoint, &pb::Effect::mutable_createcheckpoint>},
      {typeid(fx::EnableBackgroundPanel),
       &EncodeAs<fx::EnableBackgroundPanel, &pb::Effect::mutable_enablebackgroundpanel>},
      {typeid(fx::LaunchEnding), &EncodeAs<fx::LaunchEnding, &pb::Effect::mutable_launchending>},
      {typeid(fx::PlayKinematic), &EncodeAs<fx::PlayKinematic, &pb::Effect::mutable_playkinematic>},
      {typeid(fx::PlaySound), &EncodeAs<fx::PlaySound, &pb::Effect::mutable_playsound>},
      {typeid(fx::SetActiveCheckpoint), &EncodeAs<fx::SetActiveCheckpoint, &pb::Effect::mutable_setactivecheckpoint>},
  };
  return encoders;
}

}  // namespace

std::shared_ptr<Effects::Effect> EffectCodec::Decode(qm::story::Effect& message) {
  auto effect = DecodeSubtype(message);
  effect->delayed = ToByte(message.delayed(), "delayed");
  return effect;
}

void EffectCodec::Encode(const Effects::Effect& effect, qm::story::Effect& message) {
  const auto& encoders = Encoders();
  const auto found = encoders.find(typeid(effect));
  if (found == encoders.end())
    throw StoryFileError(std::string(effect.TypeName()) +
                         " has no subtype number: it can be saved in NETBinary story files only");
  found->second(effect, message);
  if (effect.delayed != 0) message.set_delayed(effect.delayed);
}

}  // namespace Quillmark
