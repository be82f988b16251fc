/*
 * Hashes the secret, a fixed separator and the values in the caller's order, so the same values in
 * another order give another signature.
 */
#include "online/network/RequestSignature.h"

#include "formats/Digest.h"

namespace Quillmark::Network {

std::string RequestSignature(std::string_view secret, const std::vector<std::string>& values) {
  std::string text(secret);
  text += ":::";
  for (const std::string& value : values) text += value;
  return Digest::Sha256Hex(text);
}

}  // namespace Quillmark::Network
