#pragma once

#include "platform/core/Ref.h"
#include "scenery/map/Item.h"

namespace Platform {
class ScaleAnimation;
}

namespace Quillmark::Map {

// A marker of a layer or a zoomed view: it pops in (grows from nothing) after a random delay of its
// own and pops out the same way, so the places of a layer come and go one after another.
class Place : public Item {
 public:
  static void Fields(Platform::FieldList<Place>& fields) { AddFields(fields); }  // authored fields

  Platform::ScaleAnimation* animation() const { return m_scale.Get(); }
  float popDelay() const { return m_popDelay; }
  float depopDelay() const { return m_depopDelay; }

 protected:
  void OnPrepare() override;
  void OnEnable() override;
  void OnShow(Callback callback) override;
  // The callback runs once the place has shrunk, then the place's object is deactivated; a place
  // whose object is not active has nothing to shrink and runs it at once.
  void OnHide(Callback callback) override;

 private:
  Platform::Ref<Platform::ScaleAnimation> m_scale;
  float m_popDelay = 0;
  float m_depopDelay = 0;
};

}  // namespace Quillmark::Map
