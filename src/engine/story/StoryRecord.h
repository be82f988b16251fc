#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/effects/EffectsQueue.h"
#include "engine/story/Counters.h"
#include "engine/story/PersistentData.h"
#include "engine/story/Tags.h"

namespace Quillmark {

// The keyed saved form of a story, one member per key, in the order the keys are written.
struct StoryRecord {
  std::string file;  // the current file name with "-" turned back into "/"
  bool randomize = false;
  int16_t playersNumber = 1;
  uint8_t playerID = 0;
  Tags tags;
  Counters counters;
  std::vector<Effects::EffectsQueue::Info> queue;
  uint32_t maxPunchlines = 0;
  bool loadFilesAsync = true;
  bool switchPlayerNextTurn = true;
  bool justLoadedFile = false;
  std::vector<std::string> pDataKeys;
  std::vector<std::vector<PersistentData>> pDataValues;
  int32_t current = -1;
};

}  // namespace Quillmark
