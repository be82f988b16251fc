#pragma once

namespace Quillmark {

class IStory;
namespace Nrbf {
class Hashtable;
}

// A component that keeps its own entries in the game data table (the save file's root table):
// the game loader asks it to write them on every saved turn and to read them back on restore.
class IGameDataHolder {
 public:
  virtual ~IGameDataHolder() = default;

  // Reads this component's entries; entries that are missing leave the component as it is.
  virtual void LoadData(const Nrbf::Hashtable& data) = 0;
  // The same on a restore, given the story being restored, for holders whose entries read texts of
  // it (the saved conversation); the others read their entries alone.
  virtual void LoadData(const Nrbf::Hashtable& data, const IStory& /*story*/) { LoadData(data); }
  // Writes this component's entries, replacing earlier values under the same keys.
  virtual void SaveData(Nrbf::Hashtable& data) = 0;

 protected:
  IGameDataHolder() = default;
  IGameDataHolder(const IGameDataHolder&) = default;
  IGameDataHolder& operator=(const IGameDataHolder&) = default;
};

}  // namespace Quillmark
