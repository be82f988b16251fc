#pragma once
// The texts of the server's notifications in each language; they stay inside the client's
// flat-map character set (no apostrophes or commas).
#include <string>

namespace Quillmark::Server {

// `lang` is a language abbreviation ("en", "fr-FR", ...); unknown languages get English.
std::string NotificationText(const std::string& type, const std::string& lang, const std::string& subject);

}  // namespace Quillmark::Server
