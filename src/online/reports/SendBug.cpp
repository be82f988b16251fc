/*
 * Gathers a bug report from the form's fields and the stored settings, then hands it to the
 * collector. MakeBug fills in everything but the e-mail. Execute stops on an empty title; while
 * connected it first makes a GetInfo request, whose callback adds the e-mail and calls Post, and
 * without a connection it calls Post at once.
 */
#include "online/reports/SendBug.h"

#include "engine/settings/PlayerSettings.h"
#include "online/account/Account.h"
#include "online/endpoints/ReplyRecords.h"
#include "online/network/NetworkData.h"

namespace Helper::UI {

using Quillmark::BugReport;
using Quillmark::NetworkData;
using Quillmark::ServerResponse;

void SendBug::Fields(Platform::FieldList<SendBug>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, title);
  QM_FIELD(f, content);
}

BugReport::Bug SendBug::MakeBug() const {
  BugReport::Bug bug;
  bug.title = title ? title->text() : std::string();
  bug.content = content ? content->text() : std::string();
  std::optional<std::string> name;
  // A failure to read the stored account must not stop the report: the name stays unset and the
  // fallback below applies.
  try {
    name = Quillmark::Account::Stored().LoadUserName();
  } catch (const std::exception&) {
  }
  bug.author = name.value_or("Offline");
  const Quillmark::Nrbf::Value online = Quillmark::PlayerSettings::instance().Get("Online");
  const bool* isOnline = online.Get<bool>();
  bug.online = isOnline && *isOnline;
  bug.saveFile = bug.online ? NetworkData::instance().room + ".save" : "offline.save";
  return bug;
}

void SendBug::Execute() {
  BugReport::Bug bug = MakeBug();
  if (bug.title.empty()) return onError.Invoke(s_noTitle);
  if (!NetworkData::instance().connected) return Post(std::move(bug));
  Quillmark::AsyncNetwork::instance().MakeRequest(
      "GetInfo",
      [this, bug](const std::string& error, const ServerResponse& response) mutable {
        // Without the account's answer the report goes without e-mail.
        if (const auto* info = response.Get<Quillmark::Network::AccountInfo>(); error.empty() && info)
          bug.email = info->email;
        Post(std::move(bug));
      },
      {}, this);
}

void SendBug::Post(BugReport::Bug bug) {
  // The collector may answer after this object is gone, so the lambda holds a Ref and tests it
  // before use.
  BugReport::instance().Send(bug,
                             [ref = Platform::Ref<SendBug>(this)](const std::string& error, const std::string& text) {
                               if (ref) ref->Callback(error, ServerResponse(text));
                             });
}

}  // namespace Helper::UI
