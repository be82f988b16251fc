/*
 * Supplies the input side of story-file tests in two formats. The wire functions nest: Varint is
 * the base, Delimited puts a key and a length before a payload, and the object functions wrap
 * payloads in one another until File joins them. The graph functions turn plain C++ values into
 * Nrbf values and pass the finished root to the Nrbf writer. Make and EveryProtobufEffect hand out
 * filled effects as shared pointers to the base class.
 */
#pragma once

// Helpers for story-file tests: raw protocol-buffers bytes built by hand, and one effect of every
// class of the catalogue with every field away from its default.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/effects/Catalogue.h"
#include "engine/story/IStory.h"
#include "formats/nrbf/Value.h"
#include "formats/nrbf/Writer.h"

namespace StoryFileTest {

using namespace Quillmark;
namespace fx = Quillmark::Effects;

// An object's array (a view of its storage) as a vector, to compare with the expected one.
template <class T>
std::vector<T> Elements(std::span<const T> values) {
  // The copy owns its elements, so it can be kept after the viewed object is gone. T is deduced
  // from the span, so a caller has to pass a real span and not a container.
  return {values.begin(), values.end()};
}

// --- Wire bytes --------------------------------------------------------------------------------

inline std::string Varint(uint64_t value) {
  // Seven bits go out per byte, lowest group first. 300 leaves 44 as its low group and 2 as the
  // rest, giving the bytes AC 02. The loop tests at its end so that 0 still writes one byte.
  std::string out;
  do {
    const auto low = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
    // The value has already been shifted here, so a nonzero rest means that more bytes follow and
    // the high bit must be set.
    out.push_back(static_cast<char>(value ? (low | 0x80) : low));
  } while (value);
  return out;
}
// A varint field; negative int32 values are sign-extended to ten bytes, as the contract says.
inline std::string VarintField(int number, int64_t value) {
  // The low three bits of the key are the wire type, 0 for a varint, so field 1 has the key byte
  // 08. A 64-bit value split into groups of seven bits needs up to ten bytes.
  return Varint(static_cast<uint64_t>(number) << 3) + Varint(static_cast<uint64_t>(value));
}
// Wire type 2 marks a payload with a length in front: field 1 holding "ab" becomes 0A 02 61 62.
// Field 100 has the key 802, which takes two bytes, A2 06.
inline std::string Delimited(int number, const std::string& payload) {
  return Varint((static_cast<uint64_t>(number) << 3) | 2) + Varint(payload.size()) + payload;
}
// A packed repeated int32 field.
inline std::string Packed(int number, const std::vector<int32_t>& values) {
  std::string payload;
  // Widening keeps the sign, so -1 takes ten bytes inside the payload too. An empty list still
  // writes the field, with length 0.
  for (const int32_t v : values) payload += Varint(static_cast<uint64_t>(static_cast<int64_t>(v)));
  return Delimited(number, payload);
}

// The span is a view of the string's storage. Passing a temporary string works within one full
// expression, but a span stored from it would dangle.
inline std::span<const uint8_t> AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// A file of objects (each a FictionObject message payload).
inline std::string File(const std::vector<std::string>& objects) {
  // Objects are repeated entries of field 1, and their order in the list is their order in the
  // file. An empty list gives an empty string.
  std::string out;
  for (const auto& obj : objects) out += Delimited(1, obj);
  return out;
}
// FictionObject payloads of each class, own fields given as payload text.
inline std::string NodeObject(const std::string& own = {}) { return Delimited(100, "") + own; }
// Field 100 wraps the message of the derived class, so the line's fields sit two levels down,
// inside the Node message. The own fields follow the wrapper and belong to the outer
// FictionObject.
inline std::string PunchlineObject(const std::string& line, const std::string& own = {}) {
  return Delimited(100, Delimited(100, line)) + own;
}
// Three levels deep: custom is the innermost message, line follows it on the Punchline level, and
// own lies on the outer FictionObject level.
inline std::string CustomObject(const std::string& custom, const std::string& line = {}, const std::string& own = {}) {
  return Delimited(100, Delimited(100, Delimited(100, custom) + line)) + own;
}

// --- Binary object graphs (NETBinary story files) ----------------------------------------------

// A class record of the game library whose members are typed from their values (arrays and
// records as Object).
inline Nrbf::Value NrbfRecord(std::string name, std::vector<std::pair<std::string, Nrbf::Value>> members) {
  // The two lists run in parallel: the type at a place describes the value at the same place, so
  // both must be extended in the same pass.
  std::vector<Nrbf::Member> types;
  std::vector<Nrbf::Value> values;
  for (auto& [member, value] : members) {
    // Object is the fallback for what is neither primitive nor string, a null member included. For
    // a primitive, the C++ type that the caller wrote decides the recorded type, so uint8_t{2} and
    // int32_t{2} make different records.
    Nrbf::TypeRef type = Nrbf::TypeRef::Object();
    if (value.IsPrimitive()) type = Nrbf::TypeRef::Primitive(Nrbf::TypeOf(*value.primitive()));
    if (value.IsString()) type = Nrbf::TypeRef::String();
    types.push_back({member, type});
    // The value is moved out last, because the type above is worked out from it.
    values.push_back(std::move(value));
  }
  auto type = std::make_shared<const Nrbf::ClassType>(
      Nrbf::ClassType{std::move(name), std::string(Nrbf::kGameLibrary), std::move(types), true, false});
  return std::make_shared<Nrbf::ClassObject>(std::move(type), std::move(values));
}
// Elements are typed as Object, so one array can mix records of several classes with nulls.
inline Nrbf::Value NrbfArray(std::vector<Nrbf::Value> items) {
  return Nrbf::ArrayObject::Single(Nrbf::TypeRef::Object(), std::move(items));
}
// Elements are typed as Int32 rather than Object, so this array differs from NrbfArray in its
// recorded element type even for the same numbers.
inline Nrbf::Value NrbfInts(const std::vector<int32_t>& ints) {
  std::vector<Nrbf::Value> items(ints.begin(), ints.end());
  return Nrbf::ArrayObject::Single(Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32), std::move(items));
}
inline std::string NrbfBytes(const Nrbf::Value& root) {
  const auto bytes = Nrbf::Write(root);
  // Copying by range keeps zero bytes, at which a copy from a C string would stop.
  return std::string(bytes.begin(), bytes.end());
}
inline std::string NrbfContainer(std::vector<Nrbf::Value> objects) {
  return NrbfBytes(NrbfRecord("Quillmark.ObjectsContainer", {{"objects", NrbfArray(std::move(objects))}}));
}

// --- Effects -----------------------------------------------------------------------------------

inline PlayersMask Mask(int32_t value) { return PlayersMask(value); }

// E cannot be deduced from a lambda, so callers name the class. Through std::function<void(E&)>
// the auto& of their lambdas becomes that class, which gives access to its own fields.
template <class E>
std::shared_ptr<fx::Effect> Make(std::function<void(E&)> fill) {
  auto effect = std::make_shared<E>();
  // Set before fill runs, so a fill function could still replace the delay.
  effect->delayed = 3;
  fill(*effect);
  return effect;
}

// Every class that story files in Protobuf mode can hold, each field set away from its default.
inline std::vector<std::shared_ptr<fx::Effect>> EveryProtobufEffect() {
  // The two entries with an empty fill function carry nothing but the delay that Make gives them.
  // Mask here is the function above that returns a PlayersMask.
  return {
      Make<fx::MapDisableItem>([](auto& e) { e.id = "door"; }),
      Make<fx::MapDisableZoomedItem>([](auto& e) { e.id = "key"; }),
      Make<fx::MapEnableItem>([](auto& e) { e.id = "hall"; }),
      Make<fx::MapEnableZoomedItem>([](auto& e) { e.id = "note"; }),
      Make<fx::MapSetActive>([](auto& e) { e.value = true; }),
      Make<fx::MapSetLayer>([](auto& e) { e.layer = -2; }),
      Make<fx::MapSetPlayerPos>([](auto& e) { e.id = "room"; }),
      Make<fx::MapSetZoomActive>([](auto& e) {
        e.id = "desk";
        e.value = true;
      }),
      Make<fx::ActivateCounter>([](auto& e) {
        e.hash = 77;
        e.effectValue = -5;
        e.valueIsCounter = true;
        e.behavior = u'l';
        e.min = -1;
        e.max = 9;
      }),
      Make<fx::ActivateTags>([](auto& e) {
        e.hashedTags = {1, -2};
        e.mask = Mask(2);
      }),
      Make<fx::ActivateTagsAmongst>([](auto& e) {
        e.hashedTags = {3, 4, 5};
        e.number = 2;
        e.mask = Mask(1);
      }),
      Make<fx::ActivateTagsRandom>([](auto& e) {
        e.hashedTags = {6};
        // One quarter has an exact binary form, so a written and reread value can be compared for
        // equality.
        e.percent = 0.25f;
        e.mask = Mask(0);
      }),
      Make<fx::BanishTags>([](auto& e) {
        e.hashedTags = {7};
        e.mask = Mask(-1);
      }),
      Make<fx::DeactivateCounters>([](auto& e) {
        e.hashedCounters = {8, 9};
      }),
      Make<fx::DeactivateTags>([](auto& e) {
        e.hashedTags = {10};
        e.mask = Mask(3);
      }),
      Make<fx::DeactivateTagsAmongst>([](auto& e) {
        e.hashedTags = {11, 12};
        e.number = 1;
        e.mask = Mask(2);
      }),
      Make<fx::DeactivateTagsRandom>([](auto& e) {
        e.hashedTags = {13};
        e.percent = 1.0f;
        e.mask = Mask(1);
      }),
      Make<fx::LoadFile>([](auto& e) { e.file = "Episodes/Ep2"; }),
      Make<fx::PreventPlayerSwitch>([](auto&) {}),
      Make<fx::SetMaxPunchlines>([](auto& e) { e.number = 0; }),
      Make<fx::UpdateCodedWord>([](auto& e) {
        e.key = "Name";
        e.index = 2;
      }),
      Make<fx::UpdateCounter>([](auto& e) {
        e.hash = 14;
        e.effectValue = 3;
        // The division sign lies outside ASCII and takes two bytes in UTF-8, unlike the letter
        // used as the behavior of ActivateCounter.
        e.operatorToUse = u'\u00F7';
        e.valueIsCounter = true;
      }),
      Make<fx::AddNeutralMessage>([](auto& e) {
        e.hasDynamicText = true;
        e.skin = "Narrator";
        e.mask = Mask(1);
        e.SetText("It rains.");
      }),
      Make<fx::AddPicture>([](auto& e) {
        e.picture = "p1";
        e.skin = "Photo";
        e.mask = Mask(2);
      }),
      Make<fx::ChangeBackground>([](auto& e) { e.background = "Night"; }),
      Make<fx::ChangeCharacter>([](auto& e) { e.character = "Ana"; }),
      Make<fx::ChangeMusic>([](auto& e) {
        e.music = "Theme";
        e.mode = fx::MusicMode::Interlude;
      }),
      Make<fx::CompleteAchievement>([](auto& e) {
        e.name = "First";
        e.mask = Mask(1);
      }),
      Make<fx::CreateCheckpoint>([](auto& e) { e.name = ""; }),
      Make<fx::EnableBackgroundPanel>([](auto& e) {
        e.id = 4;
        e.mask = Mask(0);
      }),
      Make<fx::LaunchEnding>([](auto&) {}),
      Make<fx::PlayKinematic>([](auto& e) { e.kinematic = "Intro"; }),
      Make<fx::PlaySound>([](auto& e) { e.sound = "Bell"; }),
      Make<fx::SetActiveCheckpoint>([](auto& e) { e.name = "Chapter 2"; }),
  };
}

}  // namespace StoryFileTest
