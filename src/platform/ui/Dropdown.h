#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/input/PointerHandlers.h"
#include "platform/resources/Assets.h"
#include "platform/ui/EventList.h"
#include "platform/ui/Selectable.h"

namespace Platform {

template <class T>
class FieldList;

class GameObject;
class Text;

// A choice among options. The value is the index of the chosen option, or −1 for none; the caption
// shows the chosen option's text. A tap opens the list over everything else (one item per option,
// below the control, and a screen-wide blocker behind it); tapping an item chooses it and closes the
// list, tapping the blocker closes it unchanged.
class Dropdown final : public Selectable, public IPointerClickHandler {
 public:
  static void Fields(FieldList<Dropdown>& fields);  // authored fields of templates

  struct OptionData {
    std::string text;
    std::shared_ptr<const Sprite> image;
  };

  Ref<Text> captionText;
  float itemHeight = 40;
  EventList<int> onValueChanged;

  const std::vector<OptionData>& options() const { return m_options; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();

  int value() const { return m_value; }
  // Clamped to −1 .. options − 1; notifies only when the value changes.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  void RefreshShownValue();

  void Show();
  void Hide();
  bool isExpanded() const { return static_cast<bool>(m_list); }

  void OnPointerClick(const PointerEventData& event) override;
  // Called by the items of the open list.
  void Choose(int index);

 protected:
  void OnDisable() override { Hide(); }

 private:
  void Set(int value, bool notify);

  std::vector<OptionData> m_options;
  int m_value = 0;
  Ref<GameObject> m_list;
  Ref<GameObject> m_blocker;
};

}  // namespace Platform
