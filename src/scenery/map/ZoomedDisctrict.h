#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "scenery/map/Item.h"

namespace Platform {
class EnterFromRight;
}

namespace Quillmark::Map {

class Place;

// The zoomed view of a district: it slides in from the right, then pops its enabled places in.
class ZoomedDisctrict : public Item {
 public:
  static void Fields(Platform::FieldList<ZoomedDisctrict>& fields) { AddFields(fields); }  // authored fields

  void ShowPlaces();
  void EnablePlace(const std::string& name);
  void DisablePlace(const std::string& name);

 protected:
  void OnPrepare() override;
  void Start() override;
  void OnShow(Callback callback) override;
  void OnHide(Callback callback) override;

 private:
  void SetPlaces(const std::string& name, bool value);

  Platform::Ref<Platform::EnterFromRight> m_animation;
  std::vector<Platform::Ref<Place>> m_places;
  bool m_opened = false;  // shown before its first frame: Start leaves it open
};

}  // namespace Quillmark::Map
