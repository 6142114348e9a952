/*
 * Signs bytes with the Ed25519 key pair that libsodium derives from a seed, so equal input gives
 * an equal signature. The result is raw bytes, or empty if libsodium cannot start.
 */
#include "core/test_signing.h"

#include <sodium.h>

namespace zav::core::testing {

std::string SignEd25519(const Ed25519Seed& seed, std::string_view bytes) {
  // Returns 1 when already initialised, so only a negative value is a failure.
  if (sodium_init() < 0) return "";
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed.data());
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), sk);
  return {reinterpret_cast<const char*>(sig), sizeof sig};
}

}  // namespace zav::core::testing
