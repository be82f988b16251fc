/*
 * Carries out the operator's news and report commands straight against the database. Each function
 * matches the word count and the leading word, runs its SQL inside one transaction and returns
 * true once the work is done. Failures travel as exceptions, so false means just that the words
 * fit no form.
 */
#include "AdminCommands.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Context.h"

namespace Quillmark::Server {

bool NewsCommand(Database& db, const std::vector<std::string>& words) {
  if (words.size() == 3 && words[0] == "set") {
    db.Transact(Access::Write, [&](Session& s) {
      // Deleting first makes the insert a replacement, and the shared transaction keeps the two
      // together. Lower gives "EN" and "en" the same row.
      s.Exec("DELETE FROM news WHERE lang = ?", {Lower(words[1])});
      s.Exec("INSERT INTO news (lang, message, updated) VALUES (?, ?, ?)", {Lower(words[1]), words[2], NowSeconds()});
    });
    return true;
  }
  if (words.size() == 2 && words[0] == "clear") {
    db.Transact(Access::Write, [&](Session& s) { s.Exec("DELETE FROM news WHERE lang = ?", {Lower(words[1])}); });
    return true;
  }
  return false;
}

bool ReportsCommand(Database& db, const std::vector<std::string>& words, std::ostream& out) {
  if (words.size() == 1 && words[0] == "endings") {
    db.Transact(Access::Read, [&](Session& s) {
      // The second sort key keeps endings with equal counts in a stable order between runs.
      for (const auto& r : s.Exec("SELECT ending_id, count FROM ending_counts ORDER BY count DESC, ending_id").rows)
        out << r.Text(0) << "\t" << r.Int(1) << "\n";
    });
    return true;
  }
  if (words.size() == 1 && words[0] == "bugs") {
    db.Transact(Access::Read, [&](Session& s) {
      // The ninth column is a boolean expression, which reads as "1" or "t" depending on the
      // database. Invalid UTF-8 in a player's text is replaced, since dump would otherwise throw.
      for (const auto& r : s.Exec("SELECT id, created, app, author, email, online, title, content, save IS NOT NULL"
                                  " FROM bug_reports ORDER BY created DESC")
                               .rows)
        out << nlohmann::json{{"id", r.Text(0)},
                              {"created", r.Int(1)},
                              {"app", r.Text(2)},
                              {"author", r.Text(3)},
                              {"email", r.Text(4)},
                              {"online", r.Int(5) != 0},
                              {"title", r.Text(6)},
                              {"content", r.Text(7)},
                              {"save", r.Text(8) == "1" || r.Text(8) == "t"}}
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
    });
    return true;
  }
  if (words.size() == 3 && words[0] == "bug") {
    std::optional<std::string> save;
    db.Transact(Access::Read, [&](Session& s) {
      auto rows = s.Exec("SELECT save FROM bug_reports WHERE id = ?", {words[1]}).rows;
      // An unknown id and a report stored without a save both end as nullopt.
      save = rows.empty() || rows[0].Null(0) ? std::nullopt : std::optional(rows[0].Text(0));
    });
    // Checked before the file is opened, because opening would truncate an existing one.
    if (!save) throw std::invalid_argument("no saved game for the bug report " + words[1]);
    std::ofstream file(words[2], std::ios::binary);
    file << *save;
    if (!file) throw std::runtime_error("cannot write " + words[2]);
    return true;
  }
  return false;
}

}  // namespace Quillmark::Server
