#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmark::StoryTool {

// Object ids to numbers (a position in the source, an index in the story file), for the checks and
// the builder that look every child up: one open-addressed table of views, one allocation for a
// story of any size. The ids viewed must outlive the index.
class IdIndex {
 public:
  explicit IdIndex(size_t expected = 0);

  // Adds the id with this number; when the id is there already, keeps it and gives its number
  // and false.
  std::pair<int32_t, bool> Insert(std::string_view id, int32_t number);
  // The id's number; null when the id is not there.
  const int32_t* Find(std::string_view id) const;
  bool Contains(std::string_view id) const { return Find(id) != nullptr; }
  size_t size() const { return m_size; }

 private:
  struct Slot {
    std::string_view id;
    int32_t number = 0;
    bool used = false;
  };

  size_t SlotOf(std::string_view id) const;
  void Grow();

  std::vector<Slot> m_slots;
  size_t m_size = 0;
};

}  // namespace Quillmark::StoryTool
