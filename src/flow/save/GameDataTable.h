#pragma once

#include "formats/nrbf/Collections.h"

#include <memory>

namespace Quillmark {

/// The game data: one table of named values that every participant of the game loop fills when a turn
/// is saved and reads when a game resumes. Its values are binary-object values because its records
/// belong to many subsystems; keys are set or added (`Set`). Main thread only, except while a save
/// holds it (see IDataManager::Save). A value once in the table is replaced, never changed in place:
/// a save shares the values with the save thread, which encodes them while the game goes on.
using GameDataTable = Nrbf::Hashtable;

}  // namespace Quillmark
