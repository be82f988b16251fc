#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "scenery/map/Item.h"

namespace Platform {
class CanvasFade;
class GameObject;
}  // namespace Platform

namespace Quillmark::Map {

class Layer;

// A district of the map: its layers (in order; the index is the layer number) of which one is
// current, a fade in, and the player's cursor (the child "Cursor").
class District : public Item {
 public:
  static void Fields(Platform::FieldList<District>& fields) { AddFields(fields); }  // authored fields

  // Hides the current layer when it is enabled and shows `layer` once that is done; a current layer
  // that is not enabled leaves the new one unshown until the district is shown again.
  void SetLayer(int32_t layer);
  // On every layer of the district.
  void EnablePlace(const std::string& name);
  void DisablePlace(const std::string& name);
  void SetCursorActive(bool value);

  int32_t currentLayer() const { return m_currentLayer; }
  Layer* layer(int32_t index) const;
  Platform::GameObject* cursor() const { return m_cursor.Get(); }

 protected:
  void OnPrepare() override;
  void OnShow(Callback callback) override;
  // The district's own alpha is not lowered.
  void OnHide(Callback callback) override;

 private:
  std::vector<Platform::Ref<Layer>> m_layers;
  int32_t m_currentLayer = 0;
  Platform::Ref<Platform::CanvasFade> m_fade;
  Platform::Ref<Platform::GameObject> m_cursor;
};

}  // namespace Quillmark::Map
