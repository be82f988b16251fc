/*
 * Runs the commands of the story tool. RunCommand looks the first argument up in a table and hands
 * the rest to a handler, which parses them with Arguments, reads its inputs, collects faults in a
 * Diagnostics and returns the exit status. Handlers throw std::invalid_argument for a wrong
 * command line and other exceptions for failures at work; RunCommand turns these into statuses 2
 * and 1. Most of the work is done by other classes, while the order of the steps, the choice of
 * defaults and the decision whether anything may be written are made here.
 */
#include "tools/story/Commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <yaml-cpp/yaml.h>

#include "tools/story/Arguments.h"
#include "tools/story/CastFile.h"
#include "tools/story/CodedWordsSource.h"
#include "tools/story/Compiler.h"
#include "tools/story/Decompiler.h"
#include "tools/story/GraphWriter.h"
#include "tools/story/Graphviz.h"
#include "tools/story/Linter.h"
#include "tools/story/PlaySession.h"
#include "tools/story/PlayTest.h"
#include "tools/story/SaveChecker.h"
#include "tools/story/SettingsSource.h"
#include "tools/story/Simulator.h"
#include "tools/story/SourceReader.h"
#include "tools/story/SourceWriter.h"
#include "tools/story/TextResources.h"
#include "tools/story/TranslationTable.h"

namespace Quillmark::StoryTool {
namespace {

// Each command's usage, shown by "COMMAND --help" and, all together, by "--help".
const std::vector<std::pair<std::string, std::string>>& Usages() {
  // The order here is the order "--help" prints. Names must match the keys of the command table in
  // RunCommand, because the help of one command is found by comparing the two.
  static const std::vector<std::pair<std::string, std::string>> s_usages = {
      {"compile", R"(  compile SOURCE...        story sources -> Files/{path}/{name}_{index}.bytes and _infos.bytes
      --out ROOT           the resource root to write into (default: the --resources root)
      --resources DIR      the game's resources to check names against (default: found from the sources)
      --mode MODE          Protobuf (default) or NETBinary
      --frozen-lock        fail when an index lock would change (CI)
      --no-lock            indices are source positions; no lock is read or written
      --quiet              do not print lint's warnings
      --skins FILE --coded-words FILE --settings FILE   (checked as lint checks them)
)"},
      {"lint", R"(  lint SOURCE...           errors and warnings of the sources of one story
      --skins FILE         skin list (content/skins/skins.yaml) to check skins against
      --coded-words FILE   coded-words source to check coded words against
      --settings FILE      engine settings (content/settings/engine.yaml): languages as in "Languages"
      --mode MODE          the serialization mode the files will use (Protobuf or NETBinary)
      --resources DIR      the game's resources: backgrounds, sounds, skins... must be there
                           (default: a resources/ or build/resources/ folder above the sources)
      --werror             warnings fail too
)"},
      {"simulate", R"(  simulate SOURCE...       seeded playthroughs by bots through the engine's Story
      --runs N (1000) --seed S (1) --max-steps N (5000) --max-punchlines N (4)
      --bot random|priority   --start FILE (default: the first source's file)
      --coverage FILE      every choice edge with how often it was taken (- for stdout), and
                           the edges never taken in the report
)"},
      {"graph", R"(  graph SOURCE...          Graphviz DOT of the story (-o FILE, default stdout)
      --details            conditions and effects on the edges, with a legend
      --coverage FILE      what simulate --coverage wrote: counts on the edges, never-taken ones magenta
      --svg                render with Graphviz's dot into SVG
)"},
      {"decompile", R"(  decompile FILE           story files -> source (-o FILE, default stdout)
      --root ROOT --mode MODE --lock LOCKFILE --languages A,B
)"},
      {"extract", R"(  extract SOURCE...        texts of one language -> translation table (-o FILE)
      --lang LANG (to translate into) --from LANG (default: the first language) --format po|csv
)"},
      {"merge", R"(  merge SOURCE...          translation table -> the sources, changing only the merged strings
      --lang LANG --table FILE --format po|csv --out-dir DIR (default: in place)
      --from LANG          the language translated from (default: the first language)
      --fuzzy keep         skip and mark the translations whose source text changed (default: refuse)
)"},
      {"play", R"(  play SOURCE...           compile into a copy of the game's resources and play at once (terminal)
      --watch              recompile when a source changes; the game resumes where it stood
      --from ID --tags A,B --counter NAME=VALUE,...   start at an object, in a chosen state
      --resources DIR --game PROGRAM (default: the build's quillmark, else the PATH's)
      and every option of `quillmark play`: --ui --story --player --lang --data-dir --seed --new
      --pace --quiet-scenery --transcript --choose --autoplay --answer --screenshots;
      after --, any option of the game as it is
)"},
      {"test",
       R"(  test FILE...             play-tests (YAML): seeded games by the choices given, and what must hold after
)"},
      {"check-save", R"(  check-save SAVE          whether a save file still resolves against the story files
      --root ROOT --mode MODE --locks DIR (the sources' folder, default content/stories when there)
)"},
      {"coded-words", "  coded-words SOURCE -o FILE   coded-words source (YAML) -> the CodedWords XML resource\n"},
      {"settings", "  settings SOURCE -o FILE      engine settings (YAML) -> the NRBF \"Settings\" resource\n"},
      {"achievements",
       "  achievements SOURCE -o FILE  achievement table (YAML) -> the NRBF \"Data/achievements\" resource\n"},
      {"texts",
       "  texts SOURCE --out ROOT      interface texts (YAML) -> Data/Text/<Language>.xml and Data/Text/system.xml\n"},
      {"backgrounds",
       "  backgrounds SOURCE -o FILE   background display names (YAML) -> the \"Backgrounds\" XML document\n"},
  };
  return s_usages;
}

std::string Usage() {
  std::string text =
      "usage: quillmark-story COMMAND [OPTIONS] ...\n       quillmark-story COMMAND --help\n\nCommands:\n";
  for (const auto& [name, usage] : Usages()) text += usage;
  return text;
}

// A source that cannot be read is left out, so the result may be shorter than the list of paths
// and positions in the two need not match. Callers look at the diagnostics before relying on the
// story being whole.
std::vector<StorySource> ReadSources(const std::vector<std::string>& paths, Diagnostics& diagnostics) {
  std::vector<StorySource> sources;
  for (const std::string& path : paths) {
    if (auto source = SourceReader::ReadFile(path, diagnostics)) sources.push_back(std::move(*source));
  }
  return sources;
}

// Falls back to Protobuf when the option is not given. An unknown name is a usage fault, so it
// ends the command with status 2.
SerializationMode Mode(const Arguments& args) {
  std::string text = args.Option("mode", "Protobuf");
  auto mode = ParseSerializationMode(text);
  if (!mode) throw std::invalid_argument("--mode is Protobuf or NETBinary, not '" + text + "'");
  return *mode;
}

// Throws when the file cannot be opened, which ends the command with status 1. Binary mode keeps
// line endings, which matters to Merge, where the text read is edited and written back.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes the missing folders first. A bare file name has no parent path, and there is then no
// folder to make. The stream is tested after the write, so a file that could not be opened and a
// write that failed end in the same exception.
void WriteFileText(const std::string& path, const std::string& text) {
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

// Without the "output" option the text goes to the command's output stream, so the handlers that
// call this print nothing else there.
void WriteOutput(const Arguments& args, const std::string& text, std::ostream& out) {
  std::optional<std::string> path = args.Option("output");
  if (!path) {
    out << text;
    return;
  }
  WriteFileText(*path, text);
}

// The names of a skin list: {skins: [{name: ...}], pictureSkins: [{name: ...}]}.
std::set<std::string> ReadSkinNames(const std::string& path, Diagnostics& diagnostics) {
  std::set<std::string> names;
  try {
    YAML::Node root = YAML::LoadFile(path);
    for (const char* list : {"skins", "pictureSkins"}) {
      // A list the file does not have gives nothing to iterate, so either of the two may be
      // absent. Entries without a name are passed over.
      for (const YAML::Node& skin : root[list]) {
        if (skin["name"]) names.insert(skin["name"].Scalar());
      }
    }
  } catch (const YAML::Exception& fault) {
    diagnostics.Error({path, fault.mark.line + 1, fault.mark.column + 1}, "skin list: " + fault.msg);
  }
  return names;
}

// The game's "Languages" setting of an engine settings source, with its place.
void ReadGameLanguages(const std::string& path, LintOptions& options, Diagnostics& diagnostics) {
  try {
    YAML::Node root = YAML::LoadFile(path);
    const YAML::Node languages = root["Languages"];
    if (!languages || !languages.IsSequence()) {
      // There is no list to point at, so the fault is placed at the start of the file.
      diagnostics.Error({path, 1, 1},
                        "the settings have no \"Languages\" list to check the stories' languages against");
      return;
    }
    // Makes the list present before filling it. An empty "Languages" list thus differs from no
    // settings at all, where gameLanguages stays unset.
    options.gameLanguages.emplace();
    for (const YAML::Node& language : languages) options.gameLanguages->push_back(language.Scalar());
    options.gameLanguagesWhere = {path, languages.Mark().line + 1, languages.Mark().column + 1};
  } catch (const YAML::BadFile&) {
    diagnostics.Error({path, 0, 0}, "cannot read the settings file");
  } catch (const YAML::Exception& fault) {
    diagnostics.Error({path, fault.mark.line + 1, fault.mark.column + 1}, "settings: " + fault.msg);
  }
}

// The game's resources to check names against: --resources, else the ones found from the first
// source's folder up (a "resources" folder, or the project's build/resources).
std::optional<GameResources> ReadResources(const Arguments& args) {
  // A folder named by hand must exist, and a wrong one is a usage fault. When the option is
  // absent, finding nothing is no fault and the caller gets an empty result, which Play refuses
  // and the lint options accept.
  if (auto root = args.Option("resources")) {
    if (!std::filesystem::is_directory(*root))
      throw std::invalid_argument("--resources names no folder: '" + *root + "'");
    return GameResources::Read(*root);
  }
  // The search starts from the folder of the first source alone; without a source there is nowhere
  // to start. Compile and Lint turn down an empty list themselves.
  if (args.positional().empty()) return std::nullopt;
  if (auto found = GameResources::Find(std::filesystem::path(args.positional()[0]).parent_path()))
    return GameResources::Read(*found);
  return std::nullopt;
}

// Tells the author that a run without faults did not cover these names. It prints nothing when
// resources were found.
void NoteUncheckedNames(const LintOptions& options, std::ostream& out) {
  if (options.resources) return;
  out << "note: backgrounds, characters, pictures, music, sounds, cutscenes, map places, skins and coded words "
         "were not checked: no resource root (give --resources DIR)\n";
}

// Gathers what lint compares names against. Each part stays unset unless its option was given or,
// for resources, a root was found. Faults in these files go to the caller's diagnostics, so they
// count as errors of the command.
LintOptions ReadLintOptions(const Arguments& args, Diagnostics& diagnostics) {
  LintOptions options;
  options.resources = ReadResources(args);
  if (auto settings = args.Option("settings")) ReadGameLanguages(*settings, options, diagnostics);
  if (auto skins = args.Option("skins")) options.skins = ReadSkinNames(*skins, diagnostics);
  if (auto words = args.Option("coded-words")) {
    // A dictionary that could not be read leaves codedWords unset, which is not the same as a
    // dictionary without words.
    if (auto source = CodedWordsSource::Read(*words, diagnostics)) options.codedWords = source->Keys();
  }
  // Set here just when the option is given, so that Lint without a mode keeps the default of
  // LintOptions. Compile always has a mode and sets the field itself afterwards.
  if (args.Option("mode")) options.protobuf = Mode(args) == SerializationMode::Protobuf;
  return options;
}

// Prints everything collected and derives the exit status from it. With no errors and three
// warnings the status is 0, or 1 when warningsFail is set, as Lint does for --werror.
int Report(const Diagnostics& diagnostics, std::ostream& err, bool warningsFail = false) {
  err << diagnostics.ToString();
  if (diagnostics.HasErrors()) return 1;
  return warningsFail && diagnostics.WarningCount() > 0 ? 1 : 0;
}

// Reads all sources, lints them as one story, then compiles them one by one. Errors from reading
// or from the checks across sources stop it before the first compile. The faults pass through
// three collections: lint for the whole story, one for each source, and diagnostics for what is
// shown and decides the status.
int Compile(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"out", "mode", "skins", "coded-words", "settings", "resources"},
                 {"frozen-lock", "no-lock", "quiet"});
  Diagnostics diagnostics;
  CompileOptions options;
  options.mode = Mode(args);
  // Story files belong in a resource root beside the game's other resources: never a folder made up.
  const std::optional<std::string> root = args.Option("out") ? args.Option("out") : args.Option("resources");
  if (!root)
    throw std::invalid_argument(
        "compile needs --out ROOT, the resource root to write the story files into "
        "(the game's, such as build/resources)");
  options.root = *root;
  // The first match wins, so --no-lock takes effect even when --frozen-lock is given too.
  options.lock = args.Flag("no-lock")       ? LockPolicy::Ignore
                 : args.Flag("frozen-lock") ? LockPolicy::Frozen
                                            : LockPolicy::Update;
  options.lint = ReadLintOptions(args, diagnostics);
  // ReadLintOptions sets this field just when --mode was typed. Repeating it here makes lint check
  // for the mode really used, including the default one.
  options.lint.protobuf = options.mode == SerializationMode::Protobuf;
  if (args.positional().empty()) throw std::invalid_argument("compile needs at least one source");
  // Lint's warnings across the whole story, where authors look; its errors come from each compile.
  Diagnostics lint;
  // Read into a collection of their own, because warnings are subject to --quiet while errors are
  // not.
  std::vector<StorySource> sources = ReadSources(args.positional(), lint);
  // At this point lint holds nothing but the faults of reading. Copying its errors has to happen
  // before Linter::Check adds its own, which would otherwise be shown here and again by the
  // compile of each source.
  for (const Diagnostic& d : lint.all()) {
    if (d.severity == Severity::Error) diagnostics.Error(d.where, d.message);
  }
  Linter::Check(sources, options.lint, lint);
  // Goes straight to diagnostics: it looks at the sources together, which the compile of a single
  // source cannot do. What it reports is therefore not filtered by --quiet, and its errors stop
  // the compile below.
  Linter::CheckAcross(sources, diagnostics);
  if (!args.Flag("quiet")) {
    // Now lint holds the warnings of reading and of the check, and both are passed on. Errors the
    // check added are left behind here, as each compile reports them.
    for (const Diagnostic& d : lint.all()) {
      if (d.severity == Severity::Warning) diagnostics.Warning(d.where, d.message);
    }
  }
  int compiled = 0;
  if (!diagnostics.HasErrors()) {
    for (StorySource& source : sources) {
      // A fresh collection for each source lets the errors be copied in every case and the
      // warnings be dropped under --quiet. The loop goes on after a failed source, so one run
      // shows the errors of all of them.
      Diagnostics one;
      if (Compiler::Compile(source, options, one)) ++compiled;
      for (const Diagnostic& d : one.all()) {
        if (d.severity == Severity::Error)
          diagnostics.Error(d.where, d.message);
        else if (!args.Flag("quiet"))
          diagnostics.Warning(d.where, d.message);
      }
    }
    // Needs the whole list at once, because a source may take its people from another one in its
    // folder. After a failed compile the cast files stay as they were.
    if (!diagnostics.HasErrors()) CastFile::WriteAll(sources, options.root);
  }
  int status = Report(diagnostics, err);
  NoteUncheckedNames(options.lint, out);
  // The total is the number of paths given, not of sources read: with three paths of which one is
  // unreadable, it says 0 of 3, since a reading error stops the compile.
  out << "compiled " << compiled << " of " << args.positional().size() << " source(s) into " << options.root.string()
      << "\n";
  return status;
}

// Collects all faults in one Diagnostics. Unlike Compile it does not stop at a source that cannot
// be read, so the remaining ones are still checked in the same run.
int Lint(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"skins", "coded-words", "mode", "settings", "resources"}, {"werror"});
  if (args.positional().empty()) throw std::invalid_argument("lint needs at least one source");
  Diagnostics diagnostics;
  LintOptions options = ReadLintOptions(args, diagnostics);
  std::vector<StorySource> sources = ReadSources(args.positional(), diagnostics);
  Linter::Check(sources, options, diagnostics);
  int status = Report(diagnostics, err, args.Flag("werror"));
  NoteUncheckedNames(options, out);
  out << args.positional().size() << " source(s): " << diagnostics.ErrorCount() << " error(s), "
      << diagnostics.WarningCount() << " warning(s)\n";
  return status;
}

// Plays the story many times with bots. The sources must be free of errors first; then they get
// their indices and are moved into the Simulator. The status is 1 when a run got stuck or looped,
// so a build can fail on it.
int Simulate(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"runs", "seed", "max-steps", "max-punchlines", "bot", "start", "coverage"}, {});
  SimulationOptions options;
  // The bounds handed to Number keep each value within the type it is cast to, so the casts here
  // cannot cut anything off.
  options.runs = static_cast<int>(args.Number("runs", 1000, 1, 100000000));
  options.seed = static_cast<int32_t>(args.Number("seed", 1, INT32_MIN, INT32_MAX));
  options.maxSteps = static_cast<int>(args.Number("max-steps", 5000, 10, 100000000));
  options.maxPunchlines = static_cast<uint32_t>(args.Number("max-punchlines", 4, 0, 1000));
  std::string bot = args.Option("bot", "random");
  if (bot != "random" && bot != "priority") throw std::invalid_argument("--bot is random or priority");
  options.policy = bot == "random" ? BotPolicy::Random : BotPolicy::Priority;
  options.startFile = args.Option("start", "");
  if (args.positional().empty()) throw std::invalid_argument("simulate needs the story's sources");

  Diagnostics diagnostics;
  std::vector<StorySource> sources = ReadSources(args.positional(), diagnostics);
  // Warnings do not matter for playing, so just the errors are looked for, with default lint
  // options: no resources, skins or coded words are compared.
  for (const StorySource& source : sources) Linter::CheckErrors(source, {}, diagnostics);
  if (diagnostics.HasErrors()) return Report(diagnostics, err);
  // Play with the indices the compiled files have, so reports match the shipped story.
  for (StorySource& source : sources) {
    Diagnostics lockFaults;
    std::optional<IndexLock> lock = IndexLock::Read(IndexLock::PathFor(source.sourcePath), lockFaults);
    // A story without a readable lock is still played: the null pointer stands for "no lock", and
    // the faults of reading it are not shown.
    Compiler::AssignIndices(source, lock ? &*lock : nullptr);
  }
  // The sources are moved away here, so nothing below may use them; what follows works from the
  // report alone.
  SimulationReport report = Simulator(std::move(sources)).Run(options);
  out << report.ToText();
  if (auto coverage = args.Option("coverage")) {
    out << report.NeverTakenText();
    // With "-" the edges follow the report on the output stream. Any other value is a file name,
    // and the printed line shows the graph command that takes the file.
    if (*coverage == "-") {
      out << report.EdgesText();
    } else {
      WriteFileText(*coverage, report.EdgesText());
      out << "Every choice edge with its count: " << *coverage << " (graph --coverage " << *coverage << ")\n";
    }
  }
  return report.stuck.empty() && report.loops.empty() ? 0 : 1;
}

// Draws the sources as read, without linting them. Errors from the sources or the coverage file
// stop it before any output, so a partial graph is not written.
int Graph(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"output", "coverage"}, {"details", "svg"});
  if (args.positional().empty()) throw std::invalid_argument("graph needs the story's sources");
  Diagnostics diagnostics;
  std::vector<StorySource> sources = ReadSources(args.positional(), diagnostics);
  std::optional<GraphWriter::Coverage> coverage;
  if (auto path = args.Option("coverage")) coverage = GraphWriter::ReadCoverage(ReadText(*path), *path, diagnostics);
  if (diagnostics.HasErrors()) return Report(diagnostics, err);
  // The null pointer stands for "no coverage given", which differs from a coverage file without
  // entries.
  const std::string dot = GraphWriter::Write(sources, args.Flag("details"), coverage ? &*coverage : nullptr);
  WriteOutput(args, args.Flag("svg") ? RenderSvg(dot) : dot, out);
  return 0;
}

// Empty items are dropped, so "A,,B," gives A and B. Spaces are kept: "A, B" gives "A" and " B".
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream parts(text);
  for (std::string item; std::getline(parts, item, ',');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// Rebuilds one source from a story's files, one set of objects per language, with the ids and
// language names a lock can add. The language list is settled before anything uses it, because the
// objects and the cast texts are both matched to languages by position.
int Decompile(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"root", "mode", "lock", "languages", "output"}, {});
  if (args.positional().size() != 1) throw std::invalid_argument("decompile takes one story file path");
  const std::string file = args.positional()[0];
  // Checked before any file is opened, as the path is joined to the resource root to find the
  // files.
  if (!StoryFiles::IsSafePath(file)) throw std::invalid_argument("'" + file + "' is not a story file path");
  const StoryFiles files(args.Option("root", "resources"), Mode(args));
  Diagnostics diagnostics;
  std::optional<IndexLock> lock;
  if (auto path = args.Option("lock")) {
    lock = IndexLock::Read(*path, diagnostics);
    // IndexLock::Read can return nothing without reporting a fault. A lock named by hand has to
    // exist, so that case is made an error here.
    if (!lock && !diagnostics.HasErrors()) diagnostics.Error({*path, 0, 0}, "cannot read the lock file");
  }
  if (diagnostics.HasErrors()) return Report(diagnostics, err);
  Decompiler::Input input;
  input.file = file;
  input.players = files.ReadPlayers(file);
  input.lock = lock ? &*lock : nullptr;
  // The number of language files found decides how many languages the source gets. Zero means the
  // story is not there, and the message then shows the path expected for the first language.
  const int count = files.CountLanguages(file);
  if (count == 0) throw std::runtime_error("no story file " + files.ObjectsPath(file, 0).string());
  // Names typed by hand come first, then those of the lock. With neither, the list starts empty
  // and is filled with numbered names below.
  input.languages = args.Option("languages") ? SplitList(*args.Option("languages"))
                    : lock                   ? lock->languages()
                                             : std::vector<std::string>();
  // With three language files and "--languages English" the list becomes English, Language1,
  // Language2. The number is the index of the file.
  for (int l = static_cast<int>(input.languages.size()); l < count; ++l)
    input.languages.push_back("Language" + std::to_string(l));
  // Drops the names beyond the files found, for example when the lock lists four languages and two
  // files exist.
  input.languages.resize(static_cast<size_t>(count));
  std::vector<IStory::ObjectList> objects;
  for (int l = 0; l < count; ++l) objects.push_back(files.ReadObjects(file, l));
  // The pointers are taken in a second loop, once the vector has its final size. Taken while it
  // was still growing, they would dangle after a reallocation.
  for (const auto& list : objects) input.objectsByLanguage.push_back(&list);
  StorySource source = Decompiler::Decompile(input);
  source.sourcePath = file;
  // The people the story names, when its files have them.
  std::ifstream cast(CastFile::PathFor(files.root(), source), std::ios::binary);
  // No cast file is a normal case and leaves the source without people. A file that is there but
  // does not hold a cast ends the command instead of being dropped silently.
  if (cast) {
    const std::string xml((std::istreambuf_iterator<char>(cast)), std::istreambuf_iterator<char>());
    source.cast = CastFile::FromXml(xml, input.languages);
    if (!source.cast) throw std::runtime_error(CastFile::PathFor(files.root(), source).string() + " is no story cast");
  }
  WriteOutput(args, SourceWriter::Write(source), out);
  return 0;
}

// An explicit --format decides. Otherwise the ending of the output file does, or that of the table
// for a command without an output file: "fr.csv" is read as csv, and anything else, no name
// included, as po.
TableFormat Format(const Arguments& args) {
  std::string text = args.Option("format", "");
  if (text.empty()) {
    std::string path = args.Option("output", args.Option("table", ""));
    text = path.size() > 4 && path.substr(path.size() - 4) == ".csv" ? "csv" : "po";
  }
  if (text == "po") return TableFormat::Po;
  if (text == "csv") return TableFormat::Csv;
  throw std::invalid_argument("--format is po or csv, not '" + text + "'");
}

// Gathers the entries of all sources into one table, in the order the sources are given. Nothing
// is written when a source has errors, so a translator does not get a table with texts left out.
int Extract(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"lang", "from", "format", "output"}, {});
  if (!args.Option("lang")) throw std::invalid_argument("extract needs --lang, the language to translate into");
  Diagnostics diagnostics;
  std::vector<StorySource> sources = ReadSources(args.positional(), diagnostics);
  if (diagnostics.HasErrors()) return Report(diagnostics, err);
  std::vector<TranslationEntry> entries;
  const std::string to = *args.Option("lang");
  for (const StorySource& source : sources) {
    // The default is settled for each source by itself, so sources that start with different
    // languages each use their own first one.
    const std::string from = args.Option("from", source.languages.empty() ? "" : source.languages[0]);
    for (TranslationEntry& e : TranslationTable::Extract(source, from, to)) entries.push_back(std::move(e));
  }
  WriteOutput(args, TranslationTable::Write(entries, Format(args), to), out);
  return 0;
}

// Every text of a source by object and which text, to compare a merged source with the merge.
std::vector<LanguageMap<std::string>> AllTexts(const StorySource& source) {
  std::vector<LanguageMap<std::string>> texts;
  // The order is fixed: text, button, then the text fields of each effect, object by object. Two
  // sources compare equal when the same texts stand in the same places, and a text that moved or
  // went missing shows as a difference.
  for (const SourceObject& object : source.objects) {
    texts.push_back(object.text.byLanguage);
    texts.push_back(object.button.byLanguage);
    for (const SourceEffect& effect : object.effects) {
      for (const auto& [name, value] : effect.fields) {
        if (value.kind == FieldKind::Text) texts.push_back(value.localized.byLanguage);
      }
    }
  }
  return texts;
}

// Works in three stages: read the table and the sources, prepare and verify the new text of each
// source in memory, then write. A fault in the first two ends the command with all files
// untouched. The table itself is written last, and just when it holds entries to mark.
int Merge(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"lang", "from", "table", "format", "out-dir", "fuzzy"}, {});
  if (!args.Option("lang") || !args.Option("table")) throw std::invalid_argument("merge needs --lang and --table");
  const std::string fuzzy = args.Option("fuzzy", "refuse");
  if (fuzzy != "refuse" && fuzzy != "keep")
    throw std::invalid_argument("--fuzzy is keep (skip and mark stale translations) or refuse, not '" + fuzzy + "'");
  if (args.positional().empty()) throw std::invalid_argument("merge needs the story's sources");
  Diagnostics diagnostics;
  const std::string tablePath = *args.Option("table");
  const TableFormat format = Format(args);
  std::vector<TranslationEntry> entries = TranslationTable::Read(ReadText(tablePath), tablePath, format, diagnostics);
  std::vector<StorySource> sources = ReadSources(args.positional(), diagnostics);
  if (diagnostics.HasErrors()) return Report(diagnostics, err);
  // Every source is checked before any is written, so a refused merge changes nothing.
  std::vector<std::pair<const StorySource*, std::string>> merged;
  int changed = 0;
  for (StorySource& source : sources) {
    // Reported as an error for this source, and the loop goes on, so the author sees the faults of
    // all sources in one run.
    if (std::find(source.languages.begin(), source.languages.end(), *args.Option("lang")) == source.languages.end()) {
      diagnostics.Error(source.languagesWhere, "the story has no language '" + *args.Option("lang") + "'");
      continue;
    }
    TranslationTable::MergeOptions options;
    // The list cannot be empty here: the target language was found in it just above.
    options.from = args.Option("from", source.languages[0]);
    options.to = *args.Option("lang");
    // With "keep", translations whose source text has changed are skipped and marked in the
    // entries. That is why the table may have to be written again at the end.
    options.keepStale = fuzzy == "keep";
    const std::vector<TextChange> changes = TranslationTable::Merge(source, entries, options, diagnostics);
    // A source without changes is not written, not even into --out-dir.
    if (changes.empty()) continue;
    std::string text;
    try {
      // Applies the changes to the file's own text rather than writing the source anew, so
      // comments and layout outside the merged strings stay.
      text = SourceEditor::Apply(ReadText(source.sourcePath), changes, source.languages);
    } catch (const std::runtime_error& fault) {
      diagnostics.Error(source.where, std::string("cannot change the source in place: ") + fault.what());
      continue;
    }
    // Reads the edited text back and compares all its texts with those of the merged source in
    // memory. This catches an edit that gave broken YAML or put a text in the wrong place before
    // the file is touched.
    Diagnostics reread;
    std::optional<StorySource> check = SourceReader::ReadText(text, source.sourcePath, reread);
    if (!check || reread.HasErrors() || AllTexts(*check) != AllTexts(source)) {
      diagnostics.Error(source.where,
                        "cannot change the source in place (a text written over several lines?): "
                        "write the texts to merge on one line each and merge again");
      continue;
    }
    // Keeps a pointer into sources, which is not resized after this, so the pointer holds until
    // the files are written.
    merged.emplace_back(&source, std::move(text));
    changed += static_cast<int>(changes.size());
  }
  // A single fault in one source holds back all of them, the ones already prepared included.
  if (diagnostics.HasErrors()) {
    out << "merged nothing: the table has faults\n";
    return Report(diagnostics, err);
  }
  for (const auto& [source, text] : merged) {
    std::filesystem::path target = source->sourcePath;
    if (auto dir = args.Option("out-dir")) {
      std::filesystem::create_directories(*dir);
      // Just the file name is kept, not its folders: "stories/Demo/Night.yaml" goes to Night.yaml
      // directly in the folder given.
      target = std::filesystem::path(*dir) / target.filename();
    }
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + target.string());
  }
  int marked = 0, fuzzyLeft = 0;
  for (const TranslationEntry& e : entries) {
    // An entry that holds a previous source text counts as stale and marked. A fuzzy one without
    // it counts as left over from before, so no entry is counted in both numbers.
    marked += !e.previousSource.empty() ? 1 : 0;
    fuzzyLeft += e.fuzzy && e.previousSource.empty() ? 1 : 0;
  }
  // The table is rewritten in the format it was read in, and stays as it is when nothing was
  // marked.
  if (marked > 0) {
    std::string to = *args.Option("lang");
    std::ofstream table(tablePath, std::ios::binary | std::ios::trunc);
    table << TranslationTable::Write(entries, format, to);
  }
  out << "merged " << changed << " text(s)";
  if (marked > 0) out << "; " << marked << " stale translation(s) marked fuzzy in " << tablePath;
  if (fuzzyLeft > 0) out << "; " << fuzzyLeft << " fuzzy translation(s) skipped: review them and remove the mark";
  out << "\n";
  return Report(diagnostics, err);
}

// Writes nothing when there is any error, even if a dictionary could be read in part.
int CodedWords(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"output"}, {});
  if (args.positional().size() != 1) throw std::invalid_argument("coded-words takes one source");
  Diagnostics diagnostics;
  std::optional<CodedWordsSource> source = CodedWordsSource::Read(args.positional()[0], diagnostics);
  if (!source || diagnostics.HasErrors()) return Report(diagnostics, err);
  WriteOutput(args, source->ToXml(), out);
  return 0;
}

// The counterpart of WriteFileText for binary data, with the same handling of folders and of
// failed writes.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

// settings, achievements: a YAML source -> one binary object resource.
int ObjectResource(const std::vector<std::string>& raw, std::ostream& err,
                   std::optional<std::vector<uint8_t>> (*compile)(const std::string&, Diagnostics&)) {
  Arguments args(raw, {"output"}, {});
  // The result is binary, so it is not offered on the terminal and a file is required. The message
  // leaves out the command's name because RunCommand puts it in front.
  if (args.positional().size() != 1 || !args.Option("output"))
    throw std::invalid_argument("takes one source and -o FILE");
  Diagnostics diagnostics;
  std::optional<std::vector<uint8_t>> bytes = compile(args.positional()[0], diagnostics);
  // Whether a file is written depends on the compiler returning bytes; the status depends on the
  // diagnostics alone.
  if (bytes) WriteBytes(*args.Option("output"), *bytes);
  return Report(diagnostics, err);
}

// The output stream is unused but has to stay in the signature, since the command table holds
// functions of one type.
int Settings(const std::vector<std::string>& raw, std::ostream&, std::ostream& err) {
  return ObjectResource(raw, err, SettingsSource::Compile);
}

int Achievements(const std::vector<std::string>& raw, std::ostream&, std::ostream& err) {
  return ObjectResource(raw, err, AchievementsSource::Compile);
}

// Writes several files under a root, hence a folder instead of a single output file; without --out
// the root is "resources" in the current folder.
int Texts(const std::vector<std::string>& raw, std::ostream&, std::ostream& err) {
  Arguments args(raw, {"out"}, {});
  if (args.positional().size() != 1) throw std::invalid_argument("texts takes one source and --out ROOT");
  Diagnostics diagnostics;
  InterfaceTexts::Compile(args.positional()[0], args.Option("out", "resources"), diagnostics);
  return Report(diagnostics, err);
}

int Backgrounds(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {"output"}, {});
  if (args.positional().size() != 1) throw std::invalid_argument("backgrounds takes one source");
  Diagnostics diagnostics;
  // Returns the document or nothing, and just a document is written. Faults are reported either
  // way and decide the status.
  std::optional<std::string> xml = BackgroundNames::Compile(args.positional()[0], diagnostics);
  if (xml) WriteOutput(args, *xml, out);
  return Report(diagnostics, err);
}

// Adds up the failures of all files, so one failing file does not keep the rest from running.
// Faults in the play-test files are printed at the end and give status 1 even when no check
// failed.
int Test(const std::vector<std::string>& raw, std::ostream& out, std::ostream& err) {
  Arguments args(raw, {}, {});
  if (args.positional().empty()) throw std::invalid_argument("test needs at least one play-test file");
  Diagnostics diagnostics;
  int failures = 0;
  for (const std::string& path : args.positional()) failures += PlayTest::RunFile(path, out, diagnostics);
  err << diagnostics.ToString();
  out << failures << " failure(s)\n";
  return failures > 0 || diagnostics.HasErrors() ? 1 : 0;
}

// The game beside the tool in a build (build/tools/story/ and build/src/app/), else on the PATH.
std::string GameProgram() {
  std::error_code ignored;
  // The link leads to the running tool itself. Where it cannot be read the path is empty, and the
  // lookup falls through to the bare program name.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  if (!self.empty()) {
    // The first parent_path drops the program's name and the next two climb out of tools/story:
    // from build/tools/story/quillmark-story to build, then down to src/app/quillmark.
    const std::filesystem::path built = self.parent_path().parent_path().parent_path() / "src" / "app" / "quillmark";
    if (std::filesystem::exists(built, ignored)) return built.string();
  }
  return "quillmark";
}

// Translates the command line into PlayOptions and leaves compiling, starting and watching to
// PlaySession. Its options are of two sorts: those the tool uses itself and those handed on to the
// game under the same name.
int Play(const std::vector<std::string>& raw, std::ostream&, std::ostream& err) {
  // These two lists serve twice: they widen what Arguments accepts and drive the loops below that
  // pass the options on. An option added here reaches the game without further code.
  static const std::vector<std::string> s_gameOptions = {"ui",     "story",      "player", "lang", "seed",
                                                         "choose", "transcript", "answer", "pace", "screenshots"};
  static const std::vector<std::string> s_gameFlags = {"new", "autoplay", "quiet-scenery"};
  std::set<std::string> options = {"resources", "game", "from", "tags", "counter", "data-dir"};
  options.insert(s_gameOptions.begin(), s_gameOptions.end());
  std::set<std::string> flags = {"watch"};
  flags.insert(s_gameFlags.begin(), s_gameFlags.end());
  // After "--", options go to the game as they are (its online options, say).
  const auto split = std::find(raw.begin(), raw.end(), "--");
  // Without a "--" the split is the end of the list and everything is parsed here. With one, just
  // the part before it is, so unknown options behind it cause no fault.
  Arguments args(std::vector<std::string>(raw.begin(), split), options, flags);
  if (args.positional().empty()) throw std::invalid_argument("play needs the story's sources");
  PlayOptions play;
  play.sources = args.positional();
  std::optional<GameResources> resources = ReadResources(args);
  // Lint can do without resources, but here they are what the game is played from, so finding none
  // is a usage fault.
  if (!resources)
    throw std::invalid_argument("play needs the game's resources: give --resources DIR (such as build/resources)");
  play.resources = resources->root();
  play.game = args.Option("game", GameProgram());
  play.watch = args.Flag("watch");
  if (auto dir = args.Option("data-dir")) play.dataDir = *dir;
  play.from = args.Option("from");
  // Tags and counters describe the state at a chosen start. Without --from they would have no
  // effect, so they are refused instead of ignored.
  if (!play.from && (args.Option("tags") || args.Option("counter")))
    throw std::invalid_argument("--tags and --counter set the state --from starts in: give --from ID too");
  if (auto tags = args.Option("tags")) play.tags = SplitList(*tags);
  if (auto counters = args.Option("counter")) {
    for (const std::string& item : SplitList(*counters)) {
      const size_t equals = item.find('=');
      try {
        size_t used = 0;
        // Thrown inside the try on purpose: a missing sign, a text that is no number and a value
        // out of range all end in the one message below.
        if (equals == std::string::npos) throw std::invalid_argument(item);
        const long long value = std::stoll(item.substr(equals + 1), &used);
        // Refuses anything after the number. For "gold=12" the sign is at 4 and two characters are
        // used, so 4 + 1 + 2 equals the length 7; "gold=12x" has length 8 and fails. The range is
        // checked before the value is cast to 32 bits.
        if (equals + 1 + used != item.size() || value < INT32_MIN || value > INT32_MAX)
          throw std::invalid_argument(item);
        play.counters.emplace_back(item.substr(0, equals), static_cast<int32_t>(value));
      } catch (const std::exception&) {
        throw std::invalid_argument("--counter takes NAME=VALUE (a whole number), not '" + item + "'");
      }
    }
  }
  // Name and value become two separate arguments, in the order of the list above rather than the
  // order typed.
  for (const std::string& name : s_gameOptions) {
    if (auto value = args.Option(name)) play.gameArgs.insert(play.gameArgs.end(), {"--" + name, *value});
  }
  for (const std::string& name : s_gameFlags) {
    if (args.Flag(name)) play.gameArgs.push_back("--" + name);
  }
  // Starts one past the "--", so the marker itself is not passed on. These arguments come after
  // the ones built above.
  if (split != raw.end()) play.gameArgs.insert(play.gameArgs.end(), split + 1, raw.end());
  PlaySession session(std::move(play), err);
  return session.Run();
}

// Loads the locks, if there are any, then checks the save against the story files. The status is 0
// when it resolves and 1 when not, so scripts can use it.
int CheckSave(const std::vector<std::string>& raw, std::ostream& out, std::ostream&) {
  Arguments args(raw, {"root", "mode", "locks"}, {});
  if (args.positional().size() != 1) throw std::invalid_argument("check-save takes one save file");
  std::map<std::string, IndexLock> locks;
  // The sources' folder of the project, when the tool runs at its top: its locks name the ids.
  const std::string folder =
      args.Option("locks", std::filesystem::is_directory("content/stories") ? "content/stories" : "");
  if (!folder.empty()) {
    // The default was tested when it was chosen, so this message concerns a folder given with
    // --locks. With no folder at all the check runs with an empty set of locks.
    if (!std::filesystem::is_directory(folder))
      throw std::invalid_argument("--locks names no folder: '" + folder + "'");
    locks = SaveChecker::LocksUnder(folder);
  }
  const SaveChecker checker(StoryFiles(args.Option("root", "resources"), Mode(args)), std::move(locks));
  const SaveChecker::Result result = checker.Check(args.positional()[0]);
  for (const std::string& line : result.lines) out << line << "\n";
  for (const std::string& offered : result.offered) out << "  offered: " << offered << "\n";
  out << (result.resolves ? "the save resolves against the current story files\n"
                          : "the save does not resolve against the current story files\n");
  return result.resolves ? 0 : 1;
}

}  // namespace

// Finds the handler, answers requests for help and turns exceptions into exit statuses: 2 for a
// wrong command line, 1 for a failure at work, otherwise what the handler returns.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
  // A new command needs a handler of this signature and an entry here, along with its text in
  // Usages.
  static const std::map<std::string, Command> s_commands = {
      {"compile", Compile},
      {"lint", Lint},
      {"simulate", Simulate},
      {"graph", Graph},
      {"decompile", Decompile},
      {"extract", Extract},
      {"merge", Merge},
      {"coded-words", CodedWords},
      {"test", Test},
      {"play", Play},
      {"check-save", CheckSave},
      {"settings", Settings},
      {"achievements", Achievements},
      {"texts", Texts},
      {"backgrounds", Backgrounds},
  };
  // Asking for help prints to the output stream with status 0. Giving no command at all is a
  // fault, so the same text goes to the error stream with status 2.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    (args.empty() ? err : out) << Usage();
    return args.empty() ? 2 : 0;
  }
  auto command = s_commands.find(args[0]);
  if (command == s_commands.end()) {
    err << "quillmark-story: unknown command '" << args[0] << "'\n" << Usage();
    return 2;
  }
  // Looked for anywhere after the command and before the handler runs, so help is shown even when
  // the other arguments are wrong or missing.
  if (std::find(args.begin() + 1, args.end(), "--help") != args.end() ||
      std::find(args.begin() + 1, args.end(), "-h") != args.end()) {
    for (const auto& [name, usage] : Usages()) {
      if (name == args[0]) out << "usage:\n" << usage;
    }
    return 0;
  }
  try {
    // The handler gets the arguments without the command's name, so its first positional argument
    // is the first source or file.
    return command->second(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  } catch (const std::invalid_argument& fault) {
    // std::invalid_argument derives from std::exception, so its handler has to come first; in the
    // other order a usage fault would end with status 1.
    err << "quillmark-story " << args[0] << ": " << fault.what() << "\n";
    return 2;
  } catch (const std::exception& fault) {
    err << "quillmark-story " << args[0] << ": error: " << fault.what() << "\n";
    return 1;
  }
}

}  // namespace Quillmark::StoryTool
