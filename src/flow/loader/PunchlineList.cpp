/*
 * Copies the items out of either accepted shape first, so one loop checks both. The result keeps
 * the stored order and any duplicates, and one wrong element discards the whole list.
 */
#include "flow/loader/PunchlineList.h"

#include <string>

#include "formats/nrbf/Collections.h"

namespace Quillmark::PunchlineList {

std::vector<int32_t> Read(const Nrbf::Value& value) {
  const std::vector<Nrbf::Value> items = value.IsArray() ? value.AsArray().items : Nrbf::ListItems(value);
  std::vector<int32_t> indices;
  indices.reserve(items.size());
  for (const Nrbf::Value& item : items) {
    const int32_t* index = item.Get<int32_t>();
    if (!index) throw Nrbf::Error("expected story object indices (Int32), found " + item.Describe());
    indices.push_back(*index);
  }
  return indices;
}

}  // namespace Quillmark::PunchlineList
