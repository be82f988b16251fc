/*
 * Chooses the text a word shows; an unlocked translation that is empty still shows the invented
 * form, although its index stays recorded.
 */
#include "engine/texts/CodedWord.h"

#include <algorithm>

namespace Quillmark {

const std::string& CodedWord::GetValue() const {
  return m_currentTrad && !m_currentTrad->empty() ? *m_currentTrad : m_coded;
}

void CodedWord::SetTraduction(int index) {
  // With no translations the upper bound would be -1, below the lower bound 0, which std::clamp
  // does not allow.
  if (m_traductions.empty()) return;
  const int last = static_cast<int>(m_traductions.size()) - 1;
  m_tradIndex = std::clamp(index, 0, last);
  m_currentTrad = m_traductions[static_cast<size_t>(*m_tradIndex)];
}

}  // namespace Quillmark
