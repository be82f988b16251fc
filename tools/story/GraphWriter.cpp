#include "tools/story/GraphWriter.h"

#include <sstream>

#include "platform/Hash.h"

namespace Quillmark::StoryTool {
namespace {

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string NodeName(const StorySource& source, const std::string& id) { return Quote(source.file + "#" + id); }

// A short label: the id and the start of the first language's text.
std::string Label(const StorySource& source, const SourceObject& object) {
  std::string label = object.id;
  const std::string* text = source.languages.empty() ? nullptr : object.text.For(source.languages[0]);
  if (text) {
    std::string shortText = text->size() > 40 ? text->substr(0, 37) + "..." : *text;
    label += "\n" + shortText;
  }
  return label;
}

bool IsStart(const SourceObject& object) {
  static const int32_t s_start = Platform::StringToHash("Start");
  for (const TagCondition& tag : object.tags) {
    if (tag.tag.hash == s_start && !tag.inverse) return true;
  }
  return false;
}

}  // namespace

std::string GraphWriter::Write(const std::vector<StorySource>& sources) {
  static const char* s_playerColours[] = {"#4a78c2", "#c2794a", "#4ac27d", "#a44ac2"};
  std::ostringstream out;
  out << "digraph story {\n  rankdir=TB;\n  node [fontname=\"DejaVu Sans\", fontsize=10];\n";
  for (size_t s = 0; s < sources.size(); ++s) {
    const StorySource& source = sources[s];
    out << "  subgraph cluster_" << s << " {\n    label=" << Quote(source.file) << ";\n";
    for (const SourceObject& object : source.objects) {
      std::string attributes = "label=" + Quote(Label(source, object));
      attributes += object.type == ObjectType::Node ? ", shape=box" : ", shape=ellipse";
      if (IsStart(object)) attributes += ", peripheries=2";
      bool ending = false;
      for (const SourceEffect& effect : object.effects) ending = ending || effect.className == "LaunchEnding";
      if (ending) {
        attributes += ", color=red, fontcolor=red";
      } else if (object.input && object.players != -1) {
        for (int p = 0; p < 4; ++p) {
          if (static_cast<uint32_t>(object.players) == (1u << p)) {
            attributes += std::string(", color=\"") + s_playerColours[p] + "\"";
          }
        }
      }
      if (object.input) attributes += ", style=bold";
      out << "    " << NodeName(source, object.id) << " [" << attributes << "];\n";
    }
    out << "  }\n";
    for (const SourceObject& object : source.objects) {
      for (const std::string& child : object.children) {
        out << "  " << NodeName(source, object.id) << " -> " << NodeName(source, child) << ";\n";
      }
      for (const SourceEffect& effect : object.effects) {
        if (effect.className != "LoadFile") continue;
        auto file = effect.fields.find("file");
        if (file == effect.fields.end()) continue;
        for (const StorySource& target : sources) {
          if (target.file != file->second.text) continue;
          for (const SourceObject& start : target.objects) {
            if (IsStart(start)) {
              out << "  " << NodeName(source, object.id) << " -> " << NodeName(target, start.id)
                  << " [style=dashed];\n";
            }
          }
        }
      }
    }
  }
  out << "}\n";
  return out.str();
}

}  // namespace Quillmark::StoryTool
