#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/story/Diagnostics.h"
#include "tools/story/IndexLock.h"
#include "tools/story/Linter.h"
#include "tools/story/SourceModel.h"
#include "tools/story/StoryFiles.h"

namespace Quillmark::StoryTool {

enum class LockPolicy {
  Update,  // keep the indices of the lock file and record new ids in it (the default)
  Frozen,  // fail when the lock would change (CI: the committed lock must match the sources)
  Ignore,  // indices are positions in the source; no lock is read or written
};

struct CompileOptions {
  std::filesystem::path root;
  SerializationMode mode = SerializationMode::Protobuf;
  LockPolicy lock = LockPolicy::Update;
  LintOptions lint;
};

// Reads, checks and compiles one source into its story files. Returns false (with the faults
// in the diagnostics) when nothing was written.
class Compiler {
 public:
  static bool CompileFile(const std::string& sourcePath, const CompileOptions& options, Diagnostics& diagnostics);
  // For a source already read; assigns indices through the lock and writes every language.
  static bool Compile(StorySource& source, const CompileOptions& options, Diagnostics& diagnostics);
  // Indices without touching the disk: from the given lock, or positions when there is none.
  static int AssignIndices(StorySource& source, IndexLock* lock);
};

}  // namespace Quillmark::StoryTool
