/*
 * Loads TrueType fonts into memory and measures text through SDL_ttf handles opened over those
 * bytes. The loading functions all end in one private constructor, which starts SDL_ttf before a
 * handle can be asked for. Measurements go through Handle, which opens one handle per size and
 * style and keeps it until the face is destroyed. Open handles read from m_faces, so those buffers
 * must not change or move once in use. The caches and text buffers are unlocked statics, which is
 * why calls have to stay on one thread.
 */
#include "platform/ui/FontFace.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fstream>
#include <iterator>

#include "platform/Log.h"
#include "platform/core/Errors.h"
#include "platform/resources/Assets.h"

namespace Platform {

namespace {

// Upper bound that Handle clamps to: a request for 5000 opens, and is cached as, size 1000.
constexpr int kMaxSize = 1000;

// The local static makes TTF_Init run once. If it throws, the static stays uninitialised, so the
// next call tries again.
void EnsureTtf() {
  static const bool ready = [] {
    if (TTF_Init() != 0) throw ResourceError(std::string("cannot start the font library: ") + TTF_GetError());
    return true;
  }();
  (void)ready;
}

// Kept inside a function so that it is constructed on first use, whatever the order in which other
// statics are initialised. Empty until SetDefaultFolder is called.
std::filesystem::path& DefaultFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

namespace {

// Returns false only when the file cannot be opened; an empty file gives true with no bytes, and
// IsFont or FromBytes then turns it down.
bool ReadFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Needs SDL_ttf to be started already; LoadFromFile ensures that by building the regular face
// first. The argument 1 hands the stream to SDL_ttf, which closes it even when opening fails, so
// only the probe is closed here.
bool IsFont(const std::vector<unsigned char>& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  TTF_Font* probe = rw ? TTF_OpenFontRW(rw, 1, 12) : nullptr;
  if (probe) TTF_CloseFont(probe);
  return probe != nullptr;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::LoadFromFile(const std::filesystem::path& path) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, bytes)) throw ResourceError("cannot read the font file " + path.string());
  std::shared_ptr<FontFace> font;
  try {
    // The stem becomes the name, so "Fonts/DejaVuSans.ttf" is called "DejaVuSans".
    font = FromBytes(path.stem().string(), std::move(bytes));
  } catch (const ResourceError& error) {
    // FromBytes knows no path, so it is added here for the message to name the file.
    throw ResourceError(path.string() + ": " + error.what());
  }
  // Row style - 1 holds the suffixes of that FontStyle, in the order they are tried; reordering
  // the enum means reordering these rows.
  const std::vector<std::vector<std::string>> suffixes{
      {"-Bold"}, {"-Oblique", "-Italic"}, {"-BoldOblique", "-BoldItalic"}};
  for (size_t style = 1; style < 4; ++style) {
    for (const std::string& suffix : suffixes[style - 1]) {
      const auto sibling = path.parent_path() / (path.stem().string() + suffix + path.extension().string());
      std::vector<unsigned char> face;
      // A sibling that cannot be read or is no font is passed over without an error, and the slot
      // stays empty, which tells Handle to synthesise the style.
      if (ReadFile(sibling, face) && IsFont(face)) {
        // Filling the slot now is sound because only a Normal handle has been opened so far; a
        // styled handle cached earlier would keep using the regular face.
        font->m_faces[style] = std::move(face);
        break;
      }
    }
  }
  return font;
}

std::shared_ptr<FontFace> FontFace::FromBytes(std::string name, std::vector<unsigned char> bytes) {
  std::shared_ptr<FontFace> font(new FontFace(std::move(name), std::move(bytes)));
  // Opening one size checks that the bytes are a font before anyone relies on them.
  if (!font->Handle(12, FontStyle::Normal)) throw ResourceError("not a TrueType font: " + std::string(TTF_GetError()));
  return font;
}

// The static map keeps each face for the rest of the run. When loading throws, the entry stays
// null and the next call tries the file again. Keys are paths as written, so two spellings of one
// file give two faces.
std::shared_ptr<FontFace> FontFace::Get(const Font& font) {
  static std::map<std::filesystem::path, std::shared_ptr<FontFace>> faces;
  auto& face = faces[font.file];
  if (!face) face = LoadFromFile(font.file);
  return face;
}

void FontFace::SetDefaultFolder(std::filesystem::path folder) { DefaultFolder() = std::move(folder); }

// A found face is reused until the default folder changes. A failed search is not remembered, so
// each later call looks at the disk again, though the warning is logged once.
std::shared_ptr<FontFace> FontFace::Default() {
  static std::shared_ptr<FontFace> cached;
  static std::filesystem::path cachedFolder;
  static bool warned = false;
  if (cached && cachedFolder == DefaultFolder()) return cached;
  const std::filesystem::path candidates[] = {DefaultFolder() / "DejaVuSans.ttf",
                                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  for (const auto& path : candidates) {
    // With no folder set, the first candidate is a bare "DejaVuSans.ttf"; the parent check skips
    // it rather than search the working directory.
    if (path.has_parent_path() && std::filesystem::exists(path)) {
      cached = LoadFromFile(path);
      cachedFolder = DefaultFolder();
      return cached;
    }
  }
  if (!warned) Log::Warning("no default font: DejaVuSans.ttf is neither in the fonts folder nor installed");
  warned = true;
  return nullptr;
}

FontFace::FontFace(std::string name, std::vector<unsigned char> bytes) : m_name(std::move(name)) {
  m_faces[0] = std::move(bytes);
  EnsureTtf();
}

// Handles are closed in the destructor body, while m_faces, which they read from, still exists.
FontFace::~FontFace() {
  for (auto& [key, handle] : m_handles) TTF_CloseFont(handle);
}

_TTF_Font* FontFace::Handle(int size, FontStyle style) const {
  if (size < 1) size = 1;
  if (size > kMaxSize) size = kMaxSize;
  // The key is built after clamping, so sizes 0 and 1 share one handle.
  const auto key = std::make_pair(size, static_cast<int>(style));
  if (auto it = m_handles.find(key); it != m_handles.end()) return it->second;
  const auto& own = m_faces[static_cast<int>(style)];
  const auto& face = own.empty() ? m_faces[0] : own;
  SDL_RWops* rw = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
  TTF_Font* handle = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  // A failure is not cached; callers get null and the next request tries again.
  if (!handle) return nullptr;
  // Reached only for a style without its own face, since m_faces[0] holds the regular font. A real
  // bold or italic face must not be slanted or thickened a second time.
  if (own.empty()) {
    int bits = TTF_STYLE_NORMAL;
    if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) bits |= TTF_STYLE_BOLD;
    if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) bits |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(handle, bits);
  }
  m_handles.emplace(key, handle);
  return handle;
}

int FontFace::MeasureWidth(std::string_view utf8, int size, FontStyle style) const {
  if (utf8.empty()) return 0;
  TTF_Font* handle = Handle(size, style);
  if (!handle) return 0;
  int width = 0, height = 0;
  // SDL_ttf wants a terminated string; one buffer serves every measurement.
  static std::string buffer;
  buffer.assign(utf8);
  if (TTF_SizeUTF8(handle, buffer.c_str(), &width, &height) != 0) return 0;
  return width;
}

// If the text with a space measures 58 and a space alone 4, the result is 54. `followed` is
// separate from the buffer in MeasureWidth, which is overwritten while it reads this one.
int FontFace::Advance(std::string_view utf8, int size, FontStyle style) const {
  if (utf8.empty()) return 0;
  // The font library places letters at sub-pixel advances and reports only the width of what it
  // draws; a space after the text ends that width at the pen, past any slanted ink, and the space's
  // own advance is taken off again.
  static std::string followed;
  followed.assign(utf8).push_back(' ');
  const int withSpace = MeasureWidth(followed, size, style);
  return withSpace - MeasureWidth(" ", size, style);
}

size_t FontFace::FitLength(std::string_view utf8, int size, FontStyle style, int maxWidth) const {
  TTF_Font* handle = Handle(size, style);
  if (!handle || utf8.empty() || maxWidth < 0) return 0;
  static std::string buffer;
  buffer.assign(utf8);
  // SDL_ttf reports `count` in characters, while callers need bytes to cut the string.
  int extent = 0, count = 0;
  if (TTF_MeasureUTF8(handle, buffer.c_str(), maxWidth, &extent, &count) != 0) return 0;
  size_t bytes = 0;
  // Steps over one lead byte per character, then over its continuation bytes (10xxxxxx). For "aé"
  // with count 2 this gives 1 + 2 = 3 bytes, so a character is never split.
  for (int n = 0; n < count && bytes < buffer.size(); ++n) {
    ++bytes;
    while (bytes < buffer.size() && (static_cast<unsigned char>(buffer[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return bytes;
}

int FontFace::LineSkip(int size, FontStyle style) const {
  TTF_Font* handle = Handle(size, style);
  return handle ? TTF_FontLineSkip(handle) : 0;
}

}  // namespace Platform
