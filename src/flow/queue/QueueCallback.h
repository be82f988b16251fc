#pragma once

#include <functional>
#include <string>

#include "engine/presentation/QueueParameter.h"

namespace Quillmark {

// A parameter that runs listeners when its event executes (the listeners of an ending).
class QueueCallback : public QueueParameterObject {
 public:
  QueueCallback(std::string name, std::function<void()> callback)
      : m_name(std::move(name)), m_callback(std::move(callback)) {}

  void Invoke() const {
    if (m_callback) m_callback();
  }
  std::string ToString() const override { return m_name; }

 private:
  std::string m_name;
  std::function<void()> m_callback;
};

}  // namespace Quillmark
