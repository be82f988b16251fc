/*
 * Finds interface messages in two steps: the system file turns a key into a position, and
 * MultilangText turns the position into text of the loaded language. The parsed system file stays
 * in one shared document, filled on first use and dropped by Unload. Both lookups walk its entries
 * in file order.
 */
#include "flow/texts/HardCodedMessages.h"

#include <charconv>
#include <memory>
#include <pugixml.hpp>

#include "flow/texts/MultilangText.h"
#include "platform/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/Resources.h"

namespace Quillmark {

namespace {

std::unique_ptr<pugi::xml_document> g_system;

// Loads the system file once; tried again on the next call while it is missing or broken.
pugi::xml_node Messages() {
  if (g_system) return g_system->child("Messages");
  auto asset = Platform::Resources::Load<Platform::TextAsset>("Data/Text/system");
  if (!asset) return {};
  auto document = std::make_unique<pugi::xml_document>();
  if (!document->load_buffer(asset->data.data(), asset->data.size()) || !document->child("Messages")) {
    Platform::Log::Error(asset->file.string() + " is not a message table: it needs a root element \"Messages\"");
    return {};
  }
  g_system = std::move(document);
  return g_system->child("Messages");
}

// The whole value has to be a number: "12" gives 12, while "12a", empty text or a number too large
// for 32 bits give -1, for which GetTextAtIndex returns empty text.
int32_t IndexOf(pugi::xml_node entry) {
  const std::string text = entry.child("value").text().get();
  int32_t index = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
  return ec == std::errc() && end == text.data() + text.size() ? index : -1;
}

}  // namespace

std::string HardCodedMessages::GetMessage(std::string_view type) {
  pugi::xml_node messages = Messages();
  if (!messages) return {};
  int32_t index = -1;
  bool first = true;
  for (pugi::xml_node entry : messages.children()) {
    if (entry.type() != pugi::node_element) continue;
    if (first) {
      index = IndexOf(entry);
      first = false;
    }
    if (type == entry.child("type").text().get()) index = IndexOf(entry);
  }
  return MultilangText::GetTextAtIndex(index);
}

std::optional<std::string> HardCodedMessages::FindMessage(std::string_view type) {
  std::optional<int32_t> index;
  // Without a system file the node is null and has no children, so the result is nothing. A listed
  // key with an unreadable number still counts as found and gives empty text.
  for (pugi::xml_node entry : Messages().children())
    if (entry.type() == pugi::node_element && type == entry.child("type").text().get()) index = IndexOf(entry);
  if (!index) return std::nullopt;
  return MultilangText::GetTextAtIndex(*index);
}

void HardCodedMessages::Unload() { g_system.reset(); }

}  // namespace Quillmark
