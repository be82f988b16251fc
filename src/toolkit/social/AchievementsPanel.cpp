/*
 * Draws the achievements as rows of text, rebuilding them on each refresh. Refresh joins the
 * table, which gives names and order, with the local adapter's percentages, which tell what is
 * unlocked. It needs `list` to be set and the panel to be active in the hierarchy; otherwise the
 * old rows stay as they are.
 */
#include "toolkit/social/AchievementsPanel.h"

#include <algorithm>
#include <map>
#include <vector>

#include "flow/texts/HardCodedMessages.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Text.h"
#include "toolkit/social/LocalSocialPlatform.h"
#include "toolkit/social/SocialCenter.h"

namespace Helper::Social {

void AchievementsPanel::Fields(Platform::FieldList<AchievementsPanel>& f) {
  QM_FIELD(f, list);
  QM_FIELD(f, rowHeight);
  QM_FIELD(f, fontSize);
}

// Activates first, since Refresh does nothing on an inactive panel. The explicit Refresh covers a
// panel that was already active.
void AchievementsPanel::Show() {
  gameObject().SetActive(true);
  Refresh();
}

void AchievementsPanel::Refresh() {
  Platform::GameObject* parent = list.Get();
  if (!parent || !gameObject().activeInHierarchy()) return;
  // Counts down so that a child leaving the list cannot shift the indexes still to visit.
  for (size_t i = parent->childCount(); i-- > 0;) {
    Platform::GameObject& row = parent->GetChild(i);
    row.SetActive(false);
    Platform::Object::Destroy(&row);
  }
  const auto* local = dynamic_cast<const LocalSocialPlatform*>(SocialCenter::instance().platform());
  const auto unlocked = local ? local->achievements() : std::map<std::string, double>{};
  struct Line {
    std::string text;
    bool done;
  };
  std::vector<Line> lines;
  for (const Achievement& achievement : LoadAchievementTable()) {
    const auto id = achievement.ids.find(local ? local->GetPlatformName() : "");
    // The same fallback as in LoadLocalAchievements, so the key matches what the adapter stores. A
    // stored 50 still counts as locked.
    const std::string key = id != achievement.ids.end() ? id->second : achievement.name;
    const auto found = unlocked.find(key);
    const bool done = found != unlocked.end() && found->second >= 100;
    const std::string state = Quillmark::HardCodedMessages::GetMessage(done ? "Unlocked" : "Locked");
    lines.push_back({Quillmark::HardCodedMessages::GetMessage(achievement.name) + " — " + state, done});
  }
  // Stable, so each group keeps the table's order: locked A, unlocked B, locked C, unlocked D
  // becomes B, D, A, C.
  std::stable_partition(lines.begin(), lines.end(), [](const Line& line) { return line.done; });
  for (size_t i = 0; i < lines.size(); ++i) {
    Platform::GameObject& row = Platform::GameObject::Create("Achievement " + std::to_string(i + 1), parent);
    auto& box = row.AddComponent<Platform::RectTransform>();
    box.SetAnchorMin({0, 1});
    box.SetAnchorMax({1, 1});
    box.SetPivot({0.5f, 1});
    box.SetSizeDelta({0, rowHeight});
    // Rows hang from the top edge, hence the negative y: with a height of 44 the third row is at
    // -88.
    box.SetAnchoredPosition({0, -rowHeight * static_cast<float>(i)});
    auto& text = row.AddComponent<Platform::Text>();
    text.fontSize = fontSize;
    text.color = lines[i].done ? Platform::Color{1, 0.85f, 0.3f, 1} : Platform::Color{0.6f, 0.6f, 0.65f, 1};
    text.SetText((lines[i].done ? "★ " : "· ") + lines[i].text);
  }
}

}  // namespace Helper::Social
