/*
 * Turns parsed story sources into Graphviz DOT text and reads back the coverage counts that can
 * label its edges. Write first puts a file's objects into their cluster, coloured by what Linter's
 * shape says about them, then adds the edges outside it, and ends with the legend. The small
 * helpers build the strings: quoted names, node labels, and the conditions and effects shown on an
 * edge. Coverage keys have the form "file#from -> to", which reading and writing must build alike
 * or the counts will not be found.
 */
#include "tools/story/GraphWriter.h"

#include <sstream>

#include "platform/Hash.h"
#include "tools/story/Linter.h"
#include "tools/story/Utf.h"

namespace Quillmark::StoryTool {
namespace {

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // A line break becomes the two characters \n, which DOT draws as a new line in a label; the
    // continue keeps the raw break out of the output.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The file is part of the name because DOT node names are global: the same id in two files must
// give two nodes. The quotes are needed since "#" and "/" cannot stand in a bare DOT name.
std::string NodeName(const StorySource& source, const std::string& id) { return Quote(source.file + "#" + id); }

// A short label: the id and the start of the first language's text.
std::string Label(const StorySource& source, const SourceObject& object) {
  std::string label = object.id;
  // Null when the source has no languages or the object has no text in the first one; the label is
  // then the id alone.
  const std::string* text = source.languages.empty() ? nullptr : object.text.For(source.languages[0]);
  if (text) {
    std::string shortText = text->size() > 40 ? text->substr(0, 37) + "..." : *text;
    label += "\n" + shortText;
  }
  return label;
}

bool IsStart(const SourceObject& object) {
  // Compared by hash rather than by name, so a start tag known only as "#<hash>" counts too. An
  // inverse Start tag does not make a start object.
  static const int32_t s_start = Platform::StringToHash("Start");
  for (const TagCondition& tag : object.tags) {
    if (tag.tag.hash == s_start && !tag.inverse) return true;
  }
  return false;
}

std::string Names(const std::vector<Symbol>& symbols) {
  std::string out;
  for (const Symbol& symbol : symbols) out += (out.empty() ? "" : ",") + symbol.name;
  return out;
}

// "met, !angry, trust >= 3": what an object needs to be offered.
std::string Conditions(const SourceObject& object) {
  std::string out;
  auto add = [&out](const std::string& item) { out += (out.empty() ? "" : ", ") + item; };
  for (const TagCondition& tag : object.tags) {
    // A plain Start tag is left out, as the doubled border already shows it; "!Start" stays
    // because it is a real condition.
    if (!IsStart(object) || tag.inverse || tag.tag.name != "Start") add((tag.inverse ? "!" : "") + tag.tag.name);
  }
  for (const CounterCondition& counter : object.counters) {
    // The symbol is a single UTF-16 unit, and the DOT text is UTF-8, so it is converted before
    // joining.
    std::string symbol = Utf16ToUtf8(std::u16string(1, counter.symbol));
    add(counter.counter.name + " " + symbol + " " + std::to_string(counter.value));
  }
  return out;
}

// One effect in a few words: "+met", "trust + 1", "-> Demo/Dawn", the class name for the rest.
std::string Summary(const SourceEffect& effect) {
  // Gives null for a field the effect does not set, so that an incomplete effect still gets a
  // summary, with "?" or 0 in the gap.
  auto field = [&effect](const char* name) -> const FieldValue* {
    auto found = effect.fields.find(name);
    return found == effect.fields.end() ? nullptr : &found->second;
  };
  const std::string& name = effect.className;
  std::string text = name;
  if (const FieldValue* tags = field("hashedTags")) {
    const std::string list = Names(tags->symbols);
    // The tests build on one another: the prefix picks the sign and the ending adds to it. A class
    // that begins with "Activate" and ends with "Amongst", with tags a and b and number 1, gives
    // "+a,b (1)". "Deactivate" does not match the first test, as the comparison minds case.
    if (name.starts_with("Activate")) text = "+" + list;
    if (name.starts_with("Deactivate")) text = "-" + list;
    if (name == "BanishTags") text = "ban " + list;
    if (name.ends_with("Amongst")) text += " (" + std::to_string(field("number") ? field("number")->integer : 0) + ")";
    if (name.ends_with("Random")) text += " (random)";
  } else if (name == "ActivateCounter" || name == "UpdateCounter") {
    const FieldValue* counter = field("hash");
    const FieldValue* value = field("effectValue");
    const FieldValue* op = field("operatorToUse");
    // Activating sets a value, so it is shown with "="; updating shows its own operator. The text
    // "counter" marks a value taken from another counter, shown by that counter's name instead of
    // a number.
    text = (counter ? counter->symbol.name : std::string("?")) + " " +
           (name == "ActivateCounter" ? std::string("=")
            : op                      ? Utf16ToUtf8(std::u16string(1, op->character))
                                      : "?") +
           " " +
           (!value                     ? "0"
            : value->text == "counter" ? value->symbol.name
                                       : std::to_string(value->integer));
  } else if (name == "DeactivateCounters") {
    text = "-" + (field("hashedCounters") ? Names(field("hashedCounters")->symbols) : std::string());
  } else if (name == "LoadFile") {
    text = "-> " + (field("file") ? field("file")->text : std::string("?"));
  } else if (name == "LaunchEnding") {
    text = "ENDING";
  }
  return effect.delayed ? text + " (after " + std::to_string(effect.delayed) + ")" : text;
}

// Describes the object the edge leads to, not the one it leaves. A child that needs met and
// activates angry gives "if met" and, on the next line, "do +angry"; either half is dropped when
// empty.
std::string EdgeLabel(const SourceObject& child) {
  std::string label;
  if (std::string conditions = Conditions(child); !conditions.empty()) label = "if " + conditions;
  std::string effects;
  for (const SourceEffect& effect : child.effects) effects += (effects.empty() ? "" : "; ") + Summary(effect);
  if (!effects.empty()) label += (label.empty() ? "" : "\n") + std::string("do ") + effects;
  return label;
}

// The legend's node names hold no "#", so they cannot clash with story nodes. The "cluster" prefix
// is what makes Graphviz draw the box.
void WriteLegend(std::ostringstream& out, bool details, bool coverage) {
  out << R"dot(  subgraph cluster_legend {
    label="Legend";
    fontsize=10;
    legend_start [label="start object", shape=box, peripheries=2];
    legend_node [label="node (silent)", shape=box];
    legend_line [label="line", shape=ellipse];
    legend_input [label="player's choice", shape=ellipse, style=bold, color="#4a78c2"];
    legend_ending [label="launches an ending", shape=ellipse, color=red, fontcolor=red];
    legend_dead [label="dead end, no ending", shape=ellipse, color=orange, fontcolor=orange, style=bold];
    legend_unreachable [label="unreachable", shape=ellipse, color=grey, fontcolor=grey, style=dotted];
    legend_start -> legend_line [label="child", fontsize=8];
    legend_line -> legend_node [style=dashed, label="LoadFile", fontsize=8];
)dot";
  if (details) out << "    legend_node -> legend_input [label=\"if conditions\\ndo effects\", fontsize=8];\n";
  if (coverage) {
    out << "    legend_never [label=\"never taken\", shape=plaintext, fontcolor=\"#d0006f\"];\n"
           "    legend_input -> legend_never [label=\"never\", fontsize=8, color=\"#d0006f\", fontcolor=\"#d0006f\", "
           "penwidth=2];\n";
  }
  out << "  }\n";
}

}  // namespace

GraphWriter::Coverage GraphWriter::ReadCoverage(const std::string& text, const std::string& path,
                                                Diagnostics& diagnostics) {
  Coverage coverage;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted before blank and comment lines are skipped, so that the reported line number matches
    // the file.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // The last " = " splits the line: "Demo/Dawn#a -> b = 12" stores 12 under "Demo/Dawn#a -> b".
    const size_t equals = line.rfind(" = ");
    int64_t taken = -1;
    if (equals != std::string::npos) {
      try {
        size_t used = 0;
        taken = std::stoll(line.substr(equals + 3), &used);
        // stoll stops at the first character that is not a digit, so "12x" would pass as 12;
        // requiring it to use the whole rest of the line rejects that.
        if (equals + 3 + used != line.size()) taken = -1;
      } catch (const std::exception&) {
      }
    }
    if (taken < 0 || line.find(" -> ") == std::string::npos) {
      diagnostics.Error({path, number, 1},
                        "not a coverage line 'file#object -> child = count' (write it with simulate --coverage)");
      continue;
    }
    // A repeated edge keeps its last count; counts are not added up.
    coverage[line.substr(0, equals)] = taken;
  }
  return coverage;
}

std::string GraphWriter::Write(const std::vector<StorySource>& sources, bool details, const Coverage* coverage) {
  static const char* s_playerColours[] = {"#4a78c2", "#c2794a", "#4ac27d", "#a44ac2"};
  std::ostringstream out;
  out << "digraph story {\n  rankdir=TB;\n  node [fontname=\"DejaVu Sans\", fontsize=10];\n";
  for (size_t s = 0; s < sources.size(); ++s) {
    const StorySource& source = sources[s];
    out << "  subgraph cluster_" << s << " {\n    label=" << Quote(source.file) << ";\n";
    // The shape's reachable and deadEnd are indexed like source.objects.
    const Linter::Shape shape = Linter::ShapeOf(source);
    for (size_t i = 0; i < source.objects.size(); ++i) {
      const SourceObject& object = source.objects[i];
      std::string attributes = "label=" + Quote(Label(source, object));
      attributes += object.type == ObjectType::Node ? ", shape=box" : ", shape=ellipse";
      if (IsStart(object)) attributes += ", peripheries=2";
      bool ending = false;
      for (const SourceEffect& effect : object.effects) ending = ending || effect.className == "LaunchEnding";
      // The first case that fits gives the colour: unreachable hides an ending, an ending hides a
      // dead end, and the player's colour comes last.
      if (!shape.reachable[i]) {
        attributes += ", color=grey, fontcolor=grey";
      } else if (ending) {
        attributes += ", color=red, fontcolor=red";
      } else if (shape.deadEnd[i]) {
        attributes += ", color=orange, fontcolor=orange";
      } else if (object.input && object.players != -1) {
        for (int p = 0; p < 4; ++p) {
          // Only a mask with exactly one bit set gets a colour: 4 matches p = 2 and takes the
          // third colour, while 3, two players, matches none.
          if (static_cast<uint32_t>(object.players) == (1u << p)) {
            attributes += std::string(", color=\"") + s_playerColours[p] + "\"";
          }
        }
      }
      // Written as one style attribute, because a second one on the same node would replace the
      // first; hence the combined "dotted,bold".
      if (!shape.reachable[i])
        attributes += object.input ? ", style=\"dotted,bold\"" : ", style=dotted";
      else if (object.input || shape.deadEnd[i])
        attributes += ", style=bold";
      out << "    " << NodeName(source, object.id) << " [" << attributes << "];\n";
    }
    out << "  }\n";
    // Edges come after the cluster is closed. DOT puts a node named inside a subgraph into it, so
    // a file switch written there would draw the other file's start object into this cluster.
    for (const SourceObject& object : source.objects) {
      for (const std::string& child : object.children) {
        out << "  " << NodeName(source, object.id) << " -> " << NodeName(source, child);
        // Null when the child is not in this source; the edge is still written, but without
        // details.
        const SourceObject* target = source.Find(child);
        std::string label = details && target ? EdgeLabel(*target) : std::string();
        std::string attributes;
        if (coverage) {
          auto count = coverage->find(source.file + "#" + object.id + " -> " + child);
          // An edge absent from the coverage counts as never taken. A count of 12 on an edge
          // labelled "if met" gives "12x" above "if met".
          const int64_t taken = count == coverage->end() ? 0 : count->second;
          label =
              (taken == 0 ? std::string("never") : std::to_string(taken) + "x") + (label.empty() ? "" : "\n" + label);
          if (taken == 0) attributes = ", color=\"#d0006f\", fontcolor=\"#d0006f\", penwidth=2";
        }
        out << (label.empty() ? "" : " [label=" + Quote(label) + ", fontsize=8" + attributes + "]") << ";\n";
      }
      for (const SourceEffect& effect : object.effects) {
        if (effect.className != "LoadFile") continue;
        auto file = effect.fields.find("file");
        if (file == effect.fields.end()) continue;
        // Only files among the given sources can be linked; a switch to another file draws no
        // edge.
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
  WriteLegend(out, details, coverage != nullptr);
  out << "}\n";
  return out.str();
}

}  // namespace Quillmark::StoryTool
