#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "scenery/map/Item.h"

namespace Quillmark::Map {

class Place;

// One state of a district, holding places. Hiding it pops its enabled places out; once the last
// one is gone the layer runs its callback and deactivates.
class Layer : public Item {
 public:
  static void Fields(Platform::FieldList<Layer>& fields) { AddFields(fields); }  // authored fields

  // Enabling or disabling never shows or hides: it takes effect at the layer's next show or hide.
  void EnablePlace(const std::string& name);
  void DisablePlace(const std::string& name);
  void DepopCallback();

  const std::vector<Platform::Ref<Place>>& places() const { return m_places; }

 protected:
  void OnPrepare() override;
  void OnShow(Callback callback) override;
  // A layer without an enabled place has nothing to wait for: it finishes at once.
  void OnHide(Callback callback) override;

 private:
  void SetPlaces(const std::string& name, bool value);
  void Finish();

  std::vector<Platform::Ref<Place>> m_places;
  Callback m_callback;
  int32_t m_number = 0;
  int32_t m_activePlaces = 0;
};

}  // namespace Quillmark::Map
