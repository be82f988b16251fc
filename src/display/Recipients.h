#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/resources/Assets.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

// Someone a line can be addressed to, with the picture its button shows.
struct Recipient {
  std::string name;
  std::shared_ptr<const Platform::Sprite> texture;
};

// The scene's addressee list.
class Recipients : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<Recipients>& fields);

  const std::vector<Recipient>& recipients() const { return m_recipients; }
  std::vector<Recipient>& recipients() { return m_recipients; }

  // The sprite of the first addressee with that name, or none.
  std::shared_ptr<const Platform::Sprite> GetRecipientTexture(std::string_view name) const;
  // The sprite at index when 0 <= index < count, otherwise none.
  std::shared_ptr<const Platform::Sprite> GetRecipientTexture(int index) const;

 private:
  std::vector<Recipient> m_recipients;
};

}  // namespace Quillmark

namespace Platform {

// {"name": "Alice", "texture": "Art/Recipients/alice"}
template <>
struct FieldCodec<Quillmark::Recipient> {
  static void Read(const nlohmann::json& j, Quillmark::Recipient& out, FieldContext& context);
};

}  // namespace Platform
