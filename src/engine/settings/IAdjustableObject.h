#pragma once

namespace Quillmark {

class AdjustableObjectData;

// A component configured from a settings record when its scene starts.
class IAdjustableObject {
 public:
  virtual ~IAdjustableObject() = default;

  // data is the record under the component's settings key; the component copies what it keeps.
  // A record of a class the component does not take is an error it reports by throwing.
  virtual void Initialize(const AdjustableObjectData& data) = 0;

 protected:
  IAdjustableObject() = default;
  IAdjustableObject(const IAdjustableObject&) = default;
  IAdjustableObject& operator=(const IAdjustableObject&) = default;
};

}  // namespace Quillmark
