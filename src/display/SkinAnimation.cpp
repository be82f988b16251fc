/*
 * Runs view animations as a progress value that Update moves between 0 and 1 and that the
 * subclasses turn into alpha, scale, colour or position in Apply. Initialize must come before
 * Start, because Begin and the first Apply already use the endpoints. An animation without tap
 * rewind ends after the forward run. One with tap rewind holds the queue paused while it runs,
 * then stays on the view, disabled, until Rewind sends the progress back to 0 and OnEnd removes
 * it.
 */
#include "display/SkinAnimation.h"

#include <map>

#include "engine/presentation/EventNames.h"
#include "flow/queue/PresentationTargets.h"
#include "flow/queue/Queue.h"
#include "platform/Hash.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace Quillmark {

namespace {

// The parameter of "FlowAnimation": the queue may keep it after the view went back to the pool,
// so it holds the animation through a Ref.
class RewindRequest final : public IRewindable {
 public:
  explicit RewindRequest(SkinAnimation& animation) : m_animation(animation) {}
  void Rewind() override {
    if (SkinAnimation* animation = m_animation.Get()) animation->Rewind();
  }
  std::string ToString() const override {
    const SkinAnimation* animation = m_animation.Get();
    return animation ? "SkinAnimation " + animation->name() : "SkinAnimation (gone)";
  }

 private:
  Platform::Ref<SkinAnimation> m_animation;
};

void PauseQueue(bool value) {
  if (Queue* queue = Queue::instance()) queue->SetPause(value);
}

}  // namespace

void SkinAnimation::Initialize(const SkinAnimationData& data) {
  m_tapRewind = data.tapRewind;
  m_delay = data.delay;
  m_curve = data.curve;
  // A duration of 2 gives 0.5 per second; a duration of zero or less gives speed 0, which Update
  // treats as finishing in a single step.
  m_speed = data.duration > 0 ? 1 / data.duration : 0;
}

void SkinAnimation::Start() {
  m_progress = 0;
  m_targetProgress = 1;
  m_waiting = 0;
  if (m_tapRewind) {
    if (Queue* queue = Queue::instance()) {
      // The queue gets the rewind request, which is how a later Rewind call reaches this
      // animation.
      queue->Insert(Events::FlowAnimation{std::make_shared<RewindRequest>(*this)});
      queue->SetPause(true);
    }
  }
  Begin();
  // Applied at progress 0 right away, so the view shows its origin state during the delay as well.
  Apply();
}

void SkinAnimation::Update() {
  // The frame that uses up the delay does not move yet: with a delay of 0.5 and frames of 0.2,
  // three updates wait and the fourth takes the first step.
  if (m_waiting < m_delay) {
    m_waiting += Platform::Time::deltaTime();
    return;
  }
  const float step = m_speed > 0 ? m_speed * Platform::Time::deltaTime() : 1;
  if (m_progress < m_targetProgress)
    m_progress = std::min(m_targetProgress, m_progress + step);
  else if (m_progress > m_targetProgress)
    m_progress = std::max(m_targetProgress, m_progress - step);
  Apply();
  // The min and max above land exactly on the target, so comparing floats for equality works here.
  // Apply has to run first, so the final value is set before OnEnd cleans up.
  if (m_progress == m_targetProgress) OnComplete();
}

void SkinAnimation::LateUpdate() {
  // Repeated in every frame the animation is enabled, so the queue is paused again if something
  // else resumed it meanwhile.
  if (m_tapRewind) PauseQueue(true);
}

void SkinAnimation::OnDisable() {
  // OnComplete disables only the component while its object is still active, and that must not end
  // an animation waiting for its rewind. Only the object going inactive, as opposed to this
  // component being destroyed, passes this check.
  if (gameObject().activeInHierarchy() || IsDestroying()) return;
  if (m_tapRewind) PauseQueue(false);
  OnEnd();
}

void SkinAnimation::OnComplete() {
  // Disabling comes before the queue is released, since an enabled LateUpdate would pause it
  // again.
  SetEnabled(false);
  if (m_tapRewind) PauseQueue(false);
  // A target of 0 means the rewind has finished; with tap rewind and a target of 1 the component
  // is kept for Rewind.
  if (m_targetProgress == 0 || !m_tapRewind) OnEnd();
}

void SkinAnimation::OnEnd() { Platform::Object::Destroy(this); }

void SkinAnimation::Rewind() {
  // The progress is left alone, so a rewind at 0.4 runs back from 0.4, after the delay has been
  // waited out again.
  m_targetProgress = 0;
  m_waiting = 0;
  SetEnabled(true);
}

namespace SkAnimation {

void Fade::Initialize(const SkinAnimationData& data) {
  SkinAnimation::Initialize(data);
  // Data of another type still sets the timing but leaves the endpoints as they were; the other
  // Initialize overrides here do the same.
  if (const auto* values = dynamic_cast<const FloatData*>(&data)) {
    m_origin = values->origin;
    m_target = values->target;
  }
}

void Fade::Begin() {
  m_group = GetComponent<Platform::CanvasGroup>();
  if (!m_group) m_group = &gameObject().AddComponent<Platform::CanvasGroup>();
}

void Fade::Apply() {
  if (m_group) m_group->alpha = m_origin + (m_target - m_origin) * progress();
}

// The group is kept (a pooled view handed out again needs one) and reset to neutral.
void Fade::OnEnd() {
  if (m_group) {
    m_group->alpha = 1;
    m_group->ignoreParentGroups = false;
  }
  SkinAnimation::OnEnd();
}

void Scale::Initialize(const SkinAnimationData& data) {
  SkinAnimation::Initialize(data);
  if (const auto* values = dynamic_cast<const Vector3Data*>(&data)) {
    m_origin = values->origin;
    m_target = values->target;
  }
}

void Scale::Begin() {}

void Scale::Apply() {
  if (auto* box = GetComponent<Platform::RectTransform>())
    box->SetLocalScale(Platform::Vector3::Lerp(m_origin, m_target, progress()));
}

void AnimationHelper::Fields(Platform::FieldList<AnimationHelper>& fields) {
  fields.Add("blackScreen", &AnimationHelper::m_blackScreen);
  fields.Add("image", &AnimationHelper::m_image);
}

void AnimationHelper::Awake() {
  if (auto* screen = m_blackScreen.Get()) screen->SetActive(false);
  if (auto* picture = m_image.Get()) picture->SetActive(false);
}

// Optional: without an animation helper in the scene the animation has nothing to darken or move.
void HelperUser::Awake() { m_helper = Platform::FindObjectOfType<AnimationHelper>(true); }

void DarkenScreen::Initialize(const SkinAnimationData& data) {
  SkinAnimation::Initialize(data);
  if (const auto* values = dynamic_cast<const ColorData*>(&data)) {
    m_origin = values->origin;
    m_target = values->target;
  }
}

void DarkenScreen::Begin() {
  if (AnimationHelper* helper = m_helper.Get(); helper && helper->blackScreen()) helper->blackScreen()->SetActive(true);
}

void DarkenScreen::Apply() {
  AnimationHelper* helper = m_helper.Get();
  Platform::GameObject* screen = helper ? helper->blackScreen() : nullptr;
  if (auto* image = screen ? screen->GetComponent<Platform::Image>() : nullptr)
    image->color = Platform::Color::Lerp(m_origin, m_target, progress());
}

void DarkenScreen::OnEnd() {
  // The screen is shared through the helper, so it is switched off here before the base class
  // destroys this component.
  if (AnimationHelper* helper = m_helper.Get(); helper && helper->blackScreen())
    helper->blackScreen()->SetActive(false);
  SkinAnimation::OnEnd();
}

void MoveToCenter::Begin() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  AnimationHelper* helper = m_helper.Get();
  auto* helperBox = helper ? helper->GetComponent<Platform::RectTransform>() : nullptr;
  if (!m_rectTransform || !helperBox) return;
  m_parent = m_rectTransform->parentRect();
  // Taken before the change of parent, as the place in the view's own parent that Rewind returns
  // to.
  m_start = m_rectTransform->anchoredPosition3D();
  m_rectTransform->SetParent(helperBox, true);
  // Read again because an anchored position is relative to the parent, which is now the helper's
  // box.
  m_origin = m_rectTransform->anchoredPosition3D();
  const Platform::Vector2 parent = helperBox->rect().size();
  const Platform::Vector2 view = m_rectTransform->rect().size();
  const Platform::Vector2 anchor = m_rectTransform->anchorMax();
  const Platform::Vector2 pivot = m_rectTransform->pivot();
  // The offset that puts the view's centre on the helper's centre. For a parent 1000 wide and a
  // view 200 wide with anchor and pivot at 0, x is 500 - 100 = 400, so the view spans 400 to 600.
  m_target = Platform::Vector3(parent.x * (0.5f - anchor.x) - view.x * (0.5f - pivot.x),
                               parent.y * (0.5f - anchor.y) - view.y * (0.5f - pivot.y), m_origin.z);
}

void MoveToCenter::Apply() {
  // When Begin found no box or helper, m_parent was never set and the view stays where it is.
  if (m_rectTransform && m_parent.IsAlive())
    m_rectTransform->SetAnchoredPosition3D(Platform::Vector3::Lerp(m_origin, m_target, progress()));
}

void MoveToCenter::Rewind() {
  SkinAnimation::Rewind();
  Platform::RectTransform* parent = m_parent.Get();
  if (!m_rectTransform || !parent) return;
  // The parent changes first, so that both endpoints below are measured in the same space as
  // m_start.
  m_rectTransform->SetParent(parent, true);
  // Rewinding runs the progress from 1 back to 0: the view travels from here to where it was.
  m_origin = m_start;
  m_target = m_rectTransform->anchoredPosition3D();
}

void MoveToCenter::OnEnd() {
  // An animation that ends without a rewind still has its view under the helper, so the view is
  // handed back here; after a rewind it is already home.
  if (Platform::RectTransform* parent = m_parent.Get();
      m_rectTransform && parent && m_rectTransform->parentRect() != parent)
    m_rectTransform->SetParent(parent, true);
  SkinAnimation::OnEnd();
}

}  // namespace SkAnimation

// Returns null for an unknown type, and names must match exactly, including case. The new
// component belongs to the view, and the caller still has to call Initialize on it.
SkinAnimation* AddSkinAnimation(Platform::GameObject& view, std::string_view type) {
  using Maker = SkinAnimation& (*)(Platform::GameObject&);
  static const std::map<std::string, Maker, std::less<>> s_kinds = {
      {"Fade", [](Platform::GameObject& o) -> SkinAnimation& { return o.AddComponent<SkAnimation::Fade>(); }},
      {"Scale", [](Platform::GameObject& o) -> SkinAnimation& { return o.AddComponent<SkAnimation::Scale>(); }},
      {"DarkenScreen",
       [](Platform::GameObject& o) -> SkinAnimation& { return o.AddComponent<SkAnimation::DarkenScreen>(); }},
      {"MoveToCenter",
       [](Platform::GameObject& o) -> SkinAnimation& { return o.AddComponent<SkAnimation::MoveToCenter>(); }},
  };
  const auto it = s_kinds.find(type);
  return it == s_kinds.end() ? nullptr : &it->second(view);
}

}  // namespace Quillmark
