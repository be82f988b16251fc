/*
 * Counts updates, then reports and quits; it shows that scenes and the frame loop run.
 */
#include "app/SmokeScene.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace Quillmark::App {

void FrameCounter::Update() {
  // Counts first, so with 3 frames the third update prints.
  if (++m_counted < m_frames) return;
  m_out << "quillmark: smoke scene \"" << gameObject().scene().name() << "\" ran " << m_counted << " frames in "
        << Platform::Time::time() << " s" << std::endl;
  Platform::Application::Current().Quit();
}

void RegisterSmokeScene(std::ostream& out, int frames) {
  // The lambda keeps a reference to `out`, which must outlive the registration.
  Platform::SceneManager::RegisterScene("Smoke", [&out, frames](Platform::Scene& scene) {
    Platform::GameObject::Create("Frame Counter", scene).AddComponent<FrameCounter>(out, frames);
  });
}

}  // namespace Quillmark::App
