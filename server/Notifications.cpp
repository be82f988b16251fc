/*
 * Builds the text of a notification from a table of templates by language and type.
 * NotificationText reduces the language tag to two lower-case letters, picks that language or
 * English, and puts the subject in place of the "{0}" marker. The table is built on first use and
 * only read afterwards, so threads can share it.
 */
#include "Notifications.h"

#include <map>

namespace Quillmark::Server {

namespace {

using Texts = std::map<std::string, std::string>;

// Each language holds the same six types. A type added to only one language would show up as its
// bare type name in the others, since a missing text does not fall back to English.
const std::map<std::string, Texts>& Catalogue() {
  static const std::map<std::string, Texts> texts = {
      {"en",
       {{"friend_request", "{0} wants to be your friend"},
        {"invitation", "{0} invites you to a game"},
        {"invitation_accepted", "{0} accepted your invitation"},
        {"invitation_refused", "{0} declined your invitation"},
        {"new_message", "New message from {0}"},
        {"partner_left", "{0} left your game"}}},
      {"fr",
       {{"friend_request", "{0} veut devenir votre ami"},
        {"invitation", "{0} vous invite à une partie"},
        {"invitation_accepted", "{0} a accepté votre invitation"},
        {"invitation_refused", "{0} a refusé votre invitation"},
        {"new_message", "Nouveau message de {0}"},
        {"partner_left", "{0} a quitté votre partie"}}},
      {"de",
       {{"friend_request", "{0} möchte dein Freund sein"},
        {"invitation", "{0} lädt dich zu einem Spiel ein"},
        {"invitation_accepted", "{0} hat deine Einladung angenommen"},
        {"invitation_refused", "{0} hat deine Einladung abgelehnt"},
        {"new_message", "Neue Nachricht von {0}"},
        {"partner_left", "{0} hat dein Spiel verlassen"}}},
      {"es",
       {{"friend_request", "{0} quiere ser tu amigo"},
        {"invitation", "{0} te invita a una partida"},
        {"invitation_accepted", "{0} aceptó tu invitación"},
        {"invitation_refused", "{0} rechazó tu invitación"},
        {"new_message", "Nuevo mensaje de {0}"},
        {"partner_left", "{0} dejó tu partida"}}},
  };
  return texts;
}

}  // namespace

std::string NotificationText(const std::string& type, const std::string& lang, const std::string& subject) {
  // Only the first two characters count: "fr-FR" and "FR" both become "fr". An empty tag stays
  // empty, is not found and so gets English.
  std::string key = lang.substr(0, 2);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto& all = Catalogue();
  auto language = all.find(key);
  if (language == all.end()) language = all.find("en");
  auto text = language->second.find(type);
  // An unknown type is returned under its own name instead of failing.
  std::string out = text == language->second.end() ? type : text->second;
  // Only the first marker is replaced, so a subject that itself contains "{0}" is not expanded
  // again.
  if (auto pos = out.find("{0}"); pos != std::string::npos) out.replace(pos, 3, subject);
  return out;
}

}  // namespace Quillmark::Server
