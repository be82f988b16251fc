#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Dropdown.h"

namespace Quillmark {

// A story a new game can start, as the new-game menu offers it.
struct StoryOffer {
  std::string file;   // the story file the game starts with ("Demo/Night")
  std::string label;  // how the menu names it: the file, its players and languages
};

// How the menus learn which stories are installed. The application installs the lister (it knows
// the resource root); without one only the settings' story is offered.
class InstalledStories {
 public:
  using Lister = std::function<std::vector<StoryOffer>()>;
  static void SetLister(Lister lister) { s_lister = std::move(lister); }
  static std::vector<StoryOffer> List() { return s_lister ? s_lister() : std::vector<StoryOffer>(); }

 private:
  static inline Lister s_lister;
};

// The drop-down of the new-game menu that chooses the story: it lists the installed stories, the
// one a new game starts with now chosen, and a choice makes the chosen one the story of the next new
// game ("Loader Data"'s file). Hidden while there is only one story to offer.
class StoryChoice : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<StoryChoice>&) {}

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Choose(int index);

  Platform::Ref<Platform::Dropdown> m_dropdown;
  Platform::ListenerId m_listener = 0;
  std::vector<StoryOffer> m_offers;
};

}  // namespace Quillmark
