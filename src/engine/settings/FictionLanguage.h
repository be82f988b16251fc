#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace Quillmark {

// The language index used for story files, coded words and text recovery. 0 until the
// language service chooses one. Main thread only.
class FictionLanguage {
 public:
  using Listener = std::function<void(int32_t)>;

  static int32_t index() { return s_index; }
  // Tells the listeners only when the index changes.
  static void SetIndex(int32_t value);

  // onChangeLang: returns a handle for RemoveOnChangeLang.
  static int AddOnChangeLang(Listener listener);
  static void RemoveOnChangeLang(int handle);

 private:
  static int32_t s_index;
  static std::map<int, Listener> s_onChangeLang;
  static int s_nextHandle;
};

}  // namespace Quillmark
