/*
 * Fills a drop-down with the installed stories and writes the picked one into the "Loader Data"
 * record. OnEnable rebuilds m_offers and the options together and in the same order, which is what
 * lets Choose use the drop-down's index directly.
 */
#include "flow/menus/StoryChoice.h"

#include <algorithm>

#include "engine/settings/EngineSettings.h"
#include "flow/loader/GameLoaderData.h"
#include "platform/core/GameObject.h"

namespace Quillmark {

namespace {

std::shared_ptr<GameLoaderData> LoaderData() {
  return EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
}

}  // namespace

void StoryChoice::Awake() {
  m_dropdown = GetComponent<Platform::Dropdown>();
  if (Platform::Dropdown* dropdown = m_dropdown.Get())
    m_listener = dropdown->onValueChanged.Add([this](int index) { Choose(index); });
}

void StoryChoice::OnEnable() {
  Platform::Dropdown* dropdown = m_dropdown.Get();
  if (!dropdown) return;
  m_offers = InstalledStories::List();
  const auto loaderData = LoaderData();
  const std::string current = loaderData ? loaderData->file : std::string();
  std::vector<std::string> labels;
  int chosen = -1;
  for (const StoryOffer& offer : m_offers) {
    // The label count before the push is this offer's index: a match on the third offer gives 2.
    // With no match, chosen stays −1.
    if (offer.file == current) chosen = static_cast<int>(labels.size());
    labels.push_back(offer.label);
  }
  dropdown->ClearOptions();
  dropdown->AddOptions(labels);
  // Notifying here would send the index to Choose as if the player had picked it.
  dropdown->SetValueWithoutNotify(chosen);
  // One story needs no choosing; the control would only say what the game is.
  dropdown->gameObject().SetActive(m_offers.size() > 1);
}

// The listener captures this, so it must not outlive the component.
void StoryChoice::OnDestroy() {
  if (Platform::Dropdown* dropdown = m_dropdown.Get()) dropdown->onValueChanged.Remove(m_listener);
}

void StoryChoice::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(m_offers.size())) return;
  if (const auto loaderData = LoaderData()) loaderData->file = m_offers[static_cast<size_t>(index)].file;
}

}  // namespace Quillmark
