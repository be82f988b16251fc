/*
 * Rebuilds the texts of saved lines from their story files. NeedsFile picks a getter by the
 * record's type or settles the record without loading; Recover then takes the object at the
 * record's id and has the getter read its text. Both SetTextOf versions share these steps and
 * change the records in place.
 */
#include "engine/texts/FictionTextRecovery.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/files/FileLoader.h"
#include "engine/settings/FictionLanguage.h"
#include "engine/texts/TextGetter.h"

namespace Quillmark {

namespace {

const std::vector<std::unique_ptr<TextGetter>>& Getters() {
  // Made once and kept for the rest of the run, so the plain pointers GetterFor hands out stay
  // valid.
  static const std::vector<std::unique_ptr<TextGetter>> getters = [] {
    std::vector<std::unique_ptr<TextGetter>> made;
    made.push_back(std::make_unique<MainTextGetter>());
    made.push_back(std::make_unique<EffectTextGetter>());
    return made;
  }();
  return getters;
}

const TextGetter* GetterFor(const std::string& type) {
  for (const auto& getter : Getters())
    if (getter->type() == type) return getter.get();
  return nullptr;
}

// Whether the record's text comes from its story file: records of an unknown type become empty and
// records without an object (id -1) keep their text, without loading anything.
const TextGetter* NeedsFile(PunchlineText& record) {
  const TextGetter* getter = GetterFor(record.type);
  if (!getter) record.text.clear();
  return getter && record.id != -1 ? getter : nullptr;
}

// An index outside the loaded objects reads as empty text.
void Recover(PunchlineText& record, const TextGetter& getter, const IStory::ObjectList& objects, const IStory* story) {
  // The sign is tested before the cast, since a negative id would become a huge size_t. With 12
  // objects the last usable id is 11.
  if (record.id < 0 || static_cast<size_t>(record.id) >= objects.size()) {
    record.text.clear();
    return;
  }
  record.text = getter.Get(*objects[static_cast<size_t>(record.id)], record.additionnalData, record.resolved, story);
}

}  // namespace

void FictionTextRecovery::SetTextOf(std::vector<PunchlineText*>& records, const IStory* story) {
  // A copy is sorted, so the caller's order stays. Files b, a, b become a, b, b, which takes two
  // loads instead of three.
  std::vector<PunchlineText*> byFile = records;
  std::stable_sort(byFile.begin(), byFile.end(),
                   [](const PunchlineText* a, const PunchlineText* b) { return a->file < b->file; });
  IStory::ObjectList objects;
  std::optional<std::string> loaded;
  for (PunchlineText* record : byFile) {
    const TextGetter* getter = NeedsFile(*record);
    if (!getter) continue;
    // `loaded` starts without a value, which differs from any file name, so the first record that
    // needs a file loads it. If a load throws, the records handled before it keep their new texts.
    if (loaded != record->file) {
      objects = FileLoader::LoadFile(record->file, FictionLanguage::index());
      loaded = record->file;
    }
    Recover(*record, *getter, objects, story);
  }
}

void FictionTextRecovery::SetTextOf(PunchlineText& record, const IStory* story) {
  if (const TextGetter* getter = NeedsFile(record))
    Recover(record, *getter, FileLoader::LoadFile(record.file, FictionLanguage::index()), story);
}

}  // namespace Quillmark
