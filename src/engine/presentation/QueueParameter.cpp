/*
 * Gives each kind of event parameter a text form by visiting the variant.
 */
#include "engine/presentation/QueueParameter.h"

namespace Quillmark {

std::string QueueParameter::ToString() const {
  // std::visit needs an overload that fits each alternative of Value, so a new alternative needs
  // one here too.
  struct Visitor {
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(int32_t number) const { return std::to_string(number); }
    std::string operator()(bool flag) const { return flag ? "True" : "False"; }
    std::string operator()(const QueueEnum& value) const { return value.name; }
    std::string operator()(const MessageData& message) const { return message.skin + "\t" + message.data.text; }
    std::string operator()(const Platform::Ref<Platform::GameObject>& object) const {
      // The Ref is resolved at the time of the call, so an object that is gone reads as "null".
      const Platform::GameObject* target = object.Get();
      return target ? target->name : "null";
    }
    std::string operator()(const std::shared_ptr<QueueParameterObject>& object) const {
      return object ? object->ToString() : "null";
    }
  };
  return std::visit(Visitor{}, m_value);
}

}  // namespace Quillmark
