#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "online/network/AsyncNetwork.h"
#include "online/network/ServerResponse.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"
#include "platform/ui/MenuAction.h"

namespace Platform {
class Button;
}

namespace Helper::UI {

// A menu action that sends a request and turns its reply into two events: onResponse with the
// decoded response, onError with the error text. While a request runs its button (on the same
// object) is not interactable. Its requests are its own: they end with it.
class NetworkAction : public Platform::MenuAction {
 public:
  Platform::EventList<const Quillmark::ServerResponse&> onResponse;
  Platform::EventList<const std::string&> onError;
  // The action disables its button while a request runs.
  bool affectButton = true;

  // Disables the button; subclasses call this first, then send their request with MakeRequest.
  void Execute() override;
  // Makes the button interactable again.
  void UpdateButton();
  // Raises onResponse when error is empty, otherwise onError. Subclasses call this first.
  virtual void Callback(const std::string& error, const Quillmark::ServerResponse& response);

  // The authored fields, also for the subclasses' lists.
  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    f.Add("affectButton", &NetworkAction::affectButton);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;
  // Sends a request owned by this action whose reply goes to Callback; 0 when the endpoint is
  // unknown (then nothing comes back).
  Quillmark::RequestId MakeRequest(std::string_view type, std::vector<std::string> values);

  Platform::Ref<Platform::Button> m_button;

 private:
  bool Affects() const { return affectButton && m_button.IsAlive(); }
};

}  // namespace Helper::UI
