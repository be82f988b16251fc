#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quillmark::Network {

// The "X-Secret" header of a signed request: the lower-case hexadecimal SHA-256 of the server's
// secret, ":::" and every value of the request one after the other. The secret itself never travels.
std::string RequestSignature(std::string_view secret, const std::vector<std::string>& values);

}  // namespace Quillmark::Network
