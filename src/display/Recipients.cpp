/*
 * Fills the addressee list from JSON fields and looks sprites up in it by name or by position,
 * both lookups giving null when nothing fits.
 */
#include "display/Recipients.h"

#include "platform/ui/FieldCodecs.h"

namespace Quillmark {

void Recipients::Fields(Platform::FieldList<Recipients>& fields) {
  fields.Add("recipients", &Recipients::m_recipients);
}

std::shared_ptr<const Platform::Sprite> Recipients::GetRecipientTexture(std::string_view name) const {
  for (const Recipient& recipient : m_recipients)
    if (recipient.name == name) return recipient.texture;
  return nullptr;
}

std::shared_ptr<const Platform::Sprite> Recipients::GetRecipientTexture(int index) const {
  // Both bounds are tested as int before the cast, since -1 turned into size_t would be a huge
  // index.
  if (index < 0 || index >= static_cast<int>(m_recipients.size())) return nullptr;
  return m_recipients[static_cast<size_t>(index)].texture;
}

}  // namespace Quillmark

namespace Platform {

void FieldCodec<Quillmark::Recipient>::Read(const nlohmann::json& j, Quillmark::Recipient& out, FieldContext& context) {
  if (!j.is_object()) throw FieldError("expects an addressee object");
  // A missing key leaves its member as it came in, so an object with just a name does not touch
  // the texture.
  if (auto it = j.find("name"); it != j.end()) FieldCodec<std::string>::Read(*it, out.name, context);
  if (auto it = j.find("texture"); it != j.end())
    FieldCodec<std::shared_ptr<const Sprite>>::Read(*it, out.texture, context);
}

}  // namespace Platform
