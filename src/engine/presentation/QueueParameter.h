#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/story/MessageData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Quillmark {

// A parameter object that is neither a plain value nor a message: a skin animation, the listeners
// of an ending. Its text form names it in logs and transcripts.
class QueueParameterObject {
 public:
  virtual ~QueueParameterObject() = default;
  virtual std::string ToString() const = 0;
};

// An enumeration value carried with its name, which is its text form ("Loop", "Interlude").
struct QueueEnum {
  int32_t value = 0;
  std::string name;
};

// One positional parameter of a presentation event. Scene objects are held through a Ref, so an
// event that outlives its object finds it gone instead of dangling.
class QueueParameter {
 public:
  using Value = std::variant<std::string, int32_t, bool, QueueEnum, MessageData, Platform::Ref<Platform::GameObject>,
                             std::shared_ptr<QueueParameterObject>>;

  QueueParameter(std::string text) : m_value(std::move(text)) {}
  QueueParameter(const char* text) : m_value(std::string(text)) {}
  QueueParameter(int32_t number) : m_value(number) {}
  QueueParameter(bool flag) : m_value(flag) {}
  QueueParameter(QueueEnum value) : m_value(std::move(value)) {}
  QueueParameter(MessageData message) : m_value(std::move(message)) {}
  QueueParameter(Platform::GameObject& object) : m_value(Platform::Ref<Platform::GameObject>(object)) {}
  QueueParameter(Platform::Ref<Platform::GameObject> object) : m_value(std::move(object)) {}
  QueueParameter(std::shared_ptr<QueueParameterObject> object) : m_value(std::move(object)) {}

  template <class T>
  const T* Get() const {
    return std::get_if<T>(&m_value);
  }
  template <class T>
  T* Get() {
    return std::get_if<T>(&m_value);
  }
  const Value& value() const { return m_value; }

  // A message as its skin and text, a string or number as itself, a boolean as "True"/"False".
  std::string ToString() const;

 private:
  Value m_value;
};

}  // namespace Quillmark
