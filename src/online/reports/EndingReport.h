#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/effects/SceneServices.h"
#include "online/network/HttpReply.h"
#include "platform/core/Component.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

// Tells the ending counter which ending a player reached (the story effect SendEndId). The request
// is the application's, so a scene change after the ending does not drop it; its reply and any
// failure are ignored and nothing waits on it.
class EndingReport : public Platform::Component, public Effects::IEndingReport {
 public:
  // Engine settings that configure the counter when the scene does not: the shared secret (the
  // value the server's endingSecret holds) and the address.
  static constexpr std::string_view s_secretSetting = "Ending Report Secret";
  static constexpr std::string_view s_urlSetting = "Ending Report Url";
  static constexpr std::string_view s_defaultPath = "ending";
  // The secret travels in this header, never in the address that proxies and logs keep.
  static constexpr std::string_view s_secretHeader = "X-Ending-Secret";
  static constexpr long s_timeoutSeconds = 30;

  // The counter's address and secret; empty: the engine settings', then the chosen game server's.
  std::string m_baseUrl;
  std::string m_secret;

  void Send(const std::string& id) override;
  // The request Send makes now; nothing when no counter is configured (offline, no server chosen
  // and no address set), and then nothing is sent.
  std::optional<HttpRequest> BuildRequest(const std::string& id) const;

  static void Fields(Platform::FieldList<EndingReport>& f);

 private:
  std::optional<std::string> Address() const;
  std::string Secret() const;
};

}  // namespace Quillmark
