#pragma once
// The operator's commands beside serving: news and the collected reports.
#include <ostream>
#include <string>
#include <vector>

#include "Database.h"

namespace Quillmark::Server {

// `news set LANG TEXT` or `news clear LANG`; false on other words.
bool NewsCommand(Database& db, const std::vector<std::string>& words);
// `reports endings` (counts per ending) or `reports bugs` (one JSON line per report, newest first;
// `reports bug ID FILE` writes that report's compressed save to FILE); false on other words.
bool ReportsCommand(Database& db, const std::vector<std::string>& words, std::ostream& out);

}  // namespace Quillmark::Server
