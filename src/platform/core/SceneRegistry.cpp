/*
 * Owns the loaded scenes, switches between them, runs Start, Update and LateUpdate on their
 * components, and frees what was marked for destruction. Removal has two steps: marking sets flags
 * and queues a Ref, and ProcessDestroyed later runs the hooks and frees the memory, so pointers
 * held by a running frame or hook stay usable. FlushIfIdle brings the second step forward when no
 * frame, hook or task is running. Changes to the tree raise a shared version number, which tells
 * RunStartAndUpdate when its cached component list must be collected again.
 */
#include "platform/core/SceneRegistry.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/TaskScheduler.h"
#include "platform/resources/SceneFile.h"

namespace Platform {

int SceneRegistry::s_hookDepth = 0;
// Starts above the initial m_walkVersion of 0, so the first frame collects its list.
uint64_t SceneRegistry::s_treeVersion = 1;

namespace {

constexpr const char* kUntitled = "Untitled";

// Lists an object before its children, so OnDestroy reaches a parent's components before those of
// its descendants.
void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (size_t i = 0; i < object.childCount(); ++i) CollectSubtree(object.GetChild(i), out);
}

}  // namespace

// Starts with an empty scene so that m_active has a target before anything is loaded. The kept
// scene stays outside m_scenes, which leaves it out of count(), At() and FindByName().
SceneRegistry::SceneRegistry() : m_kept(new Scene("DontDestroyOnLoad")) {
  m_scenes.push_back(std::unique_ptr<Scene>(new Scene(kUntitled)));
  m_active = m_scenes.front().get();
}

SceneRegistry::~SceneRegistry() { Shutdown(); }

SceneRegistry& SceneRegistry::Current() { return Application::Current().Scenes(); }

void SceneRegistry::Invoke(Component& component, void (Component::*hook)(), const char* hookName) {
  // A counter rather than a flag, because a hook can trigger another: the depth goes 1, 2, 1, and
  // InHook() stays true until the outer hook returns. The destructor lowers it on every way out.
  struct Depth {
    Depth() { ++s_hookDepth; }
    ~Depth() { --s_hookDepth; }
  } depth;
  try {
    (component.*hook)();
  } catch (const std::exception& e) {
    Log::Error(std::string(hookName) + " failed: " + e.what(), component.name());
  } catch (...) {
    Log::Error(std::string(hookName) + " failed with an unknown exception", component.name());
  }
}

// Registering a name again replaces its builder. An empty one is refused here because Load reads
// an empty builder as "no such scene".
void SceneRegistry::RegisterScene(std::string name, SceneManager::Builder build) {
  if (!build) throw std::invalid_argument("scene \"" + name + "\" registered without a builder");
  m_builders.insert_or_assign(std::move(name), std::move(build));
}

bool SceneRegistry::CanLoad(std::string_view name) const { return m_builders.contains(name) || SceneFileExists(name); }

// With three names, indices 0 to 2 give a name, while -1 and 3 give an empty string.
std::string SceneRegistry::SceneNameAt(int buildIndex) const {
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= m_buildList.size()) return {};
  return m_buildList[static_cast<size_t>(buildIndex)];
}

Scene& SceneRegistry::Load(std::string_view name, LoadSceneMode mode) {
  // Everything that can fail on bad input is checked before the loaded scenes are touched.
  SceneManager::Builder build;
  // The builder is copied, so one that registers its own name again while running does not destroy
  // the function being executed.
  if (auto it = m_builders.find(name); it != m_builders.end())
    build = it->second;
  else
    build = PrepareSceneFile(name);
  if (!build)
    throw ResourceError("Scene \"" + std::string(name) + "\" is neither registered nor a file scenes/" +
                        std::string(name) + ".json under the resource root");

  auto owned = std::unique_ptr<Scene>(new Scene(std::string(name)));
  Scene& scene = *owned;
  std::vector<Scene*> previous;
  // Taken before the new scene is added, so it lists just the scenes to replace. Detach erases
  // from m_scenes, which therefore cannot be iterated directly below.
  for (const auto& s : m_scenes) previous.push_back(s.get());
  m_scenes.push_back(std::move(owned));
  TreeChanged();
  if (mode == LoadSceneMode::Single) {
    // The new scene is already in the list and active before the old ones go. Otherwise Detach
    // would pick another active scene each time and add an untitled one when the list ran empty.
    m_active = &scene;
    for (Scene* old : previous) Detach(*old);
    FlushIfIdle();
  }
  try {
    build(scene);
  } catch (...) {
    if (scene.isLoaded()) Detach(scene);
    FlushIfIdle();
    throw;
  }
  return scene;
}

std::shared_ptr<SceneLoadOperation> SceneRegistry::LoadAsync(std::string_view name, LoadSceneMode mode) {
  if (!CanLoad(name))
    throw ResourceError("Scene \"" + std::string(name) + "\" is neither registered nor a file scenes/" +
                        std::string(name) + ".json under the resource root");
  auto operation = std::make_shared<SceneLoadOperation>();
  // The name is copied because the caller's view may be gone by the time RunPendingLoads uses it.
  m_pendingLoads.push_back({std::string(name), mode, operation});
  return operation;
}

Scene& SceneRegistry::Create(std::string name) {
  m_scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
  TreeChanged();
  return *m_scenes.back();
}

bool SceneRegistry::Unload(Scene& scene) {
  // Compares addresses, as scene names need not be unique. The kept scene is not in m_scenes, so
  // it is refused here as well.
  const bool loaded = std::any_of(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
  if (!loaded) {
    Log::Error("scene \"" + scene.name() + "\" is not loaded and cannot be unloaded");
    return false;
  }
  if (m_scenes.size() == 1) {
    Log::Error("scene \"" + scene.name() + "\" is the last loaded scene and cannot be unloaded; load another first");
    return false;
  }
  Detach(scene);
  FlushIfIdle();
  return true;
}

// Takes a scene out of the loaded list and marks its objects. Ownership moves to m_unloaded, which
// keeps the scene alive until ProcessDestroyed has run the hooks of its objects.
void SceneRegistry::Detach(Scene& scene) {
  auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
  if (it == m_scenes.end()) return;
  TreeChanged();
  m_unloaded.push_back(std::move(*it));
  m_scenes.erase(it);
  scene.m_loaded = false;
  if (m_active == &scene) {
    // Keeps m_active valid when the last scene goes, as happens in Shutdown: with scenes A and B,
    // detaching A makes B active, and detaching B creates an untitled scene.
    if (m_scenes.empty()) m_scenes.push_back(std::unique_ptr<Scene>(new Scene(kUntitled)));
    m_active = m_scenes.front().get();
  }
  // Works on a copy, so the loop does not depend on m_roots staying unchanged while objects are
  // deactivated.
  std::vector<GameObject*> roots;
  for (const auto& root : scene.m_roots) roots.push_back(root.get());
  for (GameObject* root : roots) {
    MarkForDestruction(*root);
    root->RefreshActivation(false);
  }
}

bool SceneRegistry::SetActive(Scene& scene) {
  // The kept scene counts as loaded, so it has to be excluded by address.
  if (!scene.isLoaded() || &scene == m_kept.get()) return false;
  m_active = &scene;
  return true;
}

// With duplicate names the scene loaded first wins.
Scene* SceneRegistry::FindByName(std::string_view name) const {
  for (const auto& s : m_scenes)
    if (s->name() == name) return s.get();
  return nullptr;
}

void SceneRegistry::KeepAcrossLoads(GameObject& object) {
  GameObject& root = object.root();
  if (root.m_scene == m_kept.get() || root.m_destroying) return;
  auto& roots = root.m_scene->m_roots;
  auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == &root; });
  if (it == roots.end()) return;
  // The local pointer owns the root while it is in neither list. The object keeps its address, so
  // pointers to it stay valid after the move.
  std::unique_ptr<GameObject> owned = std::move(*it);
  roots.erase(it);
  TreeChanged();
  root.SetSceneRecursive(*m_kept);
  m_kept->m_roots.push_back(std::move(owned));
}

void SceneRegistry::MarkSubtree(GameObject& object) {
  TreeChanged();
  object.m_destroying = true;
  for (const auto& child : object.m_children) MarkSubtree(*child);
}

// One queue entry covers the whole subtree: for a root with three children, four objects get the
// flag but only the root is queued. Marking one of those children afterwards does nothing.
void SceneRegistry::MarkForDestruction(GameObject& object) {
  if (object.m_destroying) return;
  MarkSubtree(object);
  m_destroyObjects.emplace_back(&object);
}

void SceneRegistry::MarkForDestruction(Component& component) {
  if (component.m_destroying) return;
  component.m_destroying = true;
  TreeChanged();
  m_destroyComponents.emplace_back(&component);
}

void SceneRegistry::FlushIfIdle() {
  // If one of these conditions fails, the marked objects stay queued for a later ProcessDestroyed
  // call.
  if (!m_inFrame && !InHook() && !Application::Current().Tasks().isResuming()) ProcessDestroyed();
}

void SceneRegistry::BeginFrame() { m_inFrame = true; }

void SceneRegistry::EndFrame() { m_inFrame = false; }

void SceneRegistry::RunPendingLoads() {
  std::vector<PendingLoad> loads;
  // Loads requested while these run go into the emptied member list and wait for the next call.
  loads.swap(m_pendingLoads);
  for (auto& load : loads) {
    try {
      load.operation->m_scene = Ref<Scene>(Load(load.name, load.mode));
    } catch (const std::exception& e) {
      load.operation->m_error = e.what();
      Log::Error(std::string("loading scene \"") + load.name + "\" failed: " + e.what());
    }
    // Also reached after a logged failure, so whoever waits for the operation goes on and can read
    // error().
    load.operation->MarkAsCompleted();
  }
}

// Lists the kept scene first, then the others in load order, parents before children. A component
// without frame hooks is listed only until it has started.
void SceneRegistry::CollectActive(std::vector<Component*>& out) const {
  out.clear();
  auto visit = [&out](auto& self, const GameObject& object) -> void {
    if (!object.m_activeInHierarchy || object.m_destroying) return;
    for (const auto& c : object.m_components)
      if (c->m_enabled && !c->m_destroying && (c->m_frameHooks || !c->m_started)) out.push_back(c.get());
    // Checked here rather than in the call: a long list of inactive children costs one test each.
    for (const auto& child : object.m_children)
      if (child->m_activeInHierarchy && !child->m_destroying) self(self, *child);
  };
  for (const auto& root : m_kept->m_roots) visit(visit, *root);
  for (const auto& scene : m_scenes)
    for (const auto& root : scene->m_roots) visit(visit, *root);
}

void SceneRegistry::RunStartAndUpdate() {
  if (m_walkVersion != s_treeVersion) {
    CollectActive(m_walk);
    // Stored before the hooks run, so a change made by one of them leads to a new collection next
    // frame.
    m_walkVersion = s_treeVersion;
  }
  for (Component* c : m_walk)
    if (!c->m_started && c->isActiveAndEnabled()) {
      // Set before the call, so a Start that throws is not repeated. All Start calls of the list
      // come before the first Update, and components added meanwhile wait for the next collection.
      c->m_started = true;
      TreeChanged();
      Invoke(*c, &Component::Start, "Start");
    }
  for (Component* c : m_walk)
    if (c->m_started && c->m_frameHooks && c->isActiveAndEnabled()) Invoke(*c, &Component::Update, "Update");
}

void SceneRegistry::RunLateUpdate() {
  // Uses the same list as Update. Objects destroyed in between are only marked while the frame
  // runs, so the pointers still hold; the conditions are tested again because Update may have
  // disabled a component.
  for (Component* c : m_walk)
    if (c->m_started && c->m_frameHooks && c->isActiveAndEnabled()) Invoke(*c, &Component::LateUpdate, "LateUpdate");
}

// Order matters: OnDisable, tasks, OnDestroy, then the memory. Each flag is cleared before its
// hook, so the hook cannot run twice.
void SceneRegistry::DestroyNow(Component& component) {
  TreeChanged();
  if (component.m_enabledNotified) {
    component.m_enabledNotified = false;
    Invoke(component, &Component::OnDisable, "OnDisable");
  }
  if (component.m_taskCount > 0) Application::Current().Tasks().StopOwnedBy(component);
  if (component.m_awake) {
    component.m_awake = false;
    Invoke(component, &Component::OnDestroy, "OnDestroy");
  }
  // Checked again after OnDestroy, because a task holds a plain pointer to its owner and must be
  // ended before the component is freed.
  if (component.m_taskCount > 0) Application::Current().Tasks().StopOwnedBy(component);
  auto& owned = component.m_gameObject->m_components;
  auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& c) { return c.get() == &component; });
  if (it != owned.end()) {
    // Moved out first, so the destructor runs once the list is consistent again.
    std::unique_ptr<Component> freed = std::move(*it);
    owned.erase(it);
  }
}

void SceneRegistry::DestroyNow(GameObject& object) {
  TreeChanged();
  object.RefreshActivation(false);
  std::vector<GameObject*> subtree;
  CollectSubtree(object, subtree);
  for (GameObject* o : subtree) {
    std::vector<Component*> components;
    // Copied because OnDestroy may change the component list.
    for (const auto& c : o->m_components) components.push_back(c.get());
    for (Component* c : components) {
      c->m_destroying = true;
      if (c->m_taskCount > 0) Application::Current().Tasks().StopOwnedBy(*c);
      if (c->m_awake) {
        c->m_awake = false;
        Invoke(*c, &Component::OnDestroy, "OnDestroy");
      }
      if (c->m_taskCount > 0) Application::Current().Tasks().StopOwnedBy(*c);
    }
  }
  // The roots of an unloaded scene are freed with the scene: erasing them one by one from the front
  // would cost the square of their number.
  if (!object.m_parent && !object.m_scene->isLoaded()) return;
  auto& container = object.m_parent ? object.m_parent->m_children : object.m_scene->m_roots;
  auto it = std::find_if(container.begin(), container.end(), [&](const auto& o) { return o.get() == &object; });
  if (it != container.end()) {
    std::unique_ptr<GameObject> freed = std::move(*it);
    container.erase(it);
  }
}

void SceneRegistry::ProcessDestroyed() {
  // A nested call returns at once; the loop of the outer one picks up whatever was added.
  if (m_destroying) return;
  m_destroying = true;
  // Hooks may mark more, so this repeats until both queues are empty. If OnDestroy marks a second
  // component of the same object, that component can be freed with the object before its turn,
  // hence the Get() checks.
  while (!m_destroyComponents.empty() || !m_destroyObjects.empty()) {
    std::vector<Ref<Component>> components;
    components.swap(m_destroyComponents);
    for (const auto& c : components)
      if (Component* component = c.Get()) DestroyNow(*component);
    std::vector<Ref<GameObject>> objects;
    objects.swap(m_destroyObjects);
    for (const auto& o : objects)
      if (GameObject* object = o.Get()) DestroyNow(*object);
  }
  // Freeing a scene frees its remaining roots too, so the cached walk must not be used again.
  if (!m_unloaded.empty()) TreeChanged();
  m_unloaded.clear();
  m_destroying = false;
}

void SceneRegistry::Shutdown() {
  if (m_shutDown) return;
  // Set first, which makes the later call from the destructor do nothing.
  m_shutDown = true;
  TreeChanged();
  std::vector<Scene*> all;
  for (const auto& scene : m_scenes) all.push_back(scene.get());
  for (Scene* scene : all) Detach(*scene);
  // What hooks create from here on is born inactive and freed below without hooks.
  for (const auto& scene : m_scenes) scene->m_loaded = false;
  // With the flag off, DestroyNow leaves the kept roots in place after their hooks, and the
  // clear() below frees them.
  m_kept->m_loaded = false;
  std::vector<GameObject*> roots;
  for (const auto& root : m_kept->m_roots) roots.push_back(root.get());
  for (GameObject* root : roots) {
    MarkForDestruction(*root);
    root->RefreshActivation(false);
  }
  ProcessDestroyed();
  m_unloaded.clear();
  for (const auto& scene : m_scenes) scene->m_roots.clear();
  m_kept->m_roots.clear();
  m_pendingLoads.clear();
}

}  // namespace Platform
