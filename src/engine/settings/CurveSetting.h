#pragma once

#include <string>

#include "formats/nrbf/Value.h"
#include "platform/animation/AnimationCurve.h"

namespace Quillmark {

// An animation curve of a settings record, written either as the text of a curve (its JSON form) or
// as a `Quillmark.SerializableCurve` record whose `times` and `values` (arrays or lists of numbers)
// are points joined by straight lines. `where` names the member in errors (SettingsError).
Platform::AnimationCurve ReadCurveSetting(const Nrbf::Value& value, const std::string& where);

}  // namespace Quillmark
