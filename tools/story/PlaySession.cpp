/*
 * Compiles the listed sources into a temporary copy of the game's resources and runs the game on
 * that copy as a child process. Run builds, spawns the game, then polls both the child and the
 * interrupt flag; with watch on, it also compares the sources' write times, and a change leads to
 * a new build and a restarted game. Build must succeed before Spawn, which takes the story name
 * from it. The session's locks and data folder carry over from one build to the next, which lets a
 * restarted game resume its save.
 */
#include "tools/story/PlaySession.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/Hash.h"
#include "tools/story/CastFile.h"
#include "tools/story/Compiler.h"
#include "tools/story/GameResources.h"
#include "tools/story/Linter.h"
#include "tools/story/SourceReader.h"

extern char** environ;

namespace Quillmark::StoryTool {
namespace {

namespace fs = std::filesystem;

const int32_t kStart = Platform::StringToHash("Start");

// A signal handler may safely write little else than a volatile sig_atomic_t, so the handler sets
// this flag and the loop in Run acts on it.
volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// SIGINT, SIGTERM and SIGHUP (the terminal closed) set g_interrupted while the session runs; the handlers before come
// back after.
class SignalsCaught {
 public:
  SignalsCaught() {
    // Cleared before the handlers go in, so a signal caught by an earlier session cannot stop this
    // one.
    g_interrupted = 0;
    // Zeroed flags leave SA_RESTART off: a signal makes a blocking waitpid fail with EINTR, which
    // Finished retries.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, &m_int);
    sigaction(SIGTERM, &action, &m_term);
    sigaction(SIGHUP, &action, &m_hup);
  }
  ~SignalsCaught() {
    sigaction(SIGINT, &m_int, nullptr);
    sigaction(SIGTERM, &m_term, nullptr);
    sigaction(SIGHUP, &m_hup, nullptr);
  }
  SignalsCaught(const SignalsCaught&) = delete;
  SignalsCaught& operator=(const SignalsCaught&) = delete;

 private:
  struct sigaction m_int {};
  struct sigaction m_term {};
  struct sigaction m_hup {};
};

// An inverse condition on the start tag does not make a start object.
bool IsStart(const SourceObject& object) {
  for (const TagCondition& tag : object.tags) {
    if (tag.tag.hash == kStart && !tag.inverse) return true;
  }
  return false;
}

FieldValue SymbolsField(const std::vector<std::string>& names) {
  FieldValue value;
  value.kind = FieldKind::Tags;
  for (const std::string& name : names) value.symbols.push_back(Symbol::FromName(name));
  return value;
}

// The start objects lead to `from` alone, after setting the tags and counters asked for.
void StartFrom(StorySource& source, const PlayOptions& options) {
  for (SourceObject& object : source.objects) {
    if (!IsStart(object)) continue;
    object.children = {*options.from};
    // Kept parallel to children, one location for the one child left.
    object.childLocations = {object.where};
    if (!options.tags.empty()) {
      SourceEffect effect;
      effect.className = "ActivateTags";
      effect.fields["hashedTags"] = SymbolsField(options.tags);
      object.effects.push_back(std::move(effect));
    }
    for (const auto& [name, number] : options.counters) {
      FieldValue counter;
      counter.kind = FieldKind::Counter;
      counter.symbol = Symbol::FromName(name);
      // A counter the start object creates is set; any other is created with the value.
      bool created = false;
      // Effects added by this loop are searched too, so a counter given twice, as 5 and then 7, is
      // created with 5 and then set to 7 with '='.
      for (const SourceEffect& e : object.effects) {
        auto hash = e.fields.find("hash");
        created = created || (e.className == "ActivateCounter" && hash != e.fields.end() &&
                              hash->second.symbol.hash == counter.symbol.hash);
      }
      SourceEffect effect;
      effect.className = created ? "UpdateCounter" : "ActivateCounter";
      if (created) {
        FieldValue set;
        set.kind = FieldKind::Char;
        set.character = u'=';
        effect.fields["operatorToUse"] = set;
      }
      FieldValue value;
      value.kind = FieldKind::CounterOrInt;
      value.integer = number;
      effect.fields["hash"] = counter;
      effect.fields["effectValue"] = value;
      object.effects.push_back(std::move(effect));
    }
  }
}

}  // namespace

PlaySession::PlaySession(PlayOptions options, std::ostream& err) : m_options(std::move(options)), m_err(err) {
  // The process id keeps sessions running side by side apart; a folder left by a dead process with
  // the same id is removed first.
  m_scratch = fs::temp_directory_path() / ("quillmark-story-play-" + std::to_string(::getpid()));
  fs::remove_all(m_scratch);
  m_root = m_scratch / "resources";
  fs::create_directories(m_root);
  fs::copy(m_options.resources, m_root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // A data folder given by the caller outlives the session; the default one lies in the scratch
  // folder and goes with it.
  m_data = m_options.dataDir ? *m_options.dataDir : m_scratch / "data";
  m_locks = m_data / "story-locks";
  fs::create_directories(m_locks);
}

PlaySession::~PlaySession() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(m_scratch, ignored);
}

bool PlaySession::Build() {
  Diagnostics diagnostics;
  std::vector<StorySource> sources;
  for (const std::string& path : m_options.sources) {
    if (auto source = SourceReader::ReadFile(path, diagnostics)) sources.push_back(std::move(*source));
  }
  LintOptions lint;
  lint.resources = GameResources::Read(m_options.resources);
  Diagnostics checks;
  Linter::Check(sources, lint, checks);
  // Warnings are dropped here; errors alone stop a play session.
  for (const Diagnostic& d : checks.all()) {
    if (d.severity == Severity::Error) diagnostics.Error(d.where, d.message);
  }
  // The start object is looked up in the first source alone, since that is the one StartFrom
  // changes.
  if (m_options.from && !sources.empty() && !sources[0].Find(*m_options.from)) {
    diagnostics.Error(sources[0].where, "--from " + *m_options.from + " is no object of " + sources[0].file);
  }
  if (diagnostics.HasErrors()) {
    m_err << diagnostics.ToString();
    return false;
  }
  m_storyFile = sources.empty() ? "" : sources[0].file;
  CompileOptions options;
  options.root = m_root;
  options.lint = lint;
  for (size_t i = 0; i < sources.size(); ++i) {
    StorySource& source = sources[i];
    // The session's lock, seeded from the one beside the source: an edit keeps every index, and the
    // author's lock is written by compile alone.
    const fs::path lock = m_locks / (std::to_string(i) + "-" + fs::path(source.sourcePath).filename().string());
    const fs::path own = IndexLock::PathFor(source.sourcePath);
    // Copied when the session has no lock for this source yet; later builds keep the session's
    // own.
    if (!fs::exists(IndexLock::PathFor(lock.string())) && fs::exists(own))
      fs::copy_file(own, IndexLock::PathFor(lock.string()));
    source.sourcePath = lock.string();
    // Done after the checks above, so they judged the source as its author wrote it.
    if (i == 0 && m_options.from) StartFrom(source, m_options);
    Diagnostics one;
    Compiler::Compile(source, options, one);
    if (one.HasErrors()) {
      m_err << one.ToString();
      return false;
    }
  }
  CastFile::WriteAll(sources, m_root);
  return true;
}

int PlaySession::Spawn() {
  std::vector<std::string> words = {m_options.game,  "play",       "--resources",
                                    m_root.string(), "--data-dir", m_data.string()};
  bool story = false;
  // Both "--story X" and "--story=X" count as the caller's own choice; without either, the first
  // source's story is played.
  for (const std::string& arg : m_options.gameArgs) story = story || arg == "--story" || arg.rfind("--story=", 0) == 0;
  if (!story) words.insert(words.end(), {"--story", m_storyFile});
  for (const std::string& arg : m_options.gameArgs) {
    // --new starts the first game over; the games after an edit resume it.
    if (arg == "--new" && m_started) continue;
    words.push_back(arg);
  }
  // These pointers reach into the strings of words, which must not change or go away before the
  // spawn.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp returns the error number itself, zero for success, and searches PATH when the
  // name has no slash.
  if (posix_spawnp(&child, m_options.game.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot run the game '" + m_options.game + "' (give its path with --game)");
  m_started = true;
  return child;
}

// Empty means the child still runs, which can happen only without wait. A child ended by a signal,
// or a waitpid failure other than EINTR, gives 1.
std::optional<int> PlaySession::Finished(int pid, bool wait) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (done == 0) return std::nullopt;
    if (errno != EINTR) return 1;
  }
}

std::vector<fs::file_time_type> PlaySession::SourceTimes() const {
  std::vector<fs::file_time_type> times;
  for (const std::string& path : m_options.sources) {
    std::error_code missing;
    // A file that cannot be read gets the minimum time instead of an exception, so its vanishing
    // during a save counts as a change, and so does its return.
    times.push_back(fs::last_write_time(path, missing));
  }
  return times;
}

int PlaySession::Run() {
  if (!Build()) return 1;
  // Ctrl-C reaches the game too; a stop meant for the tool alone is passed on. Either way the tool
  // waits for the game, then removes the session's folders.
  const SignalsCaught caught;
  int child = Spawn();
  std::vector<fs::file_time_type> seen = SourceTimes();
  for (;;) {
    // Asked before the flag, so a game that already ended on Ctrl-C returns its own status.
    if (auto status = Finished(child, false)) return *status;
    if (g_interrupted) {
      kill(child, SIGTERM);
      // A blocking wait never yields an empty result, so it can be dereferenced.
      return *Finished(child, true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!m_options.watch) continue;
    const std::vector<fs::file_time_type> now = SourceTimes();
    if (now == seen) continue;
    // Noted before the build, so a story that fails to compile is not tried again until another
    // save.
    seen = now;
    // An edit saved while the game runs: the game stops (its last turn is saved) and starts again
    // on the new files, resuming the save.
    m_err << "\r\n— the story changed: compiling —\r\n";
    if (!Build()) {
      m_err << "— the game goes on with the story as it was; mend the faults above and save again —\r\n";
      continue;
    }
    kill(child, SIGTERM);
    // The old game must be gone before the next one opens the same data folder; its status does
    // not matter here.
    Finished(child, true);
    child = Spawn();
  }
}

}  // namespace Quillmark::StoryTool
