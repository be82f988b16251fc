#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {

template <class T>
class FieldList;

class GameObject;

// Keeps inactive, ready-made instances of named templates under its own object and hands them out.
// Instantiate(name) activates one at the root of the pool's scene (making another when all are in
// use); Destroy(obj) takes it back: under the pool, inactive. Main thread only.
class ObjectPool final : public Component {
 public:
  static void Fields(FieldList<ObjectPool>& fields);  // authored fields of templates

  struct Entry {
    std::string name;          // what Instantiate asks for
    std::string templatePath;  // resource path of the template (templates/<path>.json)
    int count = 1;             // instances made when the pool awakes
  };
  std::vector<Entry> templates;

  // Makes instances with `make` instead of a template file (scenes built in code, tests); the
  // object `make` returns is parented under the pool. Pre-makes `count` at once.
  void AddTemplate(std::string name, std::function<GameObject&()> make, int count = 1);

  // An instance of the template named `name`, active, at the scene root; null and a warning for an
  // unknown name or a template that cannot be instantiated.
  GameObject* Instantiate(std::string_view name);
  // Takes an instance back. An object the pool did not hand out is destroyed, with a warning.
  void Destroy(GameObject* object);

  size_t FreeCount(std::string_view name) const;

 protected:
  void Awake() override;

 private:
  struct Kind {
    std::function<GameObject&()> make;
    std::vector<Ref<GameObject>> free;
  };
  GameObject* Make(const std::string& name, Kind& kind);

  std::map<std::string, Kind, std::less<>> m_kinds;
  struct Lent {
    std::string name;
    Ref<GameObject> object;  // tells a freed instance from a new object at the same address
  };
  std::map<const GameObject*, Lent> m_handedOut;
};

}  // namespace Platform
