#pragma once

#include <string>
#include <vector>

#include "tools/story/Diagnostics.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// One text of a story for a translator: a stable key (story file, object id and which text of
// it: "Demo/Chapter1|cop_hello|text", "...|button", "...|effect2.m_text"), the text in the
// language translated from, and its translation.
struct TranslationEntry {
  std::string key;
  std::string source;
  std::string translation;
  std::string reference;  // source file and line, for the translator's tools
};

enum class TableFormat { Po, Csv };

class TranslationTable {
 public:
  // The texts of a story in `from`, with their current `to` translation (empty when missing).
  static std::vector<TranslationEntry> Extract(const StorySource& source, const std::string& from,
                                               const std::string& to);
  static std::string Write(const std::vector<TranslationEntry>& entries, TableFormat format, const std::string& to);
  // Reports malformed tables with their line.
  static std::vector<TranslationEntry> Read(const std::string& text, const std::string& path, TableFormat format,
                                            Diagnostics& diagnostics);
  // Sets the `to` texts from the entries whose key belongs to this source; empty translations
  // are skipped. Returns how many texts changed. Keys of this file that match no text are warned.
  static int Merge(StorySource& source, const std::vector<TranslationEntry>& entries, const std::string& to,
                   Diagnostics& diagnostics);
};

}  // namespace Quillmark::StoryTool
