#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

namespace Quillmark {

// The members of a reply read by the flat pattern: name to value, both as text.
using FlatMap = std::map<std::string, std::string>;

// What an endpoint's decoder made of a reply. Which type it holds is the endpoint's: the empty text
// or a text (std::string), a bool, an int32_t, a FlatMap, a reply record, or the raw body bytes
// (std::vector<uint8_t>). Empty on failure.
class ServerResponse {
 public:
  ServerResponse() = default;
  template <class T>
  requires(!std::is_same_v<std::decay_t<T>, ServerResponse>) ServerResponse(T&& value)
      : m_value(std::forward<T>(value)) {}

  bool HasValue() const noexcept { return m_value.has_value(); }
  // The value when it is a T, else null. Valid as long as this response.
  template <class T>
  const T* Get() const noexcept {
    return std::any_cast<T>(&m_value);
  }
  // The text of a text reply; the empty text for any other.
  const std::string& Text() const {
    static const std::string s_none;
    const std::string* text = Get<std::string>();
    return text ? *text : s_none;
  }
  // The map of a whole-map reply, else null.
  const FlatMap* Map() const noexcept { return Get<FlatMap>(); }

 private:
  std::any m_value;
};

// A request's outcome: `error` is empty on success, and then `response` is the decoded reply; on
// failure `response` is empty. Runs on the main thread.
using RequestCallback = std::function<void(const std::string& error, const ServerResponse& response)>;

// The outcome of one reply, as the common decoding step leaves it.
struct ServerResponseWrapper {
  std::string error;
  ServerResponse response;
};

}  // namespace Quillmark
