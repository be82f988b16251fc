/*
 * Turns a label's fields into layout settings and hands them to TextLayout for measuring or
 * drawing. Settings resolves the font to a face and remembers it; Generate also keeps the last
 * layout and reuses it while its key still matches.
 */
#include "platform/ui/Text.h"

#include "platform/Log.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"

namespace Platform {

bool Text::CacheKey::operator==(const CacheKey& o) const {
  const TextSettings& a = settings;
  const TextSettings& b = o.settings;
  return text == o.text && box == o.box && a.font == b.font && a.fontSize == b.fontSize && a.fontStyle == b.fontStyle &&
         a.lineSpacing == b.lineSpacing && a.richText == b.richText && a.wrap == b.wrap && a.bestFit == b.bestFit &&
         a.minSize == b.minSize && a.maxSize == b.maxSize;
}

TextSettings Text::Settings() const {
  TextSettings s;
  // The fallback face is remembered too, so an unreadable font is logged once and not at each
  // measurement.
  if (!m_face || m_faceOf != font) {
    m_faceOf = font;
    m_face = nullptr;
    if (font) {
      try {
        m_face = FontFace::Get(*font);
      } catch (const ResourceError& error) {
        Log::Error(error.what(), gameObject().name);
      }
    }
    if (!m_face) m_face = FontFace::Default();
  }
  s.font = m_face.get();
  s.fontSize = fontSize;
  s.fontStyle = fontStyle;
  s.lineSpacing = lineSpacing;
  s.richText = supportRichText;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.bestFit = resizeTextForBestFit;
  s.minSize = resizeTextMinSize;
  s.maxSize = resizeTextMaxSize;
  return s;
}

float Text::preferredWidth() const { return TextLayout::PreferredWidth(m_text, Settings()); }

float Text::preferredHeight() const {
  return TextLayout::PreferredHeight(m_text, Settings(), rectTransform().rect().width);
}

// Alignment is not part of the key: it matters only in LineOrigin, so changing it needs no new
// layout.
const TextLayoutResult& Text::Generate() const {
  CacheKey key{m_text, Settings(), rectTransform().rect().size()};
  // The flag covers the first call, when the stored key does not yet describe a layout.
  if (!m_cached || !(key == m_cacheKey)) {
    m_cache = TextLayout::Generate(key.text, key.settings, key.box);
    m_cacheKey = std::move(key);
    m_cached = true;
  }
  return m_cache;
}

}  // namespace Platform
