/*
 * Runs a cutscene by keeping two timelines in step: subtitle lines pulled from a small story, and
 * an animation that calls back at its marks. Play resets the state and asks for the first line;
 * after that, taps and marks both lead to MoveNext. m_part counts the marks both sides have
 * passed, m_wait says the subtitles reached the next mark first, and a disabled Animator says the
 * animation did. Whichever side arrives second releases the other. Update raises the ending once
 * the subtitles are over.
 */
#include "scenery/cutscene/Kinematic.h"

#include <exception>
#include <string>

#include "engine/story/CustomPunchline.h"
#include "engine/story/MoveNextResult.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/animation/AnimationBindings.h"
#include "platform/animation/Animator.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "scenery/FXManager.h"
#include "scenery/cutscene/KinematicText.h"

namespace Quillmark {

namespace {

constexpr float kEndTime = 0.9f;

}  // namespace

Kinematic::Kinematic() = default;
Kinematic::~Kinematic() = default;

void Kinematic::Fields(Platform::FieldList<Kinematic>& fields) { fields.Add("button", &Kinematic::m_button); }

void Kinematic::RegisterAnimationEvents() {
  Platform::AnimationEvents::Register<Kinematic>("Pause",
                                                 [](Kinematic& k, const Platform::AnimationEvent&) { k.Pause(); });
  Platform::AnimationEvents::Register<Kinematic>(
      "PlaySound", [](Kinematic& k, const Platform::AnimationEvent& e) { k.PlaySound(e.stringParameter); });
}

void Kinematic::Play(const std::string& file, int32_t player) { Play(file, player, StoryFileSource::Default()); }

void Kinematic::Play(const std::string& file, int32_t player, StoryFileSource& source) {
  m_text = GetComponentInChildren<KinematicText>(true);
  m_animator = GetComponent<Platform::Animator>();
  if (!m_animator) m_animator = GetComponentInChildren<Platform::Animator>(true);
  // The stored id prevents a second registration when Play is called again; with two listeners one
  // tap would advance two lines.
  if (m_button && m_clickListener == 0) m_clickListener = m_button->onClick.Add([this] { OnClick(); });
  m_player = player;
  m_part = 0;
  m_wait = false;
  m_complete = false;
  m_ended = false;
  m_playing = true;
  m_story.reset();
  try {
    m_story = std::make_unique<Story>(file, 1, false, source);
    m_story->SetLoadFilesAsync(false);
  } catch (const std::exception& e) {
    Platform::Log::Warning(std::string("The cutscene plays without subtitles: ") + e.what(), gameObject().name);
    m_complete = true;
  }
  MoveNext();
}

// A disabled Animator is the only record of a stop at a mark. With no Animator this is false, so a
// tagged line waits for Pause.
bool Kinematic::AnimatorPaused() const { return m_animator && !m_animator->enabled(); }

void Kinematic::MoveNext() {
  while (!m_complete && m_story) {
    MoveNextResult next;
    // Synchronous file switches: the move-next fills its result before it returns.
    StartTask(m_story->MoveNext(next));
    if (!next.result || next.result->empty()) {
      if (!next.result)
        Platform::Log::Error("The subtitle story did not answer at once; it ends here", gameObject().name);
      if (m_text) m_text->Hide();
      m_complete = true;
      return;
    }
    IFictionObject* first = next.result->front();
    auto* line = dynamic_cast<CustomPunchline*>(first);
    // A device that plays every player (-1) is concerned by every line.
    if (!line || (m_player >= 0 && !line->mask().AffectPlayer(m_player))) {
      m_story->Select(first);
      continue;
    }
    m_wait = line->IsTaged(Platform::StringToHash(std::to_string(m_part + 1)));
    // With m_part at 0 and the animation stopped, a line tagged "1" raises m_part to 1 and
    // restarts the animation. The line is not selected yet, so the next pass tests against "2"
    // before showing anything.
    if (m_wait && AnimatorPaused()) {
      ++m_part;
      m_animator->SetEnabled(true);
      continue;
    }
    if (m_wait) {
      if (m_text) m_text->Hide();
      return;
    }
    m_story->Select(line);
    if (m_text) m_text->ChangeText(line->GetText());
    return;
  }
}

void Kinematic::OnClick() {
  // Read before MoveNext, which can change the flags it depends on.
  const bool awaited = waitingForTap();
  MoveNext();
  if (awaited) Tapped.Invoke();
}

void Kinematic::Pause() {
  // Past the last line nothing could resume the animation: it runs on to its end.
  if (m_complete) return;
  if (!m_wait) {
    if (m_animator) m_animator->SetEnabled(false);
    return;
  }
  ++m_part;
  MoveNext();
}

void Kinematic::PlaySound(const std::string& clip) {
  // Optional: a scene without a sound manager plays the cutscene silent.
  if (!m_fx) m_fx = Platform::FindObjectOfType<FXManager>();
  if (FXManager* fx = m_fx.Get()) fx->Play(clip);
}

void Kinematic::Update() {
  if (!m_playing || !m_complete || m_ended) return;
  // Without an Animator the time counts as 1, past the 0.9 limit, so the subtitles alone decide
  // the ending.
  const float time = m_animator ? m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime : 1.0f;
  if (time < kEndTime) return;
  // Set before the listeners run, so that one calling Play again does not have its cleared flag
  // overwritten.
  m_ended = true;
  OnComplete.Invoke();
}

void Kinematic::OnDestroy() {
  if (m_button && m_clickListener != 0) m_button->onClick.Remove(m_clickListener);
}

}  // namespace Quillmark
