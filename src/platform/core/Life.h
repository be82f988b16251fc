#pragma once

#include <memory>

namespace Platform {

// Shared between an object and every handle to it, so a handle can tell that the object is gone
// after it was freed. Main thread only.
struct LifeState {
  bool alive = true;
};

// Owns the life state of one object: marks it dead when the owner is destroyed.
class LifeToken {
 public:
  LifeToken() : m_state(std::make_shared<LifeState>()) {}
  ~LifeToken() { m_state->alive = false; }
  LifeToken(const LifeToken&) = delete;
  LifeToken& operator=(const LifeToken&) = delete;

  const std::shared_ptr<LifeState>& State() const { return m_state; }

 private:
  std::shared_ptr<LifeState> m_state;
};

}  // namespace Platform
