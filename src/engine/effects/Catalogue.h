/*
 * Describes story effects as small records that can be copied, named, read and written through
 * shared templates instead of code repeated per class. Each effect passes itself to
 * CatalogueEffect, which builds the virtual Clone and TypeName from it, so a holder of a bare
 * Effect can still copy or identify the object. Fields is static and needs the concrete type, so a
 * codec has to settle on the class first; ForEachEffectClass offers each type in EffectClasses for
 * that, with its Name readable before an object exists. Adding an effect therefore takes both the
 * class and an entry in EffectClasses.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/effects/Effect.h"
#include "engine/story/PlayersMask.h"

// The effect catalogue: every effect class with its saved fields and construction defaults.
// Story files (Protobuf and NETBinary) and game saves carry these fields; a field the file does
// not hold keeps the default given here. An absent std::optional mask behaves as the default
// mask (every player).
//
// Each class lists its saved fields once, in `Fields(visitor, effect)`: by the name files and saves
// give them, in the order saved records hold them (`delayed`, common to all, comes first and is
// left to the codecs). Every codec walks that one list with a visitor of its own, calling
// `visitor.Visit(name, field)` for each field and `visitor.VisitText(name, message)` for the text of
// an AddNeutralMessage; `Self` is the class itself, const when the effect is being written.
namespace Quillmark::Effects {

// Clone and TypeName for every class of the catalogue: the copy keeps every field, the story and
// owner bindings included, as a copy of an effect's public state does.
template <class Self>
class CatalogueEffect : public Effect {
 public:
  // The cast holds only because each class names itself as the template argument; naming another
  // class would make it undefined behaviour. The copy goes through Self's copy constructor, so a
  // member added to an effect is cloned without touching this line, while a member that cannot be
  // copied stops the build here.
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
  // Name is looked up in Self, since this base declares none: an effect without its own Name does
  // not compile. The view refers to a string literal, so it stays valid after the effect is
  // destroyed.
  std::string_view TypeName() const override { return Self::Name; }

  // No saved fields; classes with fields declare their own.
  template <class V, class S>
  static void Fields(V&, S&) {}
};

// Music modes as the music manager knows them.
enum class MusicMode : int32_t { Loop = 0, Interlude = 1 };

// --- Map -----------------------------------------------------------------------------------------

class MapDisableItem final : public CatalogueEffect<MapDisableItem> {
 public:
  // Static, so code that has only the type, such as a functor called by ForEachEffectClass, can
  // compare it with a stored name without creating an effect.
  static constexpr std::string_view Name = "MapDisableItem";
  // Optional, so an id that was never given stays distinct from an id that is an empty string.
  std::optional<std::string> id;

  // Self is deduced from the argument: a const effect gives the visitor const references, a
  // mutable one gives references it can fill. Fixing the parameter to a const type would still
  // allow writing but would break reading. This declaration also hides the empty Fields of the
  // base.
  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    // The string is the stored key, not just a label: renaming the member is harmless, but
    // changing the string cuts the link to files and saves already written.
    v.Visit("id", e.id);
  }

 protected:
  void Execute() override;
};

// Has the same field list as MapDisableItem, so a record's contents cannot tell the two apart;
// only the type name does.
class MapDisableZoomedItem final : public CatalogueEffect<MapDisableZoomedItem> {
 public:
  static constexpr std::string_view Name = "MapDisableZoomedItem";
  std::optional<std::string> id;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("id", e.id);
  }

 protected:
  void Execute() override;
};

class MapEnableItem final : public CatalogueEffect<MapEnableItem> {
 public:
  static constexpr std::string_view Name = "MapEnableItem";
  std::optional<std::string> id;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("id", e.id);
  }

 protected:
  void Execute() override;
};

class MapEnableZoomedItem final : public CatalogueEffect<MapEnableZoomedItem> {
 public:
  static constexpr std::string_view Name = "MapEnableZoomedItem";
  std::optional<std::string> id;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("id", e.id);
  }

 protected:
  void Execute() override;
};

class MapSetActive final : public CatalogueEffect<MapSetActive> {
 public:
  static constexpr std::string_view Name = "MapSetActive";
  // A plain bool has no absent state: after loading, a record without this field looks the same as
  // one that stored false.
  bool value = false;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("value", e.value);
  }

 protected:
  void Execute() override;
};

class MapSetLayer final : public CatalogueEffect<MapSetLayer> {
 public:
  static constexpr std::string_view Name = "MapSetLayer";
  int32_t layer = 0;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("layer", e.layer);
  }

 protected:
  void Execute() override;
};

class MapSetPlayerPos final : public CatalogueEffect<MapSetPlayerPos> {
 public:
  static constexpr std::string_view Name = "MapSetPlayerPos";
  std::optional<std::string> id;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("id", e.id);
  }

 protected:
  void Execute() override;
};

class MapSetZoomActive final : public CatalogueEffect<MapSetZoomActive> {
 public:
  static constexpr std::string_view Name = "MapSetZoomActive";
  std::optional<std::string> id;
  bool value = false;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    // The same id key as in the other map effects, but followed by a second field, so the order of
    // these two calls is part of the record layout.
    v.Visit("id", e.id);
    v.Visit("value", e.value);
  }

 protected:
  void Execute() override;
};

// --- Counters ------------------------------------------------------------------------------------

class ActivateCounter final : public CatalogueEffect<ActivateCounter> {
 public:
  static constexpr std::string_view Name = "ActivateCounter";
  // Kept as a named constant so that a codec can compare against it. The default is a real
  // character rather than 0, so a record without the field loads as 'n'.
  static constexpr char16_t DefaultBehavior = u'n';
  int32_t hash = 0;
  int32_t effectValue = 0;
  bool valueIsCounter = false;
  char16_t behavior = DefaultBehavior;
  int32_t min = 0;
  int32_t max = 0;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hash", e.hash);
    v.Visit("effectValue", e.effectValue);
    v.Visit("valueIsCounter", e.valueIsCounter);
    // Passed as char16_t, a type distinct from the integer fields around it, so a visitor can pick
    // a separate overload for a single UTF-16 unit.
    v.Visit("behavior", e.behavior);
    v.Visit("min", e.min);
    v.Visit("max", e.max);
  }

 protected:
  void Execute() override;
};

class UpdateCounter final : public CatalogueEffect<UpdateCounter> {
 public:
  static constexpr std::string_view Name = "UpdateCounter";
  int32_t hash = 0;
  int32_t effectValue = 0;
  // Starts as the zero character, unlike ActivateCounter's behavior, so an operator missing from
  // the file can be recognised by comparing with 0.
  char16_t operatorToUse = 0;
  bool valueIsCounter = false;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hash", e.hash);
    v.Visit("effectValue", e.effectValue);
    // Sits between effectValue and valueIsCounter, whereas ActivateCounter visits those two one
    // after the other. The lists look alike but are not interchangeable.
    v.Visit("operatorToUse", e.operatorToUse);
    v.Visit("valueIsCounter", e.valueIsCounter);
  }

 protected:
  void Execute() override;
};

class DeactivateCounters final : public CatalogueEffect<DeactivateCounters> {
 public:
  static constexpr std::string_view Name = "DeactivateCounters";
  // An empty list is the default, so a record without the field and one with no entries load
  // alike.
  std::vector<int32_t> hashedCounters;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedCounters", e.hashedCounters);
  }

 protected:
  void Execute() override;
};

// --- Tags ----------------------------------------------------------------------------------------

class ActivateTags final : public CatalogueEffect<ActivateTags> {
 public:
  static constexpr std::string_view Name = "ActivateTags";
  std::vector<int32_t> hashedTags;
  // Absent and default masks act alike but are different stored states. Keeping the optional lets
  // a codec write back a record without a mask as it was read, instead of adding one.
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    v.Visit("mask", e.mask);
  }

 protected:
  void Execute() override;
};

class ActivateTagsAmongst final : public CatalogueEffect<ActivateTagsAmongst> {
 public:
  static constexpr std::string_view Name = "ActivateTagsAmongst";
  std::vector<int32_t> hashedTags;
  int32_t number = 0;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    // The mask is visited before number although it is declared after it. Record order follows
    // these calls, not the member declarations, so sorting them to match the members would change
    // the layout.
    v.Visit("mask", e.mask);
    v.Visit("number", e.number);
  }

 protected:
  void Execute() override;
};

class ActivateTagsRandom final : public CatalogueEffect<ActivateTagsRandom> {
 public:
  static constexpr std::string_view Name = "ActivateTagsRandom";
  std::vector<int32_t> hashedTags;
  float percent = 0;  // a fraction: 1 always acts
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    // As in ActivateTagsAmongst, the mask goes ahead of the value declared before it; percent
    // comes last in the record.
    v.Visit("mask", e.mask);
    v.Visit("percent", e.percent);
  }

 protected:
  void Execute() override;
};

class BanishTags final : public CatalogueEffect<BanishTags> {
 public:
  static constexpr std::string_view Name = "BanishTags";
  std::vector<int32_t> hashedTags;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    v.Visit("mask", e.mask);
  }

 protected:
  void Execute() override;
};

class DeactivateTags final : public CatalogueEffect<DeactivateTags> {
 public:
  static constexpr std::string_view Name = "DeactivateTags";
  std::vector<int32_t> hashedTags;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    v.Visit("mask", e.mask);
  }

 protected:
  void Execute() override;
};

class DeactivateTagsAmongst final : public CatalogueEffect<DeactivateTagsAmongst> {
 public:
  static constexpr std::string_view Name = "DeactivateTagsAmongst";
  std::vector<int32_t> hashedTags;
  int32_t number = 0;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    // Mirrors the order of ActivateTagsAmongst, mask before number, against the declaration order.
    v.Visit("mask", e.mask);
    v.Visit("number", e.number);
  }

 protected:
  void Execute() override;
};

class DeactivateTagsRandom final : public CatalogueEffect<DeactivateTagsRandom> {
 public:
  static constexpr std::string_view Name = "DeactivateTagsRandom";
  std::vector<int32_t> hashedTags;
  float percent = 0;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    // Mask before percent, the same order as ActivateTagsRandom and again not the order of the
    // members.
    v.Visit("mask", e.mask);
    v.Visit("percent", e.percent);
  }

 protected:
  void Execute() override;
};

// --- Story flow ----------------------------------------------------------------------------------

class LoadFile final : public CatalogueEffect<LoadFile> {
 public:
  static constexpr std::string_view Name = "LoadFile";
  // Not optional, unlike the map ids: a missing file name and an empty one both end up as an empty
  // string.
  std::string file;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("file", e.file);
  }

 protected:
  void Execute() override;
};

class PreventPlayerSwitch final : public CatalogueEffect<PreventPlayerSwitch> {
 public:
  // Declares no Fields, so the empty one from CatalogueEffect is used and a codec visits nothing.
  // A member added here would still be cloned, but it would be silently left out of files and
  // saves until a Fields is declared too.
  static constexpr std::string_view Name = "PreventPlayerSwitch";

 protected:
  void Execute() override;
};

class SetMaxPunchlines final : public CatalogueEffect<SetMaxPunchlines> {
 public:
  static constexpr std::string_view Name = "SetMaxPunchlines";
  // The default is not zero, which matters to a codec that omits default values: it has to compare
  // with 4. If it dropped an explicit 0, reading would leave the member untouched and the effect
  // would come back with 4.
  static constexpr int32_t DefaultNumber = 4;
  int32_t number = DefaultNumber;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("number", e.number);
  }

 protected:
  void Execute() override;
};

// Raises the bot weight of one custom punchline of the loaded file. Only NETBinary story files
// can carry it: it has no Protobuf subtype number.
class UpdateBotPriority final : public CatalogueEffect<UpdateBotPriority> {
 public:
  static constexpr std::string_view Name = "UpdateBotPriority";
  int32_t targetPunchlineId = 0;
  // Unsigned and one byte wide, so it holds 0 to 255 and cannot express a reduction. Standard
  // streams treat uint8_t as a character, so a visitor that prints it as a number has to widen it
  // first.
  uint8_t valueToAdd = 0;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("targetPunchlineId", e.targetPunchlineId);
    v.Visit("valueToAdd", e.valueToAdd);
  }

 protected:
  void Execute() override;
};

class LaunchEnding final : public CatalogueEffect<LaunchEnding> {
 public:
  static constexpr std::string_view Name = "LaunchEnding";

 protected:
  void Execute() override;
};

// Reports an ending id. Only NETBinary story files can carry it: it has no Protobuf subtype number.
class SendEndId final : public CatalogueEffect<SendEndId> {
 public:
  static constexpr std::string_view Name = "SendEndId";
  std::optional<std::string> id;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("id", e.id);
  }

 protected:
  void Execute() override;
};

class CreateCheckpoint final : public CatalogueEffect<CreateCheckpoint> {
 public:
  static constexpr std::string_view Name = "CreateCheckpoint";
  static constexpr std::string_view DefaultName = "Checkpoint";
  // Differs only by case from Name, the class's type name; this one belongs to the single effect.
  // Braces are needed because std::string converts from a string_view only explicitly, so writing
  // it with an equals sign would not compile.
  std::string name{DefaultName};

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("name", e.name);
  }

 protected:
  void Execute() override;
};

class SetActiveCheckpoint final : public CatalogueEffect<SetActiveCheckpoint> {
 public:
  static constexpr std::string_view Name = "SetActiveCheckpoint";
  // Has no fallback name, unlike CreateCheckpoint: a record without the field leaves this empty
  // optional, while there it would give "Checkpoint".
  std::optional<std::string> name;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("name", e.name);
  }

 protected:
  void Execute() override;
};

class CompleteAchievement final : public CatalogueEffect<CompleteAchievement> {
 public:
  static constexpr std::string_view Name = "CompleteAchievement";
  std::string name;
  // Held directly rather than as an optional, so the absent state is lost on loading: a record
  // without a mask gets the default one. Visitors therefore need to accept both PlayersMask and
  // its optional form.
  PlayersMask mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("name", e.name);
    v.Visit("mask", e.mask);
  }

 protected:
  void Execute() override;
};

class UpdateCodedWord final : public CatalogueEffect<UpdateCodedWord> {
 public:
  static constexpr std::string_view Name = "UpdateCodedWord";
  std::optional<std::string> key;
  int32_t index = 0;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("key", e.key);
    v.Visit("index", e.index);
  }

 protected:
  void Execute() override;
};

// --- Messages and scenery ------------------------------------------------------------------------

class AddNeutralMessage final : public CatalogueEffect<AddNeutralMessage> {
 public:
  static constexpr std::string_view Name = "AddNeutralMessage";
  bool hasDynamicText = false;
  std::optional<std::string> skin;
  std::optional<PlayersMask> mask;

  // The stored text (files and saves name it m_text); substitution happens when the effect runs.
  const std::optional<std::string>& text() const { return m_text; }
  // Taken by value and moved in, so a caller passing a temporary avoids a copy. Passing
  // std::nullopt clears the text, which is not the same as setting an empty string.
  void SetText(std::optional<std::string> text) { m_text = std::move(text); }

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hasDynamicText", e.hasDynamicText);
    v.Visit("skin", e.skin);
    v.Visit("mask", e.mask);
    // Hands over the whole effect because m_text is private: a visitor reads through text() and
    // stores through SetText(). When writing, e is const and only text() can be called. A visitor
    // without VisitText fails to compile for this class alone, which is enough to break one that
    // is run over the whole catalogue.
    v.VisitText("m_text", e);
  }

 protected:
  void Execute() override;

 private:
  std::optional<std::string> m_text;
};

class AddPicture final : public CatalogueEffect<AddPicture> {
 public:
  static constexpr std::string_view Name = "AddPicture";
  std::string picture;
  std::string skin;
  PlayersMask mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("picture", e.picture);
    v.Visit("skin", e.skin);
    v.Visit("mask", e.mask);
  }

 protected:
  void Execute() override;
};

class ChangeBackground final : public CatalogueEffect<ChangeBackground> {
 public:
  static constexpr std::string_view Name = "ChangeBackground";
  std::string background;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("background", e.background);
  }

 protected:
  void Execute() override;
};

class ChangeCharacter final : public CatalogueEffect<ChangeCharacter> {
 public:
  static constexpr std::string_view Name = "ChangeCharacter";
  std::string character;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("character", e.character);
  }

 protected:
  void Execute() override;
};

class ChangeMusic final : public CatalogueEffect<ChangeMusic> {
 public:
  static constexpr std::string_view Name = "ChangeMusic";
  std::string music;
  // MusicMode has a fixed int32_t underlying type, so a number read from a file can be cast to it
  // even when it matches neither named mode; the type itself does no range check.
  MusicMode mode = MusicMode::Loop;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("music", e.music);
    v.Visit("mode", e.mode);
  }

 protected:
  void Execute() override;
};

class PlayKinematic final : public CatalogueEffect<PlayKinematic> {
 public:
  static constexpr std::string_view Name = "PlayKinematic";
  std::string kinematic;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("kinematic", e.kinematic);
  }

 protected:
  void Execute() override;
};

class PlaySound final : public CatalogueEffect<PlaySound> {
 public:
  static constexpr std::string_view Name = "PlaySound";
  std::string sound;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("sound", e.sound);
  }

 protected:
  void Execute() override;
};

class EnableBackgroundPanel final : public CatalogueEffect<EnableBackgroundPanel> {
 public:
  static constexpr std::string_view Name = "EnableBackgroundPanel";
  // An integer, although the id fields of other effects are optional strings. The stored key is
  // the same, so a visitor must go by the type of the argument and not by the name "id".
  int32_t id = 0;
  PlayersMask mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("id", e.id);
    v.Visit("mask", e.mask);
  }

 protected:
  void Execute() override;
};

// Every class of the catalogue, for the codecs that dispatch on the class.
template <class... E>
struct EffectClassList {};

using EffectClasses =
    EffectClassList<MapDisableItem, MapDisableZoomedItem, MapEnableItem, MapEnableZoomedItem, MapSetActive, MapSetLayer,
                    MapSetPlayerPos, MapSetZoomActive, ActivateCounter, UpdateCounter, DeactivateCounters, ActivateTags,
                    DeactivateTags, BanishTags, ActivateTagsAmongst, DeactivateTagsAmongst, ActivateTagsRandom,
                    DeactivateTagsRandom, LoadFile, PreventPlayerSwitch, SetMaxPunchlines, UpdateBotPriority,
                    LaunchEnding, SendEndId, CreateCheckpoint, SetActiveCheckpoint, CompleteAchievement,
                    UpdateCodedWord, AddNeutralMessage, AddPicture, ChangeBackground, ChangeCharacter, ChangeMusic,
                    PlayKinematic, PlaySound, EnableBackgroundPanel>;

// Calls `f.template operator()<E>()` for every class E of the catalogue.
template <class F>
void ForEachEffectClass(F&& f) {
  // The lambda exists only to turn the type list back into a pack: the empty EffectClasses object
  // lets the compiler deduce E. The comma fold then calls f once per class, left to right in list
  // order, ignoring results, so a search cannot stop early and has to remember its match. The same
  // f object is used throughout, so state it gathers carries over from one class to the next. A
  // class left out of EffectClasses is skipped without any error.
  [&]<class... E>(EffectClassList<E...>) { (f.template operator()<E>(), ...); }(EffectClasses{});
}

}  // namespace Quillmark::Effects
