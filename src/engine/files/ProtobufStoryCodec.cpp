/*
 * Converts story objects and infos to and from protobuf bytes. Decoding an objects resource tries
 * StoryWireDecoder first; if that declines, the bytes are parsed into a generated message, which
 * FromMessage converts object by object. Encoding goes the other way: FillMessage builds the
 * message and ContractWriter turns it into bytes. Both directions add the position to an error as
 * it passes up through the catch blocks, and both rely on an object's index being the id that
 * children refer to.
 */
#include "engine/files/ProtobufStoryCodec.h"

#include <limits>

#include <google/protobuf/arena.h>
#include <string_view>

#include "engine/effects/Effect.h"
#include "engine/files/EffectCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/files/StoryWireDecoder.h"
#include "engine/files/WireValues.h"
#include "engine/story/CustomPunchline.h"
#include "formats/proto/ContractWriter.h"
#include "formats/proto/story.pb.h"

namespace Quillmark {

namespace {

namespace pb = qm::story;
using namespace WireValues;

// The trailing colon and space let nested catch blocks chain prefixes: an error in the third
// effect of object 4 reads "object 4: effect 2: " and then the cause.
std::string At(std::string_view what, int index) { return std::string(what) + " " + std::to_string(index) + ": "; }

template <class Message>
void Parse(Message& message, std::span<const uint8_t> bytes, std::string_view what) {
  // ParseFromArray takes its length as an int, so a size above 2147483647 must be refused before
  // the cast below.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw StoryFileError(std::string(what) + " of " + std::to_string(bytes.size()) + " bytes is too large");
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
    throw StoryFileError("not a valid " + std::string(what) + " (" + std::to_string(bytes.size()) +
                         " bytes that do not parse as a " + message.GetTypeName() + " message)");
}

// --- Decoding ----------------------------------------------------------------------------------

void ReadPunchline(pb::Punchline& m, Punchline& line) {
  line.neutral = m.neutral();
  // An absent text leaves the construction default. A present one is moved out, so the message
  // must not be read again afterwards.
  if (m.has_m_text()) line.SetText(std::move(*m.mutable_m_text()));
  line.SetHasDynamicText(m.m_hasdynamictext());
  line.SetButtonText(TakeOptional(m.has_m_buttontext() ? m.mutable_m_buttontext() : nullptr));
}

void ReadCustom(pb::CustomPunchline& m, CustomPunchline& line) {
  line.recipient = ToSignedByte(m.recipient(), "recipient");
  line.skin = TakeOptional(m.has_skin() ? m.mutable_skin() : nullptr);
  // The getter of an absent field returns the schema's default, which need not be the construction
  // default, so presence is tested first for this field and the next.
  if (m.has_appears()) line.appears = m.appears();
  if (m.has_botpriority()) line.botPriority = ToByte(m.botpriority(), "botPriority");
}

// The most derived class named by the nested subtype fields, with its own fields applied.
std::unique_ptr<FictionObject> CreateObject(pb::FictionObject& m) {
  // The class is given by which messages are present, not by a name: node alone makes a Node,
  // node.punchline a Punchline, and node.punchline.custompunchline a CustomPunchline.
  if (!m.has_node()) throw StoryFileError("no object class: field 100 (Node) is missing");
  pb::Node& node = *m.mutable_node();
  if (!node.has_punchline()) return std::make_unique<Node>();
  pb::Punchline& punchline = *node.mutable_punchline();
  std::unique_ptr<Punchline> line;
  if (punchline.has_custompunchline()) {
    auto custom = std::make_unique<CustomPunchline>();
    ReadCustom(*punchline.mutable_custompunchline(), *custom);
    line = std::move(custom);
  } else {
    line = std::make_unique<Punchline>();
  }
  // Runs for both classes, since a custom punchline's text and button fields are stored in the
  // enclosing Punchline message.
  ReadPunchline(punchline, *line);
  return line;
}

// The span must hold at least as many slots as there are ids. Ids are checked against the whole
// file's object count, so a child may come later in the file than its parent: with 3 objects, id 2
// is accepted and id 3 is rejected.
void ReadChildren(const google::protobuf::RepeatedField<int32_t>& ids, int objectCount, std::span<int32_t> children) {
  for (int i = 0; i < ids.size(); ++i) {
    if (ids[i] < 0 || ids[i] >= objectCount)
      throw StoryFileError("child " + std::to_string(i) + " is object " + std::to_string(ids[i]) + ", outside the " +
                           std::to_string(objectCount) + " objects of the file");
    children[static_cast<size_t>(i)] = ids[i];
  }
}

std::unique_ptr<IFictionObject> DecodeObject(pb::FictionObject& m, int objectCount) {
  auto obj = CreateObject(m);
  // The four arrays in the one block the object keeps, filled in place.
  ObjectArrays arrays(static_cast<size_t>(m.children_size()), static_cast<size_t>(m.hashedtags_size()),
                      static_cast<size_t>(m.counters_size()), static_cast<size_t>(m.effects_size()));
  ReadChildren(m.children(), objectCount, arrays.children());

  const std::span<Tag> tags = arrays.tags();
  for (int i = 0; i < m.hashedtags_size(); ++i) {
    const pb::Tag& t = m.hashedtags(i);
    tags[static_cast<size_t>(i)] = Tag{t.hash(), t.inverse()};
  }

  const std::span<Counter> counters = arrays.counters();
  for (int i = 0; i < m.counters_size(); ++i) {
    const pb::Counter& c = m.counters(i);
    Counter& counter = counters[static_cast<size_t>(i)];
    counter.hash = c.hash();
    // A counter without a symbol keeps the one its constructor gave it, which is why WriteObject
    // writes the symbol every time.
    if (c.has_symbol()) {
      try {
        counter.symbol = ToChar(c.symbol(), "symbol");
      } catch (const StoryFileError& e) {
        throw StoryFileError(At("counter", i) + e.what());
      }
    }
    counter.value = c.value();
  }

  const std::span<ObjectArrays::EffectPtr> effects = arrays.effects();
  for (int i = 0; i < m.effects_size(); ++i) {
    try {
      effects[static_cast<size_t>(i)] = EffectCodec::Decode(*m.mutable_effects(i));
    } catch (const StoryFileError& e) {
      throw StoryFileError(At("effect", i) + e.what());
    }
  }
  // The arrays are handed over only once all four are filled; a throw before this point discards
  // them together with the object.
  obj->SetArrays(std::move(arrays));

  obj->SetIsPlayerInput(m.isplayerinput());
  obj->SetPriority(ToByte(m.priority(), "priority"));
  obj->SetOnlyOnce(m.onlyonce());
  if (m.has_mask()) MergeMask(m.mask(), obj->mask());
  return obj;
}

// --- Encoding ----------------------------------------------------------------------------------

void WriteObject(const IFictionObject& obj, pb::FictionObject& m) {
  // Node is the base of the classes this format can express, so any other implementation of the
  // interface is refused here.
  if (!dynamic_cast<const Node*>(&obj))
    throw StoryFileError(std::string(obj.TypeName()) + " is not a class that story files can hold");
  // Calling mutable_node marks the field present even if nothing is set in it. A plain Node is
  // therefore stored as an empty node message, which CreateObject needs in order to recognise the
  // class.
  pb::Node& node = *m.mutable_node();
  if (const auto* line = dynamic_cast<const Punchline*>(&obj)) {
    pb::Punchline& p = *node.mutable_punchline();
    if (const auto* custom = dynamic_cast<const CustomPunchline*>(line)) {
      pb::CustomPunchline& c = *p.mutable_custompunchline();
      if (custom->recipient != 0) c.set_recipient(custom->recipient);
      if (custom->skin) c.set_skin(*custom->skin);
      // Written even when false or 0, because ReadCustom would otherwise keep the construction
      // default in place of the real value.
      c.set_appears(custom->appears);
      c.set_botpriority(custom->botPriority);
    }
    if (line->neutral) p.set_neutral(true);
    if (!line->GetRawText().empty()) p.set_m_text(line->GetRawText());
    if (line->hasDynamicText()) p.set_m_hasdynamictext(true);
    // Tested for presence rather than emptiness, so an empty button text is written and stays
    // distinct from an absent one.
    if (line->GetRawButtonText()) p.set_m_buttontext(*line->GetRawButtonText());
  }

  m.mutable_children()->Add(obj.children().begin(), obj.children().end());
  for (const Tag& tag : obj.hashedTags()) {
    pb::Tag& t = *m.add_hashedtags();
    if (tag.hash != 0) t.set_hash(tag.hash);
    if (tag.inverse) t.set_inverse(true);
  }
  for (const Counter& counter : obj.counters()) {
    pb::Counter& c = *m.add_counters();
    if (counter.hash != 0) c.set_hash(counter.hash);
    c.set_symbol(counter.symbol);
    if (counter.value != 0) c.set_value(counter.value);
  }
  for (size_t i = 0; i < obj.effects().size(); ++i) {
    const auto& effect = obj.effects()[i];
    const int index = static_cast<int>(i);
    // Refused rather than skipped, since leaving the entry out would silently change the object's
    // list of effects.
    if (!effect) throw StoryFileError(At("effect", index) + "no effect to write");
    try {
      EffectCodec::Encode(*effect, *m.add_effects());
    } catch (const StoryFileError& e) {
      throw StoryFileError(At("effect", index) + e.what());
    }
  }
  if (obj.isPlayerInput()) m.set_isplayerinput(true);
  if (obj.priority() != 0) m.set_priority(obj.priority());
  if (obj.onlyOnce()) m.set_onlyonce(true);
  WriteMask(obj.mask(), *m.mutable_mask());
}

}  // namespace

IStory::ObjectList ProtobufStoryCodec::DecodeObjects(std::span<const uint8_t> bytes) {
  // An empty result means only that the fast decoder declined the bytes; the slower path below
  // decides whether they are faulty.
  if (auto objects = StoryWireDecoder::Decode(bytes)) return std::move(*objects);
  // Bytes the straight decoding declines (faults, rare field forms) go through the generated
  // messages, which tell a fault as the message parser does. The parsed messages live only until they are converted: an
  // arena makes them cheap to make and frees them at once, which is most of the cost of parsing a large file.
  google::protobuf::ArenaOptions options;
  // Blocks start at 64 KiB and may grow to 4 MiB, so small files stay cheap and large ones need
  // few allocations.
  options.start_block_size = 64 * 1024;
  options.max_block_size = 4 * 1024 * 1024;
  google::protobuf::Arena arena(options);
  // The arena owns the message, so nothing here deletes it, and the conversion must finish before
  // the arena goes out of scope.
  auto* message = google::protobuf::Arena::CreateMessage<pb::FictionObjectsContainer>(&arena);
  Parse(*message, bytes, "story file");
  return FromMessage(*message);
}

// Uses up the message, as strings are moved out of it; converting the same message twice would not
// give the same objects.
IStory::ObjectList ProtobufStoryCodec::FromMessage(pb::FictionObjectsContainer& message) {
  const int count = message.objs_size();
  IStory::ObjectList objects;
  objects.reserve(count);
  for (int i = 0; i < count; ++i) {
    try {
      objects.push_back(DecodeObject(*message.mutable_objs(i), count));
    } catch (const StoryFileError& e) {
      throw StoryFileError(At("object", i) + e.what());
    }
  }
  return objects;
}

Infos ProtobufStoryCodec::DecodeInfos(std::span<const uint8_t> bytes) {
  pb::Infos message;
  Parse(message, bytes, "info file");
  return Infos{ToShort(message.players(), "players")};
}

namespace {

void FillMessage(const IStory::ObjectList& objects, pb::FictionObjectsContainer& message) {
  for (size_t i = 0; i < objects.size(); ++i) {
    const int index = static_cast<int>(i);
    // A null entry cannot be skipped, because ids are positions: dropping object 1 would make a
    // child id of 2 point at the former object 3.
    if (!objects[i]) throw StoryFileError(At("object", index) + "no object to write");
    try {
      WriteObject(*objects[i], *message.add_objs());
    } catch (const StoryFileError& e) {
      throw StoryFileError(At("object", index) + e.what());
    }
  }
}

}  // namespace

// The message is returned by value and outlives this call, so it is built without the local arena
// that EncodeObjects uses.
pb::FictionObjectsContainer ProtobufStoryCodec::ToMessage(const IStory::ObjectList& objects) {
  pb::FictionObjectsContainer message;
  FillMessage(objects, message);
  return message;
}

std::string ProtobufStoryCodec::EncodeObjects(const IStory::ObjectList& objects) {
  // The message lives only until it is written: on an arena it is made and freed at once.
  google::protobuf::Arena arena;
  auto* message = google::protobuf::Arena::CreateMessage<pb::FictionObjectsContainer>(&arena);
  FillMessage(objects, *message);
  // Protobuf's own serializer normally goes by field number; ContractWriter is what produces the
  // field order promised for EncodeObjects.
  return Formats::ContractWriter().Serialize(*message);
}

std::string ProtobufStoryCodec::EncodeInfos(const Infos& infos) {
  pb::Infos message;
  if (infos.players != 0) message.set_players(infos.players);
  return Formats::ContractWriter().Serialize(message);
}

}  // namespace Quillmark
