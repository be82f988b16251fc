/*
 * Swaps the loader's existing manager for a seeded one around a new OfflineDataManager, then
 * removes itself, so it acts in one frame only.
 */
#include "app/SeededDataManager.h"

#include "flow/loader/GameLoader.h"
#include "flow/save/OfflineDataManager.h"
#include "platform/core/Find.h"

namespace Quillmark::App {

void FixedSeed::Update() {
  if (GameLoader* loader = Platform::FindObjectOfType<GameLoader>(); loader && loader->dataManager())
    loader->SetDataManager(std::make_unique<SeededDataManager>(std::make_unique<OfflineDataManager>(), m_seed));
  Object::Destroy(this);
}

}  // namespace Quillmark::App
