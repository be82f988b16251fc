#include "tools/story/EffectFields.h"

#include <map>

namespace Quillmark::StoryTool {
namespace {

using namespace Quillmark::Effects;
using Visitor = EffectFieldVisitor;

struct Binding {
  std::shared_ptr<Effect> (*create)();
  void (*visit)(Effect&, Visitor&);
};

template <class T>
std::shared_ptr<Effect> New() {
  return std::make_shared<T>();
}

template <class T>
void VisitId(Effect& e, Visitor& v) {
  v.Visit("id", static_cast<T&>(e).id);
}

template <class T>
void VisitTagsMask(Effect& e, Visitor& v) {
  auto& x = static_cast<T&>(e);
  v.Visit("hashedTags", x.hashedTags);
  v.Visit("mask", x.mask);
}

template <class T>
void VisitTagsNumberMask(Effect& e, Visitor& v) {
  auto& x = static_cast<T&>(e);
  v.Visit("hashedTags", x.hashedTags);
  v.Visit("number", x.number);
  v.Visit("mask", x.mask);
}

template <class T>
void VisitTagsPercentMask(Effect& e, Visitor& v) {
  auto& x = static_cast<T&>(e);
  v.Visit("hashedTags", x.hashedTags);
  v.Visit("percent", x.percent);
  v.Visit("mask", x.mask);
}

void VisitNothing(Effect&, Visitor&) {}

const std::map<std::string_view, Binding>& Bindings() {
  static const std::map<std::string_view, Binding> s_bindings = {
      {MapDisableItem::Name, {New<MapDisableItem>, VisitId<MapDisableItem>}},
      {MapDisableZoomedItem::Name, {New<MapDisableZoomedItem>, VisitId<MapDisableZoomedItem>}},
      {MapEnableItem::Name, {New<MapEnableItem>, VisitId<MapEnableItem>}},
      {MapEnableZoomedItem::Name, {New<MapEnableZoomedItem>, VisitId<MapEnableZoomedItem>}},
      {MapSetActive::Name,
       {New<MapSetActive>, [](Effect& e, Visitor& v) { v.Visit("value", static_cast<MapSetActive&>(e).value); }}},
      {MapSetLayer::Name,
       {New<MapSetLayer>, [](Effect& e, Visitor& v) { v.Visit("layer", static_cast<MapSetLayer&>(e).layer); }}},
      {MapSetPlayerPos::Name, {New<MapSetPlayerPos>, VisitId<MapSetPlayerPos>}},
      {MapSetZoomActive::Name,
       {New<MapSetZoomActive>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<MapSetZoomActive&>(e);
          v.Visit("id", x.id);
          v.Visit("value", x.value);
        }}},
      {ActivateCounter::Name,
       {New<ActivateCounter>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<ActivateCounter&>(e);
          v.Visit("hash", x.hash);
          v.Visit("valueIsCounter", x.valueIsCounter);
          v.Visit("effectValue", x.effectValue);
          v.Visit("behavior", x.behavior);
          v.Visit("min", x.min);
          v.Visit("max", x.max);
        }}},
      {ActivateTags::Name, {New<ActivateTags>, VisitTagsMask<ActivateTags>}},
      {ActivateTagsAmongst::Name, {New<ActivateTagsAmongst>, VisitTagsNumberMask<ActivateTagsAmongst>}},
      {ActivateTagsRandom::Name, {New<ActivateTagsRandom>, VisitTagsPercentMask<ActivateTagsRandom>}},
      {BanishTags::Name, {New<BanishTags>, VisitTagsMask<BanishTags>}},
      {DeactivateCounters::Name,
       {New<DeactivateCounters>,
        [](Effect& e, Visitor& v) { v.Visit("hashedCounters", static_cast<DeactivateCounters&>(e).hashedCounters); }}},
      {DeactivateTags::Name, {New<DeactivateTags>, VisitTagsMask<DeactivateTags>}},
      {DeactivateTagsAmongst::Name, {New<DeactivateTagsAmongst>, VisitTagsNumberMask<DeactivateTagsAmongst>}},
      {DeactivateTagsRandom::Name, {New<DeactivateTagsRandom>, VisitTagsPercentMask<DeactivateTagsRandom>}},
      {LoadFile::Name, {New<LoadFile>, [](Effect& e, Visitor& v) { v.Visit("file", static_cast<LoadFile&>(e).file); }}},
      {PreventPlayerSwitch::Name, {New<PreventPlayerSwitch>, VisitNothing}},
      {SetMaxPunchlines::Name,
       {New<SetMaxPunchlines>,
        [](Effect& e, Visitor& v) { v.Visit("number", static_cast<SetMaxPunchlines&>(e).number); }}},
      {UpdateCodedWord::Name,
       {New<UpdateCodedWord>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<UpdateCodedWord&>(e);
          v.Visit("key", x.key);
          v.Visit("index", x.index);
        }}},
      {UpdateCounter::Name,
       {New<UpdateCounter>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<UpdateCounter&>(e);
          v.Visit("hash", x.hash);
          v.Visit("valueIsCounter", x.valueIsCounter);
          v.Visit("effectValue", x.effectValue);
          v.Visit("operatorToUse", x.operatorToUse);
        }}},
      {AddNeutralMessage::Name,
       {New<AddNeutralMessage>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<AddNeutralMessage&>(e);
          v.Visit("skin", x.skin);
          v.Visit("mask", x.mask);
          v.VisitText("m_text", x);
        }}},
      {AddPicture::Name,
       {New<AddPicture>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<AddPicture&>(e);
          v.Visit("picture", x.picture);
          v.Visit("skin", x.skin);
          v.Visit("mask", x.mask);
        }}},
      {ChangeBackground::Name,
       {New<ChangeBackground>,
        [](Effect& e, Visitor& v) { v.Visit("background", static_cast<ChangeBackground&>(e).background); }}},
      {ChangeCharacter::Name,
       {New<ChangeCharacter>,
        [](Effect& e, Visitor& v) { v.Visit("character", static_cast<ChangeCharacter&>(e).character); }}},
      {ChangeMusic::Name,
       {New<ChangeMusic>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<ChangeMusic&>(e);
          v.Visit("music", x.music);
          v.Visit("mode", x.mode);
        }}},
      {CompleteAchievement::Name,
       {New<CompleteAchievement>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<CompleteAchievement&>(e);
          v.Visit("name", x.name);
          v.Visit("mask", x.mask);
        }}},
      {CreateCheckpoint::Name,
       {New<CreateCheckpoint>, [](Effect& e, Visitor& v) { v.Visit("name", static_cast<CreateCheckpoint&>(e).name); }}},
      {EnableBackgroundPanel::Name,
       {New<EnableBackgroundPanel>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<EnableBackgroundPanel&>(e);
          v.Visit("id", x.id);
          v.Visit("mask", x.mask);
        }}},
      {LaunchEnding::Name, {New<LaunchEnding>, VisitNothing}},
      {PlayKinematic::Name,
       {New<PlayKinematic>,
        [](Effect& e, Visitor& v) { v.Visit("kinematic", static_cast<PlayKinematic&>(e).kinematic); }}},
      {PlaySound::Name,
       {New<PlaySound>, [](Effect& e, Visitor& v) { v.Visit("sound", static_cast<PlaySound&>(e).sound); }}},
      {SetActiveCheckpoint::Name,
       {New<SetActiveCheckpoint>,
        [](Effect& e, Visitor& v) { v.Visit("name", static_cast<SetActiveCheckpoint&>(e).name); }}},
      {SendEndId::Name, {New<SendEndId>, VisitId<SendEndId>}},
      {UpdateBotPriority::Name,
       {New<UpdateBotPriority>,
        [](Effect& e, Visitor& v) {
          auto& x = static_cast<UpdateBotPriority&>(e);
          v.Visit("targetPunchlineId", x.targetPunchlineId);
          v.Visit("valueToAdd", x.valueToAdd);
        }}},
  };
  return s_bindings;
}

}  // namespace

std::shared_ptr<Effect> EffectFields::Create(std::string_view className) {
  auto found = Bindings().find(className);
  return found == Bindings().end() ? nullptr : found->second.create();
}

bool EffectFields::Visit(Effect& effect, EffectFieldVisitor& visitor) {
  auto found = Bindings().find(effect.TypeName());
  if (found == Bindings().end()) return false;
  found->second.visit(effect, visitor);
  return true;
}

}  // namespace Quillmark::StoryTool
