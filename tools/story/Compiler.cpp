/*
 * Compiles one story source into an object file per language and an infos file. Lint errors stop
 * the work first, then the objects get their indices, and only after that is the builder made,
 * since it takes the slot count the assignment returned. The lock carries indices from one compile
 * to the next, so its new text is compared with the one on disk to decide whether it must be
 * written. Faults go to the caller's Diagnostics.
 */
#include "tools/story/Compiler.h"

#include <fstream>
#include <iterator>

#include "tools/story/SourceReader.h"
#include "tools/story/StoryBuilder.h"

namespace Quillmark::StoryTool {
namespace {

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

int Compiler::AssignIndices(StorySource& source, IndexLock* lock) {
  IndexLock positions;
  return (lock ? *lock : positions).Assign(source);
}

bool Compiler::CompileFile(const std::string& sourcePath, const CompileOptions& options, Diagnostics& diagnostics) {
  std::optional<StorySource> source = SourceReader::ReadFile(sourcePath, diagnostics);
  if (!source || diagnostics.HasErrors()) return false;
  return Compile(*source, options, diagnostics);
}

bool Compiler::Compile(StorySource& source, const CompileOptions& options, Diagnostics& diagnostics) {
  LintOptions lint = options.lint;
  // The serialization mode decides this flag, whatever the caller put in options.lint.
  lint.protobuf = options.mode == SerializationMode::Protobuf;
  Linter::CheckErrors(source, lint, diagnostics);
  if (diagnostics.HasErrors()) return false;

  const std::string lockPath = IndexLock::PathFor(source.sourcePath);
  std::optional<IndexLock> lock;
  if (options.lock != LockPolicy::Ignore) {
    lock = IndexLock::Read(lockPath, diagnostics);
    if (diagnostics.HasErrors()) return false;
    // Without a lock file an empty lock stands in, so every id counts as added: Update records
    // them, Frozen fails.
    if (!lock) lock.emplace();
  }
  std::string onDisk;
  if (std::ifstream in(lockPath, std::ios::binary); in) onDisk.assign(std::istreambuf_iterator<char>(in), {});
  // Assign changes the lock in place, so the old ids are copied first to tell added from retired.
  const std::vector<std::string> before = lock ? lock->ids() : std::vector<std::string>();
  const int slots = AssignIndices(source, lock ? &*lock : nullptr);
  if (lock && lock->ToText(source.file) != onDisk) {
    std::vector<std::string> added, retired;
    for (size_t i = 0; i < lock->ids().size(); ++i) {
      // Slots past the old end count as empty. With before {a, b} and after {a, empty, c}, slot 1
      // reports b as retired and slot 2 reports c as added.
      const std::string was = i < before.size() ? before[i] : std::string();
      if (!lock->ids()[i].empty() && was.empty()) added.push_back("'" + lock->ids()[i] + "'");
      if (lock->ids()[i].empty() && !was.empty()) retired.push_back("'" + was + "' (index " + std::to_string(i) + ")");
    }
    if (options.lock == LockPolicy::Frozen) {
      std::string what;
      if (!added.empty()) what += "; added: " + Join(added);
      if (!retired.empty()) what += "; removed: " + Join(retired);
      if (what.empty()) what = "; its names or languages changed";
      diagnostics.Error({lockPath, 1, 1}, "the index lock does not match the source" + what +
                                              ": compile without --frozen-lock and commit the lock");
      return false;
    }
    if (!retired.empty()) {
      diagnostics.Warning(source.where, "retired " + Join(retired) +
                                            ": a save that stands on it ends there (a renamed id is a removed "
                                            "object and a new one); its index is never given again");
    }
    lock->Write(lockPath, source.file);
  }

  const StoryFiles files(options.root, options.mode);
  const StoryBuilder builder(source, slots);
  try {
    // One set of objects, built for the first language and translated for each next one.
    IStory::ObjectList objects;
    for (size_t language = 0; language < source.languages.size(); ++language) {
      // Order matters: Translate reworks the objects that Build made for language 0. With
      // languages en and de, en is written as file 0, then de as file 1.
      if (language == 0)
        objects = builder.Build(source.languages[language]);
      else
        builder.Translate(objects, source.languages[language]);
      files.WriteObjects(source.file, static_cast<int>(language), objects);
    }
    files.WriteInfos(source.file, static_cast<int16_t>(source.players));
  } catch (const std::exception& fault) {
    diagnostics.Error(source.where, fault.what());
    return false;
  }
  return true;
}

}  // namespace Quillmark::StoryTool
