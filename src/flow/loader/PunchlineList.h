#pragma once

#include <cstdint>
#include <vector>

#include "formats/nrbf/Value.h"

namespace Quillmark::PunchlineList {

// Story object indices as a data manager hands them over: an Int32 array, or a list of Int32.
// Throws Nrbf::Error naming what the value holds instead.
std::vector<int32_t> Read(const Nrbf::Value& value);

}  // namespace Quillmark::PunchlineList
