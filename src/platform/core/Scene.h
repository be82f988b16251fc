#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace Platform {

class GameObject;

// A loaded scene: owns its root objects. Made and freed by the scene manager; hold a Ref<Scene>
// across frames, since an unloaded scene is freed at the end of the frame.
class Scene final : public Object {
 public:
  ~Scene() override;

  const std::string& name() const noexcept { return m_name; }
  // False from the moment the scene is unloaded.
  bool isLoaded() const noexcept { return m_loaded; }
  size_t rootCount() const noexcept { return m_roots.size(); }
  GameObject& GetRoot(size_t index) const { return *m_roots.at(index); }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class GameObject;
  friend class SceneRegistry;

  explicit Scene(std::string name);

  std::string m_name;
  std::vector<std::unique_ptr<GameObject>> m_roots;
  bool m_loaded = true;
};

}  // namespace Platform
