// The Ed25519 check on libsodium.
#include "core/ed25519.h"

#include <sodium.h>

namespace zav::core {

static_assert(kEd25519KeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kEd25519SignatureBytes == crypto_sign_BYTES);

bool VerifyEd25519(const Ed25519Key& key, std::string_view message, std::string_view signature) {
  if (signature.size() != crypto_sign_BYTES) return false;
  // Safe to call again and from several threads; below 0 only when
  // libsodium cannot work at all, and then nothing counts as signed.
  if (sodium_init() < 0) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.data()) == 0;
}

}  // namespace zav::core
