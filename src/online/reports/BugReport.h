#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/network/HttpReply.h"
#include "platform/core/ProcessService.h"

namespace Quillmark {

// The bug collector's client: a report that a player writes in a menu is posted with the current
// game's save. One per process, on the kept object "Bug Report". Main thread only.
class BugReport : public Platform::ProcessService<BugReport> {
 public:
  static constexpr std::string_view s_objectName = "Bug Report";
  // Engine settings that configure the collector: its form token (the value the server's bugToken
  // holds) and its address, by default the chosen game server's collector.
  static constexpr std::string_view s_tokenSetting = "Bug Report Token";
  static constexpr std::string_view s_urlSetting = "Bug Report Url";
  static constexpr std::string_view s_defaultPath = "bugs?section=submit";
  static constexpr std::string_view s_app = "verdane";
  // What the collector accepts: a title of at most 200 bytes, a text (header included) of at most
  // 20000; longer ones are cut at a character boundary.
  static constexpr size_t s_maxTitle = 200;
  static constexpr size_t s_maxContent = 20000;
  // A report that has not been answered after this is given up (the player can send it again).
  static constexpr long s_timeoutSeconds = 30;

  struct Bug {
    std::string title;
    std::string author;
    std::string email;
    std::string content;
    bool online = false;
    std::string saveFile;
  };
  // The error text (empty on success) and the collector's reply body.
  using Callback = std::function<void(const std::string& error, const std::string& text)>;

  // Posts the report; the callback is called once, later, unless this service goes first.
  void Send(const Bug& bug, Callback callback);

  // The request Send makes of a report (read from the persistent folder and the settings now).
  HttpRequest BuildRequest(const Bug& bug) const;
  // "LOCAL" without a server file; otherwise the id of the server it names ("UNKNOWN" when it names
  // none of the list).
  static std::string GetServer();
  // The game data of a save file of the persistent folder, compressed; nothing when the file does
  // not exist or cannot be read as a save (then the report goes without it).
  static std::optional<std::vector<uint8_t>> GetSaveData(const std::string& saveFile);
  // "<platform> (<version>) <server>\n\n".
  static std::string Header();
  // The text cut to at most `bytes` bytes without splitting a UTF-8 character.
  static std::string Cut(const std::string& text, size_t bytes);

 private:
  std::string Token() const;
  std::string Url() const;
};

}  // namespace Quillmark
