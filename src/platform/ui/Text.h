#pragma once

#include <memory>
#include <string>

#include "platform/resources/Assets.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace Platform {

template <class T>
class FieldList;

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

// A label: text in a font, size and style, aligned in its box, wrapped at the box's width, with
// colour tags when rich text is on. Its preferred size comes from the font's real metrics; with best
// fit the drawn size is the largest between the minimum and maximum that fits the box.
// Without a font (or with one whose file cannot be read) it uses FontFace::Default().
class Text final : public Graphic {
 public:
  Text() { SkipFrameHooks(); }
  static void Fields(FieldList<Text>& fields);  // authored fields of templates

  std::shared_ptr<const Font> font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool supportRichText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  const std::string& text() const { return m_text; }
  void SetText(std::string value) { m_text = std::move(value); }

  // Width without wrapping, and height when wrapped at the box's current width, at fontSize.
  float preferredWidth() const;
  float preferredHeight() const;

  TextSettings Settings() const;
  // The text laid out in its box as it is drawn; valid until the next change of the text, its
  // settings or its box (recomputed only then).
  const TextLayoutResult& Generate() const;

 private:
  struct CacheKey {
    std::string text;
    TextSettings settings;
    Vector2 box;
    bool operator==(const CacheKey& other) const;
  };

  std::string m_text;
  // The face of `font` as last resolved, so a frame's measurements do not look it up again.
  mutable std::shared_ptr<const Font> m_faceOf;
  mutable std::shared_ptr<FontFace> m_face;
  mutable CacheKey m_cacheKey;
  mutable TextLayoutResult m_cache;
  mutable bool m_cached = false;
};

}  // namespace Platform
