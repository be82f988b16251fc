/*
 * Turns typing in a text field into a question for the friend list and a box of matching names.
 * Each change of the text restarts a delay; when it runs out, or the edit ends, EndOfEdit raises
 * the event and asks the server, and the reply goes through Suggest to the box. Picking a name
 * there leads to Choose, which writes it back to the field. m_friendsOf remembers the text last
 * asked about, and m_choosing keeps a picked name from counting as typing.
 */
#include "online/menus/FriendResearchInput.h"

#include <algorithm>
#include <cctype>

#include "online/endpoints/ReplyRecords.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/input/EventSystem.h"

namespace Helper::UI {

namespace {

// Works byte by byte through unsigned char, because tolower is undefined for negative char values.
// Letters of several UTF-8 bytes are not folded as characters.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The number of characters of a UTF-8 text, where the caret goes at its end.
int Characters(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and are skipped: "Zoé" has four bytes but counts as
  // 3.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

void FriendResearchInput::Fields(Platform::FieldList<FriendResearchInput>& f) {
  QM_FIELD(f, suggestions);
  QM_FIELD(f, friendList);
  QM_FIELD(f, endEditDelay);
  QM_FIELD(f, onEndOfEdit);
}

void FriendResearchInput::Awake() {
  m_field = GetComponent<Platform::InputField>();
  if (suggestions) suggestions->gameObject().SetActive(false);
  if (!m_field) return;
  m_field->onValueChanged.Add([this](const std::string&) {
    if (m_choosing) return;
    // Stopping the earlier wait leaves one delay running, counted from the last change.
    StopTask(m_typing);
    m_typing = StartTask(WaitForTheEnd());
  });
  m_field->onEndEdit.Add([this](const std::string&) {
    StopTask(m_typing);
    EndOfEdit();
  });
  if (suggestions) suggestions->onValueChanged.Add([this](int index) { Choose(index); });
}

void FriendResearchInput::OnDestroy() {
  // The pending callback holds `this`, so it must not outlive the component.
  if (auto* network = Quillmark::AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

Platform::Task FriendResearchInput::WaitForTheEnd() {
  co_await Platform::WaitSeconds(endEditDelay);
  EndOfEdit();
}

void FriendResearchInput::EndOfEdit() {
  if (!m_field) return;
  const std::string typed = m_field->text();
  // Raised before the checks below, so listeners hear the end of an edit offline and for a
  // repeated text too.
  onEndOfEdit.Invoke(typed);
  // The end of an edit comes twice when typing pauses and then the field is left: one question.
  if (typed == m_friendsOf || !Quillmark::NetworkData::instance().connected) return;
  m_friendsOf = typed;
  auto* network = Quillmark::AsyncNetwork::TryInstance();
  if (!network) return;
  network->CancelRequests(*this);
  network->MakeRequest(
      "GetConfirmedFriends",
      [this](const std::string& error, const Quillmark::ServerResponse& reply) {
        // A failed question is asked again at the next end of an edit.
        if (!error.empty()) return void(m_friendsOf.clear());
        Suggest(reply);
      },
      {}, this);
}

std::vector<std::string> FriendResearchInput::Matching(const std::vector<std::string>& friends,
                                                       const std::string& typed) {
  // For "an", "Dan" and "Anna" are kept; for "Anna", "Anna" itself is dropped but "Joanna" stays.
  // An empty text matches every name that is not empty.
  const std::string wanted = Lower(typed);
  std::vector<std::string> matching;
  for (const std::string& name : friends)
    if (name != typed && Lower(name).find(wanted) != std::string::npos) matching.push_back(name);
  return matching;
}

void FriendResearchInput::Suggest(const Quillmark::ServerResponse& reply) {
  const auto* friends = reply.Get<Quillmark::Network::ConfirmedFriends>();
  if (!friends || !m_field) return;
  // Read again here, since the player may have typed on while the question was under way.
  const std::string typed = m_field->text();
  if (std::find(friends->friends.begin(), friends->friends.end(), typed) != friends->friends.end()) SelectFriend(typed);
  if (!suggestions) return;
  Platform::Dropdown& box = *suggestions;
  box.Hide();
  box.ClearOptions();
  // Set without notification, so resetting the box does not run Choose.
  box.SetValueWithoutNotify(-1);
  const std::vector<std::string> names = Matching(friends->friends, typed);
  box.AddOptions(names);
  box.RefreshShownValue();
  box.gameObject().SetActive(!names.empty());
  if (names.empty()) return;
  box.Show();
  StartTask(KeepFocus());
}

Platform::Task FriendResearchInput::KeepFocus() {
  // Showing the box can take the focus from the field; it is given back once the frame is over,
  // with the caret at the end so that typing can go on.
  co_await Platform::EndOfFrame{};
  if (!m_field) co_return;
  Platform::EventSystem::SetSelectedGameObject(&m_field->gameObject());
  m_field->ActivateInputField();
  m_field->SetCaretPosition(Characters(m_field->text()));
}

void FriendResearchInput::Choose(int index) {
  if (!suggestions || !m_field || index < 0 || index >= static_cast<int>(suggestions->options().size())) return;
  const std::string name = suggestions->options()[index].text;
  // The chosen name is no new typing: it asks for no suggestions of its own.
  m_choosing = true;
  m_field->SetText(name);
  m_choosing = false;
  // Counts the name as already asked about, so the end of edit that follows sends no question for
  // it.
  m_friendsOf = name;
  SelectFriend(name);
  suggestions->gameObject().SetActive(false);
}

void FriendResearchInput::SelectFriend(const std::string& name) {
  if (!friendList) return;
  // Entries without a value, such as separators, equal no name. When nothing matches, the list's
  // selection stays as it was.
  for (const auto& item : friendList->items())
    if (item && item->GetValue() == name) return friendList->Select(item.Get());
}

}  // namespace Helper::UI
