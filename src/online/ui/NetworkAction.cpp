/*
 * Ties a request to a button: Execute disables it, MakeRequest sends, and the reply raises one of
 * two events, whose listeners enable the button again. A subclass that replaces Callback must
 * still see that one of the events is raised, or the button stays disabled until UpdateButton is
 * called.
 */
#include "online/ui/NetworkAction.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Helper::UI {

void NetworkAction::Awake() {
  MenuAction::Awake();
  m_button = GetComponent<Platform::Button>();
  // Tested once, so affectButton has to be set before Awake: without these listeners a reply does
  // not enable the button.
  if (!Affects()) return;
  onResponse.Add([this](const Quillmark::ServerResponse&) { UpdateButton(); });
  onError.Add([this](const std::string&) { UpdateButton(); });
}

void NetworkAction::OnDestroy() {
  MenuAction::OnDestroy();
  // TryInstance may give null, and then there is nothing to cancel.
  if (auto* network = Quillmark::AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

void NetworkAction::Execute() {
  if (Affects()) m_button->interactable = false;
}

void NetworkAction::UpdateButton() {
  if (Affects()) m_button->interactable = true;
}

void NetworkAction::Callback(const std::string& error, const Quillmark::ServerResponse& response) {
  if (error.empty())
    onResponse.Invoke(response);
  else
    onError.Invoke(error);
}

Quillmark::RequestId NetworkAction::MakeRequest(std::string_view type, std::vector<std::string> values) {
  // Owned by this action, so the callback never runs once the action is gone.
  return Quillmark::AsyncNetwork::instance().MakeRequest(
      type, [this](const std::string& error, const Quillmark::ServerResponse& response) { Callback(error, response); },
      std::move(values), this);
}

}  // namespace Helper::UI
