/*
 * Checks once per process that the generated story-file schema matches a fixed table of base
 * messages, field numbers and subclass messages. Init goes through the table and sets the
 * initialized flag only after each entry has passed, while Contract gives access to the same
 * table.
 */
#include "engine/files/ProtobufManager.h"

#include <array>
#include <mutex>
#include <stdexcept>
#include <string>

#include <google/protobuf/descriptor.h>

#include "formats/proto/story.pb.h"

namespace Quillmark {

// Stays false when a check throws.
std::atomic<bool> ProtobufManager::s_initialized = false;

namespace {

// Each entry says that the message "base" has a field with this number whose type is the message
// "subclass". The first three form a chain: a CustomPunchline sits in field 100 of a Punchline,
// itself in field 100 of a Node, itself in field 100 of a FictionObject. Effects are flat, with
// one number per class. A changed number here must match the schema, or Init throws.
constexpr std::array<ProtobufManager::Subtype, 37> kContract = {{
    {"FictionObject", 100, "Node"},
    {"Node", 100, "Punchline"},
    {"Punchline", 100, "CustomPunchline"},
    {"Effect", 100, "MapDisableItem"},
    {"Effect", 101, "MapDisableZoomedItem"},
    {"Effect", 102, "MapEnableItem"},
    {"Effect", 103, "MapEnableZoomedItem"},
    {"Effect", 104, "MapSetActive"},
    {"Effect", 105, "MapSetLayer"},
    {"Effect", 106, "MapSetPlayerPos"},
    {"Effect", 107, "MapSetZoomActive"},
    {"Effect", 108, "ActivateCounter"},
    {"Effect", 109, "ActivateTags"},
    {"Effect", 110, "ActivateTagsAmongst"},
    {"Effect", 111, "ActivateTagsRandom"},
    {"Effect", 112, "BanishTags"},
    {"Effect", 113, "DeactivateCounters"},
    {"Effect", 114, "DeactivateTags"},
    {"Effect", 115, "DeactivateTagsAmongst"},
    {"Effect", 116, "DeactivateTagsRandom"},
    {"Effect", 117, "LoadFile"},
    {"Effect", 118, "PreventPlayerSwitch"},
    {"Effect", 119, "SetMaxPunchlines"},
    {"Effect", 120, "UpdateCodedWord"},
    {"Effect", 121, "UpdateCounter"},
    {"Effect", 122, "AddNeutralMessage"},
    {"Effect", 123, "AddPicture"},
    {"Effect", 124, "ChangeBackground"},
    {"Effect", 125, "ChangeCharacter"},
    {"Effect", 126, "ChangeMusic"},
    {"Effect", 127, "CompleteAchievement"},
    {"Effect", 128, "CreateCheckpoint"},
    {"Effect", 129, "EnableBackgroundPanel"},
    {"Effect", 130, "LaunchEnding"},
    {"Effect", 131, "PlayKinematic"},
    {"Effect", 132, "PlaySound"},
    {"Effect", 133, "SetActiveCheckpoint"},
}};

void CheckSchema(const ProtobufManager::Subtype& entry) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  const auto* base = pool->FindMessageTypeByName("qm.story." + std::string(entry.base));
  const auto* field = base ? base->FindFieldByNumber(entry.number) : nullptr;
  // Covers an unknown base message, a missing field number, a field that is not a message, for
  // which message_type() is null, and a message of another name.
  if (!field || !field->message_type() || field->message_type()->name() != entry.subclass)
    throw std::logic_error("The story-file schema does not give " + std::string(entry.base) + " field " +
                           std::to_string(entry.number) + " the class " + std::string(entry.subclass));
}

}  // namespace

void ProtobufManager::Init() {
  static std::once_flag once;
  // Threads that arrive during the first run wait for it to end. If a check throws, the exception
  // reaches the caller and the run does not count as done, so the next call checks again.
  std::call_once(once, [] {
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    // Make sure the generated descriptors of the story-file schemas are linked in and registered.
    qm::story::FictionObjectsContainer::descriptor();
    for (const Subtype& entry : kContract) CheckSchema(entry);
    s_initialized.store(true, std::memory_order_release);
  });
}

std::span<const ProtobufManager::Subtype> ProtobufManager::Contract() { return kContract; }

}  // namespace Quillmark
