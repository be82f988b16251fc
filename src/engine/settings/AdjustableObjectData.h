#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Quillmark {

namespace Nrbf {
class ClassObject;
}

// Base of the settings records: the blocks of values in the engine settings that configure one
// component each (the display, the flow, the buttons, the backgrounds, the game loader, ...).
//
// Records reach the program as class records of the "Settings" resource. Each record class is
// made readable by registering, under its class name ("Quillmark.UIManagerData"), a decoder that
// builds it from such a class record; the owner of the record registers it together with its
// component types.
class AdjustableObjectData {
 public:
  using Decoder = std::function<std::shared_ptr<AdjustableObjectData>(const Nrbf::ClassObject&)>;

  virtual ~AdjustableObjectData() = default;

  // Registering a name again replaces its decoder. Main thread only, like all settings.
  static void RegisterType(std::string className, Decoder decoder);
  template <class T>
  static void RegisterType(std::string className) {
    RegisterType(std::move(className), [](const Nrbf::ClassObject& record) -> std::shared_ptr<AdjustableObjectData> {
      return T::FromRecord(record);
    });
  }
  static bool IsRegistered(std::string_view className);
  // The record decoded by its class's decoder. Throws std::runtime_error naming the class when no
  // decoder is registered for it; decoders throw for records they cannot read.
  static std::shared_ptr<AdjustableObjectData> Decode(const Nrbf::ClassObject& record);

 protected:
  AdjustableObjectData() = default;
  AdjustableObjectData(const AdjustableObjectData&) = default;
  AdjustableObjectData& operator=(const AdjustableObjectData&) = default;
};

}  // namespace Quillmark
