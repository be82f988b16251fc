#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/animation/AnimationCurve.h"

namespace Quillmark {

namespace Nrbf {
class ClassObject;
}

// Reading the members of the scenery's settings records. A member the record lacks (or holds as
// null) leaves the value as it is; a member of another type throws SettingsError naming the record
// class and the member.
namespace SceneryRecords {

void Read(const Nrbf::ClassObject& record, std::string_view member, float& out);
void Read(const Nrbf::ClassObject& record, std::string_view member, int32_t& out);
void Read(const Nrbf::ClassObject& record, std::string_view member, bool& out);
void Read(const Nrbf::ClassObject& record, std::string_view member, std::string& out);
// A curve is a "Quillmark.SerializableCurve" record (lists `times` and `values`, joined by straight
// segments) or the text of the curve's JSON form.
void Read(const Nrbf::ClassObject& record, std::string_view member, Platform::AnimationCurve& out);
// The nested record under member; null when it is missing or null, SettingsError when it is no record.
const Nrbf::ClassObject* ReadRecord(const Nrbf::ClassObject& record, std::string_view member);

}  // namespace SceneryRecords

}  // namespace Quillmark
