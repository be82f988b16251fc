#pragma once

#include <atomic>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventList.h"
#include "platform/ui/MenuAction.h"

// The menu actions that choose the game server. The menus connect them: a measuring action or the
// server file raises an index, which the switching and storing actions take as their idx.

// Makes the server at idx (clamped into the list) the chosen one.
class SwitchServer : public Platform::MenuAction {
 public:
  int idx() const { return m_idx; }
  void setIdx(int value) { m_idx = value; }
  void Execute() override;
  static void Fields(Platform::FieldList<SwitchServer>& f) { f.Add("idx", &SwitchServer::m_idx); }

 private:
  int m_idx = 0;
};

// Stores the server at idx (clamped) as the choice for the next runs.
class SaveServerIntoFile : public Platform::MenuAction {
 public:
  int idx() const { return m_idx; }
  void setIdx(int value) { m_idx = value; }
  void Execute() override;
  static void Fields(Platform::FieldList<SaveServerIntoFile>& f) { f.Add("idx", &SaveServerIntoFile::m_idx); }

 private:
  int m_idx = 0;
};

// Makes the server named by the server file the chosen one (entry 0 without a file; nothing when
// the file names no server).
class SetServerFromFile : public Platform::MenuAction {
 public:
  void Execute() override;
};

// Raises the index the server file names (0 without a file; nothing when it names no server).
class GetServerIdFromFile : public Platform::MenuAction {
 public:
  Platform::EventList<int> onIdFound;
  void Execute() override;
};

// The drop-down of the settings that chooses the game server: it lists the ids of the "Servers"
// list and shows the server in use ("-" for one given on the command line). Choosing another signs
// the player out of the old one (its sign-in is not the new one's), switches and remembers the
// choice in the server file.
class ServerSetting : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<ServerSetting>&) {}

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Choose(int index);

  Platform::Ref<Platform::Dropdown> m_dropdown;
  Platform::ListenerId m_listener = 0;
};

namespace Quillmark::Network {

// Measures every server on a worker thread while the frames go on, then raises the index of the
// quickest on the main thread. A second Execute while measuring is ignored; a measure whose action
// is gone by then raises nothing.
class GetTheFatestServer : public Platform::MenuAction {
 public:
  Platform::EventList<int> onFatestServerFound;
  void Execute() override;
  bool isMeasuring() const { return m_measuring; }

 private:
  bool m_measuring = false;
};

// The same measure done at once, holding the frame for up to 5 s per server: for tools and the
// command line, never for a menu.
class GetTheFatestServerSync : public Platform::MenuAction {
 public:
  Platform::EventList<int> onFatestServerFound;
  void Execute() override;
};

}  // namespace Quillmark::Network
