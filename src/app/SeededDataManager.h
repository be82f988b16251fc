#pragma once

#include <cstdint>
#include <memory>

#include "flow/save/IDataManager.h"
#include "platform/core/Component.h"

namespace Quillmark::App {

// The offline data manager with a chosen seed for new games (--seed): runs are reproducible. It
// forwards everything to the manager it wraps and only replaces the seed of the start parameters.
class SeededDataManager final : public IDataManager {
 public:
  SeededDataManager(std::unique_ptr<IDataManager> inner, int32_t seed) : m_inner(std::move(inner)), m_seed(seed) {}

  void GetData(const TableCallback& callback) override { m_inner->GetData(callback); }
  void Load(TableCallback callback) override { m_inner->Load(std::move(callback)); }
  void Save(int32_t punchlineId, std::shared_ptr<GameDataTable> data, SaveCallback callback) override {
    m_inner->Save(punchlineId, std::move(data), std::move(callback));
  }
  void CreateCheckpoint(const std::string& name) override { m_inner->CreateCheckpoint(name); }
  void LoadCheckpoint(const std::string& name) override { m_inner->LoadCheckpoint(name); }
  void DeleteSave() override { m_inner->DeleteSave(); }
  std::optional<std::string> LastCheckpoint() const override { return m_inner->LastCheckpoint(); }
  void PopulateInputData(std::shared_ptr<InputData> input, std::function<void()> callback) override {
    m_inner->PopulateInputData(input, [input, seed = m_seed, callback = std::move(callback)] {
      input->seed = seed;
      if (callback) callback();
    });
  }

 private:
  std::unique_ptr<IDataManager> m_inner;
  int32_t m_seed;
};

// Gives the scene's game loader a SeededDataManager once the scene configuration has made its own
// manager (the first frame), before the loader asks it for the start parameters (the next one).
class FixedSeed : public Platform::Component {
 public:
  explicit FixedSeed(int32_t seed) : m_seed(seed) {}

 protected:
  void Update() override;

 private:
  int32_t m_seed;
};

}  // namespace Quillmark::App
