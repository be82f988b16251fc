/*
 * Runs libcurl's global set-up through a once flag; when the lambda throws, the next caller tries
 * it again.
 */
#include "online/network/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace Quillmark {

void EnsureCurlInitialised() {
  static std::once_flag s_once;
  std::call_once(s_once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot be initialised");
  });
}

}  // namespace Quillmark
