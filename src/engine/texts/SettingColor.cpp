/*
 * Brings a colour setting, whether text or a record of channels, to one form: six upper-case
 * hexadecimal digits without "#". A value that fits neither shape gives nullopt, so the caller
 * decides what to do without a colour.
 */
#include "engine/texts/SettingColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace Quillmark {

namespace {

std::optional<float> Channel(const Nrbf::ClassObject& record, std::string_view member) {
  const Nrbf::Value* value = record.Find(member);
  if (!value) return std::nullopt;
  if (const float* f = value->Get<float>()) return *f;
  if (const double* d = value->Get<double>()) return static_cast<float>(*d);
  return std::nullopt;
}

// Clamped before scaling, so a channel always fits two digits: 0.5 gives 127.5, rounded to 128
// (80), and 1.7 gives 255 (FF).
int ToByte(float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::optional<std::string> ReadColorSetting(const Nrbf::Value& value) {
  if (value.IsString()) {
    std::string text = value.AsString();
    if (!text.empty() && text.front() == '#') text.erase(0, 1);
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
      return std::nullopt;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
  }
  if (!value.IsClass()) return std::nullopt;
  const Nrbf::ClassObject& record = value.AsClass();
  const auto r = Channel(record, "r"), g = Channel(record, "g"), b = Channel(record, "b");
  if (!r || !g || !b) return std::nullopt;
  // Six digits and the terminating null take seven of the eight bytes.
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", ToByte(*r), ToByte(*g), ToByte(*b));
  return std::string(text);
}

}  // namespace Quillmark
