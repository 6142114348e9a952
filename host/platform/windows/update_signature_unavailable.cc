// Debian has no libsodium for mingw-w64, so this build cannot check a
// release signature yet. It refuses every one: an update is then never
// started on Windows, which is safe, where trusting one unchecked is not.
#include "core/base64.h"
#include "core/update_signature.h"

namespace zav::core {

bool IsUpdateSignatureText(std::string_view signature_base64) {
  std::optional<std::string> raw = DecodeBase64(signature_base64);
  return raw && raw->size() == 64;
}

bool IsSignedUpdate(std::string_view /*bytes*/, std::string_view /*signature_base64*/) {
  return false;
}

}  // namespace zav::core
