/*
 * Stores the given class name as a string value in the shared engine settings.
 */
#include "flow/QueueTestSupport.h"

#include "engine/settings/EngineSettings.h"

namespace QuillmarkTest {

void SetEventsHandlerSetting(const std::string& className) {
  Quillmark::EngineSettings::instance().SetField("Events Handler", Quillmark::Nrbf::Value::String(className));
}

}  // namespace QuillmarkTest
