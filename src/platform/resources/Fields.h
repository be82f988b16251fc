#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Platform {

// A field value in a scene or template file that does not fit the field; the loader adds the file,
// the object and the field name to the message.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reading one file's fields: object references are resolved once every object of the file exists.
class FieldContext {
 public:
  using Resolve = std::function<GameObject*(const std::string& path)>;
  using Link = std::function<void(const Resolve&)>;

  // Called for a reference field; `link` runs after the whole file is built.
  void Defer(std::string path, Link link) { m_links.push_back({std::move(path), std::move(link)}); }

  struct Pending {
    std::string path;
    Link link;
  };
  std::vector<Pending>& pending() { return m_links; }

 private:
  std::vector<Pending> m_links;
};

// How a field type is read from JSON. Specialise FieldCodec<YourType> (with a static Read) to author
// fields of other types; throw FieldError with what was expected.
template <class V, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static void Read(const nlohmann::json& j, bool& out, FieldContext&) {
    if (!j.is_boolean()) throw FieldError("expects true or false");
    out = j.get<bool>();
  }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
  static void Read(const nlohmann::json& j, V& out, FieldContext&) {
    if (!j.is_number_integer()) throw FieldError("expects a whole number");
    if (j.is_number_unsigned()) {
      const auto value = j.get<uint64_t>();
      if (value > static_cast<uint64_t>(std::numeric_limits<V>::max())) throw FieldError("is out of range");
      out = static_cast<V>(value);
      return;
    }
    const auto value = j.get<int64_t>();
    if constexpr (std::is_signed_v<V>) {
      if (value < std::numeric_limits<V>::min() || value > std::numeric_limits<V>::max())
        throw FieldError("is out of range");
    } else {
      if (value < 0 || static_cast<uint64_t>(value) > std::numeric_limits<V>::max())
        throw FieldError("is out of range");
    }
    out = static_cast<V>(value);
  }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static void Read(const nlohmann::json& j, V& out, FieldContext&) {
    if (!j.is_number()) throw FieldError("expects a number");
    out = j.get<V>();
  }
};

// Enumerations are authored as their numeric value.
template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_enum_v<V>>> {
  static void Read(const nlohmann::json& j, V& out, FieldContext& context) {
    std::underlying_type_t<V> raw{};
    FieldCodec<std::underlying_type_t<V>>::Read(j, raw, context);
    out = static_cast<V>(raw);
  }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const nlohmann::json& j, std::string& out, FieldContext&) {
    if (!j.is_string()) throw FieldError("expects a string");
    out = j.get<std::string>();
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static void Read(const nlohmann::json& j, std::vector<V>& out, FieldContext& context) {
    if (!j.is_array()) throw FieldError("expects a list");
    // Elements are read into place so that references inside them stay valid until linked.
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<V>::Read(j[i], out[i], context);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + " " + e.what());
      }
    }
  }
};

// A reference to another object of the same file, by path from a root object: "Panel/Button".
// null leaves the reference empty.
template <>
struct FieldCodec<Ref<GameObject>> {
  static void Read(const nlohmann::json& j, Ref<GameObject>& out, FieldContext& context) {
    out.Reset();
    if (j.is_null()) return;
    if (!j.is_string()) throw FieldError("expects the path of an object of this file, or null");
    const std::string path = j.get<std::string>();
    context.Defer(path, [&out, path](const FieldContext::Resolve& resolve) { out = Ref<GameObject>(resolve(path)); });
  }
};

// A reference to a component: the first component of that type on the object at the path.
template <class C>
requires std::is_base_of_v<Component, C>
struct FieldCodec<Ref<C>> {
  static void Read(const nlohmann::json& j, Ref<C>& out, FieldContext& context) {
    out.Reset();
    if (j.is_null()) return;
    if (!j.is_string()) throw FieldError("expects the path of an object of this file, or null");
    const std::string path = j.get<std::string>();
    context.Defer(path, [&out, path](const FieldContext::Resolve& resolve) {
      GameObject* object = resolve(path);
      C* component = object ? object->GetComponent<C>() : nullptr;
      if (!component) throw FieldError("names \"" + path + "\", which has no component of the referenced type");
      out = Ref<C>(component);
    });
  }
};

// One authored field of a component type: its name in the file and how to set it.
struct FieldInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&, FieldContext&)> read;
};

// The authored fields of component type T, filled by T::Fields(FieldList<T>&), one line per field:
//   static void Fields(Platform::FieldList<Counter>& f) {
//     QM_FIELD(f, frames);
//     f.Add("label", &Counter::m_label);   // when the file name differs from the member
//   }
template <class T>
class FieldList {
 public:
  using Owner = T;

  // B is T or one of its bases: a component registers the fields it inherits under their names too.
  template <class V, class B>
  requires std::derived_from<T, B> FieldList& Add(std::string name, V B::*member) {
    m_fields.push_back({std::move(name), [member](Component& c, const nlohmann::json& j, FieldContext& context) {
                          FieldCodec<V>::Read(j, static_cast<T&>(c).*member, context);
                        }});
    return *this;
  }
  // A field read by hand: reader(T&, const nlohmann::json&) throws FieldError on bad values.
  template <class Reader>
  requires std::invocable<Reader, T&, const nlohmann::json&> FieldList& Add(std::string name, Reader reader) {
    m_fields.push_back({std::move(name), [reader](Component& c, const nlohmann::json& j, FieldContext&) {
                          reader(static_cast<T&>(c), j);
                        }});
    return *this;
  }

  std::vector<FieldInfo> Take() { return std::move(m_fields); }

 private:
  std::vector<FieldInfo> m_fields;
};

}  // namespace Platform

// Registers the member `field` under its own name.
#define QM_FIELD(list, field) (list).Add(#field, &std::remove_reference_t<decltype(list)>::Owner::field)
