#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace Platform {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct Font;

// A TrueType font read into memory, measured and drawn through SDL_ttf at any pixel size. Metrics do
// not need a video device, so headless runs measure exactly what the window draws. Main thread only.
class FontFace {
 public:
  // The face of a font resource, read once per file and kept. Throws ResourceError naming the file
  // when it cannot be read.
  static std::shared_ptr<FontFace> Get(const Font& font);

  // Throws ResourceError naming the file when it cannot be read or is not a font. Faces of the same
  // family beside it ("<name>-Bold", "-Oblique" or "-Italic", "-BoldOblique" or "-BoldItalic", same
  // extension) serve the styles; a style without its face is synthesised from the regular one.
  static std::shared_ptr<FontFace> LoadFromFile(const std::filesystem::path& path);
  static std::shared_ptr<FontFace> FromBytes(std::string name, std::vector<unsigned char> bytes);

  // The font the interface falls back to when a text has none: DejaVu Sans, looked up in the folder
  // set with SetDefaultFolder ("Fonts" under the resource root), then in the system's font folder.
  // Null (and one warning) when neither holds it.
  static std::shared_ptr<FontFace> Default();
  static void SetDefaultFolder(std::filesystem::path folder);

  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& name() const { return m_name; }

  // Width in pixels of UTF-8 text on one line (kerning included), as drawn: the ink of a slanted last
  // letter counts.
  int MeasureWidth(std::string_view utf8, int size, FontStyle style) const;
  // Where text that follows `utf8` on the same line starts: the sum of the letters' advances, kerning
  // included. Less than MeasureWidth where the last letter's ink reaches past its advance (italics).
  int Advance(std::string_view utf8, int size, FontStyle style) const;
  // Bytes of the longest start of `utf8` (whole characters) whose width is at most maxWidth.
  size_t FitLength(std::string_view utf8, int size, FontStyle style, int maxWidth) const;
  // Distance between two baselines, in pixels.
  int LineSkip(int size, FontStyle style) const;

  // The SDL_ttf handle for a size and style, opened on first use and kept; valid while the font lives.
  _TTF_Font* Handle(int size, FontStyle style) const;

 private:
  FontFace(std::string name, std::vector<unsigned char> bytes);

  std::string m_name;
  // Regular, bold, italic, bold italic; empty when the style is synthesised. SDL_ttf reads glyphs from
  // here for as long as a handle is open.
  std::vector<unsigned char> m_faces[4];
  mutable std::map<std::pair<int, int>, _TTF_Font*> m_handles;
};

}  // namespace Platform
