/*
 * Opened raises a shared atomic peak; Check lowers it and trims the heap.
 */
#include "MemoryReturn.h"

#include <malloc.h>

namespace Quillmark::Server {

void MemoryReturn::Opened(int open) {
  int peak = m_peak.load();
  while (open > peak && !m_peak.compare_exchange_weak(peak, open)) {
  }
}

bool MemoryReturn::Check(int open) {
  const int peak = m_peak.load();
  if (peak - open < m_storm || open > peak / 2) return false;
  // Restarting from `open` makes the next trim need another storm.
  m_peak.store(open);
  malloc_trim(0);
  return true;
}

}  // namespace Quillmark::Server
