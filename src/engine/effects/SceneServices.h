#pragma once

#include <string>

// What effects ask of subsystems that live in the scene. Each effect finds the component that
// implements its interface by type when it runs, and does nothing when the scene has none.
namespace Quillmark::Effects {

// The story map.
class IStoryMap {
 public:
  virtual ~IStoryMap() = default;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void SetLayer(int layer) = 0;
  virtual void SetZoomActive(const std::string& id, bool active) = 0;
  virtual void SetActiveItem(const std::string& id, bool active) = 0;
  virtual void SetActiveZoomedItem(const std::string& id, bool active) = 0;
  virtual void MovePlayerCursor(const std::string& id) = 0;
};

// The game loader's checkpoints.
class ICheckpointCreator {
 public:
  virtual ~ICheckpointCreator() = default;
  virtual void CreateCheckpoint(const std::string& name) = 0;
};

// The report of reached endings.
class IEndingReport {
 public:
  virtual ~IEndingReport() = default;
  virtual void Send(const std::string& id) = 0;
};

// The platform's game service for achievements.
class IAchievementReporter {
 public:
  virtual ~IAchievementReporter() = default;
  virtual void ReportAchievement(const std::string& name) = 0;
};

}  // namespace Quillmark::Effects
