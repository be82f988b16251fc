/*
 * Copies a row into the endpoint object and decodes the reply kinds that need no code of their
 * own.
 */
#include "online/endpoints/Endpoint.h"

#include <cstdint>

namespace Quillmark::Network {

Endpoint::Endpoint(const EndpointRow& row)
    : m_name(row.name),
      m_method(row.method),
      m_path(row.path),
      m_member(row.member),
      m_timeout(row.timeout),
      m_auth(row.auth),
      m_secret(row.secret),
      m_hasParameters(row.parameters.size() > 0),
      m_reply(row.reply) {
  // Parameter names are copied into strings, while the row's other texts stay views and need
  // literals behind them.
  for (const char* name : row.parameters) m_params.emplace_back(name);
}

ServerResponse Endpoint::HandleResponse(const std::string& res) {
  switch (m_reply) {
    case Reply::Empty:
      return std::string();
    case Reply::FlatText:
      return FlatMember(res, m_member);
    case Reply::FlatBool:
      return FlatBool(res, m_member);
    case Reply::FlatInt:
      return FlatInt(res, m_member);
    case Reply::WholeMap:
      return FromJsonToDictionary(res);
    case Reply::RawBytes:
      return std::vector<uint8_t>(res.begin(), res.end());
    // RecordEndpoint's override decodes this kind, so a plain Endpoint with it ends in the throw
    // below.
    case Reply::Record:
      break;
  }
  throw DecodeError("the endpoint has no decoder");
}

}  // namespace Quillmark::Network
