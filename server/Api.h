#pragma once
// The whole HTTP interface as a pure function from request to reply: no sockets, so every endpoint
// is testable in memory. The reply is either a response or a long-poll for the session to hold.
#include <functional>
#include <memory>

#include "Config.h"
#include "Database.h"
#include "Http.h"
#include "Hub.h"
#include "Mailer.h"

namespace Quillmark::Server {

struct Context;

class Api {
 public:
  // The references must outlive the Api.
  Api(const Config& config, Database& db, Publisher& publisher, Mailer& mailer);
  ~Api();
  // Never throws, and neither do a Hashing's `run` and the step it returns: a failure inside a handler is answered with
  // status 500 and logged without request values; a database that stayed busy through every retry
  // is answered 503.
  Reply Handle(const Request& request) const;

 private:
  std::unique_ptr<Context> m_context;
};

}  // namespace Quillmark::Server
