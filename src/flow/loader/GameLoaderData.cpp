/*
 * Builds loader settings by laying a stored record over the defaults declared in the class.
 * FromRecord hands each field to Read, which overwrites it only when the record holds a non-null
 * value, so a null counts the same as a missing member.
 */
#include "flow/loader/GameLoaderData.h"

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Value.h"

#include <type_traits>

namespace Quillmark {

namespace {

// T is deduced from the field passed as out, so changing a field's type in the class also changes
// which stored type is accepted. The exception leaves FromRecord before it returns, so no
// half-filled object reaches the caller.
template <class T>
void Read(const Nrbf::ClassObject& record, std::string_view member, T& out) {
  const Nrbf::Value* value = record.Find(member);
  if (!value || value->IsNull()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (value->IsString()) {
      out = value->AsString();
      return;
    }
  } else if (const T* typed = value->Get<T>()) {
    out = *typed;
    return;
  }
  throw SettingsError("\"Loader Data\": the member " + std::string(member) + " holds " + value->Describe() +
                      ", which is not of its type");
}

}  // namespace

std::shared_ptr<GameLoaderData> GameLoaderData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<GameLoaderData>();
  Read(record, "file", data->file);
  Read(record, "player", data->player);
  Read(record, "lang", data->lang);
  Read(record, "startMaxPunchlines", data->startMaxPunchlines);
  Read(record, "removeSaveAtStart", data->removeSaveAtStart);
  Read(record, "punchlinesBeforeRecovery", data->punchlinesBeforeRecovery);
  return data;
}

}  // namespace Quillmark
