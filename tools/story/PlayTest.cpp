/*
 * Runs the tests of one YAML file against a simulated story and reports what did not hold. Run
 * loads the file, ReadStory turns the named sources into a simulator, and RunTest then plays each
 * test's choices and hands the outcome to Check. Failures are recorded as errors in the caller's
 * diagnostics, and a test passes when it has added none.
 */
#include "tools/story/PlayTest.h"

#include <yaml-cpp/yaml.h>

#include <filesystem>

#include "tools/story/Compiler.h"
#include "tools/story/IndexLock.h"
#include "tools/story/Linter.h"
#include "tools/story/Simulator.h"
#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {
namespace {

constexpr size_t kTranscriptAround = 8;

// yaml-cpp counts lines and columns from 0, the diagnostics from 1; a node without a position
// gives 0, 0.
SourceLocation At(const std::string& path, const YAML::Node& node) {
  const YAML::Mark mark = node.Mark();
  if (mark.is_null()) return {path, 0, 0};
  return {path, mark.line + 1, mark.column + 1};
}

// Lets a single value stand for a list of one, so "tags: met" reads like "tags: [met]". An absent
// key or a map gives no items.
std::vector<YAML::Node> Items(const YAML::Node& node) {
  std::vector<YAML::Node> items;
  // Comes first because yaml-cpp can throw when an invalid node is asked for its type.
  if (!node.IsDefined()) return items;
  if (node.IsSequence()) {
    for (const YAML::Node& item : node) items.push_back(item);
  } else if (node.IsScalar()) {
    items.push_back(node);
  }
  return items;
}

std::string Transcript(const PlayedGame& game) {
  std::string text = "  transcript";
  // With 20 lines this starts at 12 and shows the last 8. The comparison keeps the unsigned
  // subtraction from wrapping on a short transcript.
  const size_t from = game.transcript.size() > kTranscriptAround ? game.transcript.size() - kTranscriptAround : 0;
  text += from > 0 ? " (last " + std::to_string(kTranscriptAround) + " lines):" : ":";
  if (game.transcript.empty()) text += " (nothing shown)";
  for (size_t i = from; i < game.transcript.size(); ++i) text += "\n    " + game.transcript[i];
  return text;
}

// "Demo/Dawn#arrest" ends as "arrest" does: an ending may be named by its id alone.
bool SameObject(const std::string& full, const std::string& wanted) {
  if (full == wanted) return true;
  const size_t hash = full.find('#');
  return hash != std::string::npos && full.substr(hash + 1) == wanted;
}

class FileRun {
 public:
  FileRun(std::string path, std::ostream& out, Diagnostics& diagnostics)
      : m_path(std::move(path)), m_out(out), m_diagnostics(diagnostics) {}

  // Returns the number of failed tests, or 1 when the file or its story cannot be used and no test
  // ran.
  int Run() {
    YAML::Node root;
    try {
      // BadFile derives from Exception, so its handler has to stand first to give an unreadable
      // file its own message.
      root = YAML::LoadFile(m_path);
    } catch (const YAML::BadFile&) {
      m_diagnostics.Error({m_path, 0, 0}, "cannot read the play-test file");
      return 1;
    } catch (const YAML::Exception& fault) {
      m_diagnostics.Error({m_path, fault.mark.line + 1, fault.mark.column + 1}, "YAML: " + fault.msg);
      return 1;
    }
    if (!root.IsMap() || !root["story"] || !root["tests"] || !root["tests"].IsSequence()) {
      m_diagnostics.Error(At(m_path, root), "a play-test file is a map with 'story' (the sources) and 'tests'");
      return 1;
    }
    if (!ReadStory(root["story"])) return 1;
    // A seed that is no whole number falls back to 1. The result is the default for tests without
    // a seed of their own.
    const int32_t seed = root["seed"] ? root["seed"].as<int32_t>(1) : 1;
    int failures = 0;
    for (const YAML::Node& test : root["tests"]) failures += RunTest(test, seed) ? 0 : 1;
    return failures;
  }

 private:
  bool ReadStory(const YAML::Node& story) {
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    std::vector<StorySource> sources;
    for (const YAML::Node& item : Items(story)) {
      // Relative to the test file's folder: "../story/dawn.yaml" named in "tests/dawn.yaml"
      // becomes "story/dawn.yaml".
      const std::string source = (folder / item.Scalar()).lexically_normal().string();
      if (auto read = SourceReader::ReadFile(source, m_diagnostics)) sources.push_back(std::move(*read));
    }
    // Said only when reading reported nothing, so an unreadable source is not blamed twice.
    if (sources.empty() && !m_diagnostics.HasErrors())
      m_diagnostics.Error(At(m_path, story), "'story' names no source (paths are relative to the play-test file)");
    // Empty options leave out the skin, coded-word, language and resource checks, which need data
    // a test file does not give.
    for (const StorySource& source : sources) Linter::CheckErrors(source, {}, m_diagnostics);
    if (m_diagnostics.HasErrors()) return false;
    // The indices of the compiled files, so that a test plays what the game plays.
    for (StorySource& source : sources) {
      Diagnostics lockFaults;
      std::optional<IndexLock> lock = IndexLock::Read(IndexLock::PathFor(source.sourcePath), lockFaults);
      Compiler::AssignIndices(source, lock ? &*lock : nullptr);
    }
    // The sources are moved away here, so their indices must be assigned before.
    m_simulator = std::make_unique<Simulator>(std::move(sources));
    return true;
  }

  void Fail(const std::string& name, const YAML::Node& where, const std::string& what, const PlayedGame& game) {
    m_diagnostics.Error(At(m_path, where), "test '" + name + "': " + what + "\n" + Transcript(game));
  }

  bool RunTest(const YAML::Node& test, int32_t seed) {
    // A test without a name goes by its line, counted from 1.
    const std::string name = test["name"] ? test["name"].Scalar() : "line " + std::to_string(test.Mark().line + 1);
    ScriptedGame script;
    script.seed = test["seed"] ? test["seed"].as<int32_t>(seed) : seed;
    for (const YAML::Node& choice : Items(test["choices"]))
      script.choices.push_back({choice.Scalar(), At(m_path, choice)});
    const PlayedGame game = m_simulator->Play(script);
    // The diagnostics may already hold errors from earlier tests, so the count is compared rather
    // than tested against zero.
    const size_t before = m_diagnostics.ErrorCount();
    if (game.refused) {
      std::string offered;
      for (const std::string& o : game.offered) offered += (offered.empty() ? "" : ", ") + o;
      // The refused position indexes both lists, as script.choices was filled from the same Items
      // in the same order. The expectations are not checked after a refusal.
      Fail(name, Items(test["choices"])[*game.refused],
           "choice '" + script.choices[*game.refused].wanted + "' is not offered (" +
               (offered.empty() ? std::string(game.ending ? "the game has ended" : "nothing is offered")
                                : "offered: " + offered) +
               ")",
           game);
    } else {
      Check(name, test["expect"], game);
    }
    const bool passed = m_diagnostics.ErrorCount() == before;
    m_out << (passed ? "ok   " : "FAIL ") << m_path << ": " << name << "\n";
    return passed;
  }

  // Keys left out are not checked, and one mismatch does not stop the others from being reported.
  void Check(const std::string& name, const YAML::Node& expect, const PlayedGame& game) {
    if (!expect) return;
    if (const YAML::Node ending = expect["ending"]) {
      const std::string wanted = ending.Scalar();
      // "none" and "any" are reserved words here. The order of the branches matters: the last one
      // may dereference the ending because the one before it caught a game without one.
      if (wanted == "none" && game.ending) {
        Fail(name, ending, "no ending expected, the game ended at '" + *game.ending + "'", game);
      } else if (wanted != "none" && !game.ending) {
        Fail(name, ending, "ending '" + wanted + "' expected, the game has not ended", game);
      } else if (wanted != "none" && wanted != "any" && !SameObject(*game.ending, wanted)) {
        Fail(name, ending, "ending '" + wanted + "' expected, the game ended at '" + *game.ending + "'", game);
      }
    }
    if (const YAML::Node file = expect["file"]; file && file.Scalar() != game.currentFile) {
      Fail(name, file, "story file '" + file.Scalar() + "' expected, the game is in '" + game.currentFile + "'", game);
    }
    for (const YAML::Node& tag : Items(expect["tags"])) {
      std::string tagName = tag.Scalar();
      // Unquoted, "!met" is a YAML tag on an empty value.
      if (tagName.empty() && tag.Tag().size() > 1 && tag.Tag()[0] == '!') tagName = tag.Tag();
      const bool inverse = !tagName.empty() && tagName[0] == '!';
      if (inverse) tagName.erase(0, 1);
      auto found = game.activeTags.find(Symbol::FromName(tagName).hash);
      // A tag held with the value 0 counts as inactive, just like one that is absent.
      const bool active = found != game.activeTags.end() && found->second != 0;
      // Equality is failure in both directions: "met" while inactive is false and false, "!met"
      // while active is true and true.
      if (active == inverse) {
        Fail(name, tag,
             "tag '" + tagName + "' expected " + (inverse ? "inactive" : "active") + ", it is " +
                 (active ? "active" : "not active"),
             game);
      }
    }
    if (const YAML::Node counters = expect["counters"]; counters && counters.IsMap()) {
      for (const auto& entry : counters) {
        const std::string counter = entry.first.Scalar();
        const int32_t value = game.counter(Symbol::FromName(counter).hash);
        // Compared as text, so an expected "05" does not match the value 5.
        if (std::to_string(value) != entry.second.Scalar()) {
          Fail(name, entry.second,
               "counter '" + counter + "' expected " + entry.second.Scalar() + ", it is " + std::to_string(value) +
                   (value == -1 ? " (-1: it does not exist)" : ""),
               game);
        }
      }
    }
    for (const YAML::Node& shown : Items(expect["shown"])) {
      bool seen = false;
      // Any part of a line will do, case included, and the whole transcript is searched, not just
      // the lines a failure quotes.
      for (const std::string& line : game.transcript) seen = seen || line.find(shown.Scalar()) != std::string::npos;
      if (!seen) Fail(name, shown, "no line shown holds \"" + shown.Scalar() + "\"", game);
    }
  }

  std::string m_path;
  std::ostream& m_out;
  Diagnostics& m_diagnostics;
  // Null until ReadStory succeeds, so RunTest must not come before it.
  std::unique_ptr<Simulator> m_simulator;
};

}  // namespace

int PlayTest::RunFile(const std::string& path, std::ostream& out, Diagnostics& diagnostics) {
  return FileRun(path, out, diagnostics).Run();
}

}  // namespace Quillmark::StoryTool
