#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuAction.h"

namespace Quillmark {

// The offline save exists in the data folder.
bool OfflineSaveExists();

// How the menus learn how many online rooms the signed-in player can continue. The online client
// installs it; without one (or signed out) no room counts. The answer is `error` (empty on success)
// and the number of rooms.
class OnlineRooms {
 public:
  using Answer = std::function<void(const std::string& error, int32_t rooms)>;
  using Counter = std::function<bool(Answer answer)>;  // false: not signed in, no request made

  static void SetCounter(Counter counter) { s_counter = std::move(counter); }
  // Asks for the number of rooms; false (and no answer) when nobody is signed in.
  static bool Count(Answer answer) { return s_counter && s_counter(std::move(answer)); }

 private:
  static inline Counter s_counter;
};

// A button that offers a game to continue: interactable only while IsActive() holds.
class ContinueButton : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> m_button;

  virtual bool IsActive() { return false; }

  static void Fields(Platform::FieldList<ContinueButton>& f);

 protected:
  void OnEnable() override;
  void SetInteractable(bool value);
};

class OfflineContinueButton : public ContinueButton {
 public:
  bool IsActive() override { return OfflineSaveExists(); }
  static void Fields(Platform::FieldList<OfflineContinueButton>& f);
};

// Interactable once the server says the signed-in player has a room to continue.
class OnlineContinueButton : public ContinueButton {
 public:
  bool IsActive() override;
  static void Fields(Platform::FieldList<OnlineContinueButton>& f);
};

// Interactable only when the player setting "Online" is present and true.
class OnlineOnlyButton : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> m_button;

  static void Fields(Platform::FieldList<OnlineOnlyButton>& f);

 protected:
  void Awake() override;
  void Start() override;
};

// The three continue buttons of the start menu: online only, offline only, or both behind one.
class ContinueButtons : public Platform::Component {
 public:
  enum class Mode : int32_t { None = 0, Online = 1, Offline = 2, Both = 3 };

  Platform::Ref<Platform::Button> online;
  Platform::Ref<Platform::Button> offline;
  Platform::Ref<Platform::Button> both;

  // Values outside the four modes change nothing.
  void SetMode(Mode mode);
  Mode mode() const { return m_mode; }

  static void Fields(Platform::FieldList<ContinueButtons>& f);

 private:
  Mode m_mode = Mode::None;
};

// Finds which games can be continued (a room online, the offline save) and sets the buttons' mode.
class ContinueButtonsManager : public Platform::Component {
 public:
  Platform::Ref<ContinueButtons> m_continueButtons;

  void ApplyMode();

  static void Fields(Platform::FieldList<ContinueButtonsManager>& f);

 protected:
  void Start() override { ApplyMode(); }

 private:
  Platform::Task FindMode();
};

// Finds again which games can be continued, with the ContinueButtonsManager of its object: a
// sign-in made after the menu opened (the stored one, restored in the background) can bring rooms.
class CountGamesToContinue : public Platform::MenuAction {
 public:
  void Execute() override;
  static void Fields(Platform::FieldList<CountGamesToContinue>&) {}
};

}  // namespace Quillmark
