#pragma once

#include <string>

namespace QuillmarkTest {

// Names the timing policy the next queue starts with.
void SetEventsHandlerSetting(const std::string& className);

}  // namespace QuillmarkTest
