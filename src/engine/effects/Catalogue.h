/*
 * Describes each effect as a small final class over Effect, which supplies the delay, the bindings
 * and Play. CatalogueEffect receives the derived class as its own template argument and from it
 * fills in Clone and TypeName, so a class adds just its constants, its members, its Fields list
 * where it has any, and Execute. Fields hands the members one by one to a visitor, and the same
 * list serves reading and writing. EffectClasses collects the classes at compile time and
 * ForEachEffectClass walks them, which lets a codec get from a stored name or number to a class. A
 * new effect must therefore be declared and also added to that list.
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

// The effect catalogue: every effect class with its saved fields and construction defaults, and its
// `Subtype`, the number of its field in the Protobuf story-file schema (-1 for the classes only
// NETBinary story files carry). This is the one definition of an effect: the codecs, the Protobuf
// contract and the authoring tool's table are derived from it; the schema (formats/proto) is checked
// against it.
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
  // The cast holds because Self derives from CatalogueEffect<Self>; a class that named another
  // class as the argument would break it. The copy points to the same unowned story and
  // fictionObj, but enable_shared_from_this does not copy ownership, so the clone must be put in a
  // shared_ptr of its own before it can share itself.
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
  // Name views a string literal in each class, so the returned view stays valid for the whole run.
  // Saved records carry this name, so changing a Name changes the save format.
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
  static constexpr std::string_view Name = "MapDisableItem";
  // The numbers in use run without a gap from 100 to 134, each held by one class. A number
  // identifies the class in existing story files, so it must not be given to another class.
  static constexpr int32_t Subtype = 100;
  // Absent and empty are different here. A plain std::string, such as the one in LoadFile, could
  // not tell a missing field from an empty one.
  std::optional<std::string> id;

  // Self is deduced as the class or its const form. With a const effect e.id is const too, so a
  // writing visitor cannot change it by accident. This static template hides the empty Fields of
  // the base.
  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    // The quoted name belongs to the stored format and is independent of the member: renaming the
    // member is harmless, changing the string is not.
    v.Visit("id", e.id);
  }

 protected:
  void Execute() override;
};

// Has the same single field as MapDisableItem, so only the class name or the Subtype tells a
// stored record of one from the other.
class MapDisableZoomedItem final : public CatalogueEffect<MapDisableZoomedItem> {
 public:
  static constexpr std::string_view Name = "MapDisableZoomedItem";
  static constexpr int32_t Subtype = 101;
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
  static constexpr int32_t Subtype = 102;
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
  static constexpr int32_t Subtype = 103;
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
  static constexpr int32_t Subtype = 104;
  // An omitted field and a stored false give the same effect, and both post a false value.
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
  static constexpr int32_t Subtype = 105;
  // An omitted layer cannot be told from a stored 0.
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
  static constexpr int32_t Subtype = 106;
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
  static constexpr int32_t Subtype = 107;
  // Posting turns an absent id into empty text, so the presentation side sees no difference
  // between the two.
  std::optional<std::string> id;
  bool value = false;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    // Saved records hold id before value; swapping these two calls would change the record layout.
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
  static constexpr int32_t Subtype = 108;
  // A UTF-16 code unit with the numeric value 110, not a one-byte char, so visitors need to handle
  // char16_t.
  static constexpr char16_t DefaultBehavior = u'n';
  int32_t hash = 0;
  int32_t effectValue = 0;
  bool valueIsCounter = false;
  char16_t behavior = DefaultBehavior;
  int32_t min = 0;
  int32_t max = 0;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    // Here the visits happen to follow the order of the members, but it is this list that sets the
    // record order. ActivateTagsAmongst is a case where the two differ.
    v.Visit("hash", e.hash);
    v.Visit("effectValue", e.effectValue);
    v.Visit("valueIsCounter", e.valueIsCounter);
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
  // Classes are grouped by subject here, while EffectClasses goes by number, so this one stands
  // far from ActivateCounter there.
  static constexpr int32_t Subtype = 121;
  int32_t hash = 0;
  int32_t effectValue = 0;
  // Starts as the zero character, with no usable default like ActivateCounter's 'n': a file
  // without an operator leaves it at zero.
  char16_t operatorToUse = 0;
  bool valueIsCounter = false;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hash", e.hash);
    v.Visit("effectValue", e.effectValue);
    // The character comes before valueIsCounter here, but after it in ActivateCounter, so neither
    // list can be copied over the other.
    v.Visit("operatorToUse", e.operatorToUse);
    v.Visit("valueIsCounter", e.valueIsCounter);
  }

 protected:
  void Execute() override;
};

class DeactivateCounters final : public CatalogueEffect<DeactivateCounters> {
 public:
  static constexpr std::string_view Name = "DeactivateCounters";
  static constexpr int32_t Subtype = 113;
  // A file without the field leaves an empty list, which names no counter.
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
  static constexpr int32_t Subtype = 109;
  std::vector<int32_t> hashedTags;
  // Being optional keeps "no mask stored" apart from "default mask stored". ConcernsLocalPlayer
  // answers true for an absent mask without looking up the local player.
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
  static constexpr int32_t Subtype = 110;
  std::vector<int32_t> hashedTags;
  int32_t number = 0;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    // mask is visited before number although it is declared after it. Saved records follow the
    // calls, so reordering them to match the members would shift both fields.
    v.Visit("hashedTags", e.hashedTags);
    v.Visit("mask", e.mask);
    v.Visit("number", e.number);
  }

 protected:
  void Execute() override;
};

class ActivateTagsRandom final : public CatalogueEffect<ActivateTagsRandom> {
 public:
  static constexpr std::string_view Name = "ActivateTagsRandom";
  static constexpr int32_t Subtype = 111;
  std::vector<int32_t> hashedTags;
  float percent = 0;  // a fraction: 1 always acts
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    v.Visit("mask", e.mask);
    // percent comes last for the same reason as number in ActivateTagsAmongst: the record order
    // puts mask second.
    v.Visit("percent", e.percent);
  }

 protected:
  void Execute() override;
};

class BanishTags final : public CatalogueEffect<BanishTags> {
 public:
  static constexpr std::string_view Name = "BanishTags";
  static constexpr int32_t Subtype = 112;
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

// Shares the names, types and order of its fields with ActivateTags and BanishTags, so a record's
// contents alone do not show which of the three it is.
class DeactivateTags final : public CatalogueEffect<DeactivateTags> {
 public:
  static constexpr std::string_view Name = "DeactivateTags";
  static constexpr int32_t Subtype = 114;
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

// Repeats the fields and visiting order of ActivateTagsAmongst, but nothing is shared between the
// two lists: a change to one layout does not reach the other.
class DeactivateTagsAmongst final : public CatalogueEffect<DeactivateTagsAmongst> {
 public:
  static constexpr std::string_view Name = "DeactivateTagsAmongst";
  static constexpr int32_t Subtype = 115;
  std::vector<int32_t> hashedTags;
  int32_t number = 0;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
    v.Visit("mask", e.mask);
    v.Visit("number", e.number);
  }

 protected:
  void Execute() override;
};

class DeactivateTagsRandom final : public CatalogueEffect<DeactivateTagsRandom> {
 public:
  static constexpr std::string_view Name = "DeactivateTagsRandom";
  static constexpr int32_t Subtype = 116;
  std::vector<int32_t> hashedTags;
  float percent = 0;
  std::optional<PlayersMask> mask;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hashedTags", e.hashedTags);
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
  static constexpr int32_t Subtype = 117;
  std::string file;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("file", e.file);
  }

 protected:
  void Execute() override;
};

// Declares no Fields, so a visitor reaches the empty one inherited from CatalogueEffect and a
// record of this effect holds just `delayed`.
class PreventPlayerSwitch final : public CatalogueEffect<PreventPlayerSwitch> {
 public:
  static constexpr std::string_view Name = "PreventPlayerSwitch";
  static constexpr int32_t Subtype = 118;

 protected:
  void Execute() override;
};

class SetMaxPunchlines final : public CatalogueEffect<SetMaxPunchlines> {
 public:
  static constexpr std::string_view Name = "SetMaxPunchlines";
  static constexpr int32_t Subtype = 119;
  // Stays in force only when a file omits the number; a stored value replaces it, 0 included.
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
  // Being negative, it cannot collide with a real number, but a lookup by Subtype must leave it
  // out and not take it for a field number.
  static constexpr int32_t Subtype = -1;
  int32_t targetPunchlineId = 0;
  // One unsigned byte, so the increase ranges from 0 to 255 and a decrease cannot be expressed.
  uint8_t valueToAdd = 0;

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("targetPunchlineId", e.targetPunchlineId);
    v.Visit("valueToAdd", e.valueToAdd);
  }

 protected:
  void Execute() override;
};

// Saves nothing beyond `delayed`: it names no ending, whereas SendEndId carries an id.
class LaunchEnding final : public CatalogueEffect<LaunchEnding> {
 public:
  static constexpr std::string_view Name = "LaunchEnding";
  static constexpr int32_t Subtype = 130;

 protected:
  void Execute() override;
};

// Reports that the ending `id` was reached, to the scene's ending report.
class SendEndId final : public CatalogueEffect<SendEndId> {
 public:
  static constexpr std::string_view Name = "SendEndId";
  static constexpr int32_t Subtype = 134;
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
  static constexpr int32_t Subtype = 128;
  static constexpr std::string_view DefaultName = "Checkpoint";
  // The braces are needed: std::string converts from a string_view only explicitly, so `=
  // DefaultName` would not compile. The string owns its copy of the text.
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
  static constexpr int32_t Subtype = 133;
  // Has no fallback, unlike CreateCheckpoint: an omitted name stays absent and does not become
  // "Checkpoint".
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
  static constexpr int32_t Subtype = 127;
  std::string name;
  // Not optional, so a file without a mask leaves the default-constructed one. Visitors therefore
  // have to accept a plain PlayersMask as well as an optional one.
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
  static constexpr int32_t Subtype = 120;
  std::optional<std::string> key;
  // An omitted index reads as 0, the same as a stored 0, while an omitted key remains recognisable
  // as absent.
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
  static constexpr int32_t Subtype = 122;
  // Selects the path taken when the message is posted: false sends the stored text unchanged, true
  // passes it through FictionRegex::Substitute and keeps the resolved values beside the result.
  bool hasDynamicText = false;
  std::optional<std::string> skin;
  std::optional<PlayersMask> mask;

  // The stored text (files and saves name it m_text); substitution happens when the effect runs.
  const std::optional<std::string>& text() const { return m_text; }
  // Takes the text by value and moves it in, so a temporary is not copied. Passing nullopt removes
  // the text, and the message is then posted as empty.
  void SetText(std::optional<std::string> text) { m_text = std::move(text); }

  template <class V, class Self>
  static void Fields(V& v, Self& e) {
    v.Visit("hasDynamicText", e.hasDynamicText);
    v.Visit("skin", e.skin);
    v.Visit("mask", e.mask);
    // The whole effect is passed because m_text is private: a visitor reads it through text() and,
    // when e is not const, stores it through SetText.
    v.VisitText("m_text", e);
  }

 protected:
  void Execute() override;

 private:
  // Running the effect works on a copy, so placeholders stay unresolved here and are read afresh
  // the next time it plays.
  std::optional<std::string> m_text;
};

class AddPicture final : public CatalogueEffect<AddPicture> {
 public:
  static constexpr std::string_view Name = "AddPicture";
  static constexpr int32_t Subtype = 123;
  // Stored without its folder, which FolderSetting supplies when the effect runs. The two are
  // joined with no separator added: folder "img/" and picture "a" give "img/a", but folder "img"
  // gives "imga".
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
  static constexpr int32_t Subtype = 124;
  // Joined to its folder setting in the same way as a picture. ChangeBackground is posted first
  // and AfterChangeBackground directly after it.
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
  static constexpr int32_t Subtype = 125;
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
  static constexpr int32_t Subtype = 126;
  std::string music;
  // Posted as its number together with a name, so Interlude goes out as 1 with "Interlude".
  // Visitors receive the enum type itself, not an int32_t.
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
  static constexpr int32_t Subtype = 131;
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
  static constexpr int32_t Subtype = 132;
  // Posted exactly as stored, with no folder setting in front, unlike the picture, background,
  // character, music and kinematic names.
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
  static constexpr int32_t Subtype = 129;
  // A number, where the map effects have an optional string under the same field name, so a codec
  // must go by the member's type and not by its name.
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

// In the order of their subtype numbers, then the classes without one.
using EffectClasses =
    EffectClassList<MapDisableItem, MapDisableZoomedItem, MapEnableItem, MapEnableZoomedItem, MapSetActive, MapSetLayer,
                    MapSetPlayerPos, MapSetZoomActive, ActivateCounter, ActivateTags, ActivateTagsAmongst,
                    ActivateTagsRandom, BanishTags, DeactivateCounters, DeactivateTags, DeactivateTagsAmongst,
                    DeactivateTagsRandom, LoadFile, PreventPlayerSwitch, SetMaxPunchlines, UpdateCodedWord,
                    UpdateCounter, AddNeutralMessage, AddPicture, ChangeBackground, ChangeCharacter, ChangeMusic,
                    CompleteAchievement, CreateCheckpoint, EnableBackgroundPanel, LaunchEnding, PlayKinematic,
                    PlaySound, SetActiveCheckpoint, SendEndId, UpdateBotPriority>;

// Calls `f.template operator()<E>()` for every class E of the catalogue.
template <class F>
void ForEachEffectClass(F&& f) {
  // The EffectClasses object is empty and serves only to let the compiler deduce E as the 36
  // listed classes. The comma fold then calls f from left to right, MapDisableItem first and
  // UpdateBotPriority last. Return values are dropped and cannot end the walk early, so a search
  // has to record its match inside f.
  [&]<class... E>(EffectClassList<E...>) { (f.template operator()<E>(), ...); }(EffectClasses{});
}

}  // namespace Quillmark::Effects
