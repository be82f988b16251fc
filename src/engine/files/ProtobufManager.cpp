/*
 * Checks the generated story schema against a table of subtype numbers, once per process. The
 * table is built on first use from three fixed object entries plus the catalogue's effect classes.
 * Init looks each entry up in the linked descriptors and sets the initialized flag after all of
 * them match. Contract returns a view of the same table and does not depend on Init.
 */
#include "engine/files/ProtobufManager.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "engine/effects/Catalogue.h"
#include "formats/proto/story.pb.h"

namespace Quillmark {

std::atomic<bool> ProtobufManager::s_initialized = false;

namespace {

// The object classes' numbers, then every effect class's own (the catalogue's `Subtype`).
const std::vector<ProtobufManager::Subtype>& ContractTable() {
  static const std::vector<ProtobufManager::Subtype> s_contract = [] {
    std::vector<ProtobufManager::Subtype> contract = {
        {"FictionObject", 100, "Node"},
        {"Node", 100, "Punchline"},
        {"Punchline", 100, "CustomPunchline"},
    };
    Effects::ForEachEffectClass([&]<class E>() {
      // Effect classes with a negative Subtype get no entry, so the schema is not checked for
      // them.
      if (E::Subtype >= 0) contract.push_back({"Effect", E::Subtype, E::Name});
    });
    return contract;
  }();
  return s_contract;
}

// For {"Node", 100, "Punchline"}, field 100 of qm.story.Node must be a message field whose type is
// named Punchline. An unknown base, an unused number and a scalar field all end in the same error.
void CheckSchema(const ProtobufManager::Subtype& entry) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  const auto* base = pool->FindMessageTypeByName("qm.story." + std::string(entry.base));
  const auto* field = base ? base->FindFieldByNumber(entry.number) : nullptr;
  if (!field || !field->message_type() || field->message_type()->name() != entry.subclass)
    throw std::logic_error("The story-file schema does not give " + std::string(entry.base) + " field " +
                           std::to_string(entry.number) + " the class " + std::string(entry.subclass));
}

}  // namespace

void ProtobufManager::Init() {
  static std::once_flag once;
  // If a check throws, call_once does not count the call as done, so the next Init runs the checks
  // again.
  std::call_once(once, [] {
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    // Make sure the generated descriptors of the story-file schemas are linked in and registered.
    qm::story::FictionObjectsContainer::descriptor();
    for (const Subtype& entry : ContractTable()) CheckSchema(entry);
    s_initialized.store(true, std::memory_order_release);
  });
}

std::span<const ProtobufManager::Subtype> ProtobufManager::Contract() { return ContractTable(); }

}  // namespace Quillmark
