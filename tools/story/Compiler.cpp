#include "tools/story/Compiler.h"

#include <fstream>
#include <iterator>

#include "tools/story/SourceReader.h"
#include "tools/story/StoryBuilder.h"

namespace Quillmark::StoryTool {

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
  lint.protobuf = options.mode == SerializationMode::Protobuf;
  Linter::CheckErrors(source, lint, diagnostics);
  if (diagnostics.HasErrors()) return false;

  const std::string lockPath = IndexLock::PathFor(source.sourcePath);
  std::optional<IndexLock> lock;
  if (options.lock != LockPolicy::Ignore) {
    lock = IndexLock::Read(lockPath, diagnostics);
    if (diagnostics.HasErrors()) return false;
    if (!lock) lock.emplace();
  }
  std::string onDisk;
  if (std::ifstream in(lockPath, std::ios::binary); in) onDisk.assign(std::istreambuf_iterator<char>(in), {});
  const int slots = AssignIndices(source, lock ? &*lock : nullptr);
  if (lock && lock->ToText(source.file) != onDisk) {
    if (options.lock == LockPolicy::Frozen) {
      diagnostics.Error({lockPath, 1, 1},
                        "the index lock does not match the source (ids added or removed): "
                        "compile without --frozen-lock and commit the lock");
      return false;
    }
    lock->Write(lockPath, source.file);
  }

  const StoryFiles files(options.root, options.mode);
  const StoryBuilder builder(source, slots);
  try {
    for (size_t language = 0; language < source.languages.size(); ++language) {
      files.WriteObjects(source.file, static_cast<int>(language), builder.Build(source.languages[language]));
    }
    files.WriteInfos(source.file, static_cast<int16_t>(source.players));
  } catch (const std::exception& fault) {
    diagnostics.Error(source.where, fault.what());
    return false;
  }
  return true;
}

}  // namespace Quillmark::StoryTool
