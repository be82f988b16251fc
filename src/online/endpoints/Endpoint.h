#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "online/endpoints/ReplyRecords.h"
#include "online/network/Query.h"

namespace Quillmark::Network {

// What an endpoint's decoder returns, for the endpoints that need no code of their own.
enum class Reply {
  Empty,     // the empty text; the body is not read
  FlatText,  // one flat-map member, as text
  FlatBool,  // one flat-map member, "true"/"false" in any letter case
  FlatInt,   // one flat-map member, a decimal 32-bit integer
  WholeMap,  // the whole flat map
  RawBytes,  // the body's bytes unchanged
  Record,    // a reply record (RecordEndpoint)
};

// The row of one endpoint: every operation answers a constant of it.
struct EndpointRow {
  std::string_view name;  // the class name
  std::string_view method;
  std::string_view path;
  bool auth = false;
  std::initializer_list<const char*> parameters = {};  // none: no parameter array
  int timeout = 5;
  bool secret = false;
  Reply reply = Reply::Empty;
  std::string_view member = {};  // for the flat-map kinds
};

class Endpoint : public Query {
 public:
  explicit Endpoint(const EndpointRow& row);

  std::string_view GetName() const final { return m_name; }
  std::string_view GetMethod() const final { return m_method; }
  int GetTimeout() const final { return m_timeout; }
  std::string_view GetPath() const final { return m_path; }
  bool RequireAuth() const final { return m_auth; }
  bool RequireSecret() const final { return m_secret; }
  const std::vector<std::string>* GetParameters() const final { return m_hasParameters ? &m_params : nullptr; }
  ServerResponse HandleResponse(const std::string& res) override;
  using Query::HandleResponse;

  Reply reply() const { return m_reply; }
  std::string_view member() const { return m_member; }

 protected:
  std::vector<std::string> m_params;

 private:
  std::string_view m_name, m_method, m_path, m_member;
  int m_timeout;
  bool m_auth, m_secret, m_hasParameters;
  Reply m_reply;
};

// An endpoint whose reply is record R.
template <class R>
class RecordEndpoint : public Endpoint {
 public:
  using Endpoint::Endpoint;
  ServerResponse HandleResponse(const std::string& res) override { return ReadRecord<R>(res); }
  using Query::HandleResponse;
};

}  // namespace Quillmark::Network
