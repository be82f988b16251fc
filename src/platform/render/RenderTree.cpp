/*
 * Flattens the enabled canvases into one list of drawable items, back to front, and finds the
 * topmost object under a point from that list. Build sorts the canvases that draw as trees of
 * their own and runs one Walker for each. The walker goes depth first, a parent's graphics before
 * its children's, and hands every child a copy of the frame gathered so far. Raycast reads the
 * finished list from its end, so it sees the positions and clips of the last build. Items point at
 * their graphics, so a list must not outlive them.
 */
#include "platform/render/RenderTree.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/LayoutMath.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"

namespace Platform {

namespace {

// The smallest upright rectangle around the mapped box. All four corners are needed, since under
// rotation any of them can be the extreme one.
Rect Bounds(const Transform2D& world, const Rect& r) {
  const Vector2 corners[] = {world.Apply({r.x, r.y}), world.Apply({r.x, r.yMax()}), world.Apply({r.xMax(), r.yMax()}),
                             world.Apply({r.xMax(), r.y})};
  Vector2 lo = corners[0], hi = corners[0];
  for (const Vector2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return Rect::MinMax(lo, hi);
}

// What an object inherits from those above it. Being passed by value, a change in one branch does
// not reach its siblings. A missing clip means nothing is masked, while an empty one contains no
// point.
struct Frame {
  Transform2D world;
  Rect rect;
  float alpha = 1;
  bool blocks = true;
  std::optional<Rect> clip;
};

class Walker {
 public:
  Walker(std::vector<RenderItem>& items, const Canvas& canvas) : m_items(items), m_canvas(canvas) {}

  void Root(const GameObject& object) {
    Frame frame;
    if (const auto* box = object.GetComponent<RectTransform>()) {
      // Visit does not place the root object, so its map and rectangle are worked out here through
      // its parents.
      frame.world = box->LocalToWorld();
      frame.rect = box->rect();
    }
    // Groups above a nested canvas that sorts on its own still fade and block it, outermost first.
    std::vector<const GameObject*> above;
    for (const GameObject* p = object.parent(); p; p = p->parent()) above.push_back(p);
    for (auto it = above.rbegin(); it != above.rend(); ++it)
      for (const CanvasGroup* g : (*it)->GetComponents<CanvasGroup>())
        if (g->enabled()) Apply(*g, frame);
    Visit(object, frame, true);
  }

 private:
  void Visit(const GameObject& object, Frame frame, bool root) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.activeInHierarchy() || object.IsDestroying()) return;
    // One look at each component: this walk runs every frame over the whole interface.
    const RectTransform* box = nullptr;
    bool mask = false;
    // Graphics wait in the shared vector from this mark on, because a group or mask later in the
    // component list still affects them. Sharing one vector also spares an allocation for each
    // object.
    const size_t first = m_graphics.size();
    for (size_t i = 0; i < object.componentCount(); ++i) {
      const Component& c = object.GetComponentAt(i);
      if (const auto* b = dynamic_cast<const RectTransform*>(&c)) {
        if (!box) box = b;
      } else if (const auto* g = dynamic_cast<const Graphic*>(&c)) {
        if (g->enabled() && !g->IsDestroying()) m_graphics.push_back(g);
      } else if (const auto* group = dynamic_cast<const CanvasGroup*>(&c)) {
        if (group->enabled()) Apply(*group, frame);
      } else if (const auto* nested = dynamic_cast<const Canvas*>(&c)) {
        // Such a canvas is a sorting root with a Walker of its own; going on would draw its
        // subtree twice. Graphics already collected from this object are dropped for the same
        // reason.
        if (!root && nested->enabled() && nested->overrideSorting) {
          m_graphics.resize(first);
          return;
        }
      } else if (const auto* m = dynamic_cast<const RectMask2D*>(&c)) {
        mask = mask || m->enabled();
      }
    }
    if (!root && box) {
      // Copied because frame.rect is replaced below while the parent's rectangle is still needed.
      const Rect parentRect = frame.rect;
      frame.world = box->LocalToWorld(frame.world, parentRect);
      frame.rect = box->drivingCanvas() ? box->rect() : Layout::LocalRect(box->layout(), parentRect.size());
    }
    if (mask) {
      // The clip is upright even for a rotated mask, and nested masks can only narrow it. It is
      // set before the graphics are emitted, so it also applies to those on the mask's own object.
      const Rect bounds = Bounds(frame.world, frame.rect);
      frame.clip = frame.clip ? Rect::Intersect(*frame.clip, bounds) : bounds;
    }
    for (size_t i = first; i < m_graphics.size(); ++i) Emit(*m_graphics[i], frame);
    m_graphics.resize(first);
    for (size_t i = 0; i < object.childCount(); ++i) Visit(object.GetChild(i), frame, false);
  }

  // Order matters, since a group that ignores its parents overwrites what was gathered: 0.5
  // followed by an ignoring 0.8 gives 0.8, while the reverse order gives 0.4.
  static void Apply(const CanvasGroup& g, Frame& frame) {
    const float a = std::clamp(g.alpha, 0.0f, 1.0f);
    if (g.ignoreParentGroups) {
      frame.alpha = a;
      frame.blocks = g.blocksRaycasts;
    } else {
      frame.alpha *= a;
      frame.blocks = frame.blocks && g.blocksRaycasts;
    }
  }

  void Emit(const Graphic& graphic, const Frame& frame) {
    RenderItem item;
    item.graphic = &graphic;
    item.image = dynamic_cast<const Image*>(&graphic);
    item.text = item.image ? nullptr : dynamic_cast<const Text*>(&graphic);
    // Other kinds of graphic produce no item, so they can't be hit by Raycast either.
    if (!item.image && !item.text) return;
    item.canvas = &m_canvas;
    item.world = frame.world;
    item.rect = frame.rect;
    item.screenBounds = Bounds(frame.world, frame.rect);
    Color color = graphic.color;
    if (graphic.material) {
      const Color& m = graphic.material->color;
      color = {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
    }
    color.a *= frame.alpha;
    item.color = color;
    // The same fade is already in the colour's alpha; multiplying by both would turn 0.5 into
    // 0.25.
    item.groupAlpha = frame.alpha;
    item.raycastable = graphic.raycastTarget && frame.blocks;
    item.clip = frame.clip;
    m_items.push_back(item);
  }

  std::vector<RenderItem>& m_items;
  const Canvas& m_canvas;
  std::vector<const Graphic*> m_graphics;  // of the objects being visited, as a stack
};

}  // namespace

void RenderTree::Build(std::vector<RenderItem>& items) {
  items.clear();
  std::vector<Canvas*> roots;
  for (Canvas* canvas : Canvas::Enabled())
    if (!canvas->IsDestroying() && canvas->isSortingRoot()) roots.push_back(canvas);
  // Stability matters: canvases that compare equal keep the order in which they were enabled.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return Canvas::DrawsBefore(*a, *b); });
  for (const Canvas* canvas : roots) Walker(items, *canvas).Root(canvas->gameObject());
}

std::vector<RenderItem> RenderTree::Build() {
  std::vector<RenderItem> items;
  Build(items);
  return items;
}

GameObject* RenderTree::Raycast(const std::vector<RenderItem>& items, Vector2 screenPoint) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->raycastable) continue;
    if (it->clip && !it->clip->Contains(screenPoint)) continue;
    // A cheap rejection before the inverse is computed. A box scaled to zero on both axes has
    // empty bounds and stops here, before Inverse would answer with the identity.
    if (!it->screenBounds.Contains(screenPoint)) continue;
    // The bounds of a rotated box include points outside it, so the exact test is made in the
    // box's own space.
    if (!it->rect.Contains(it->world.Inverse().Apply(screenPoint))) continue;
    return &const_cast<Graphic*>(it->graphic)->gameObject();
  }
  return nullptr;
}

}  // namespace Platform
