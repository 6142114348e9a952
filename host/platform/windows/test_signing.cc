/*
 * Makes a raw 64-byte Ed25519 signature with libgcrypt, or an empty string on failure. The seed
 * and the message each go into an S-expression, gcry_pk_sign answers with a third, and Part copies
 * the r and s values out of it to be joined.
 */
#include "core/test_signing.h"

#include <gcrypt.h>

#include <climits>

#include "platform/windows/gcrypt_ready.h"

namespace zav::core::testing {

namespace {

// The opaque bytes of `token` in `sig`, empty when absent.
std::string Part(gcry_sexp_t sig, const char* token) {
  gcry_sexp_t part = gcry_sexp_find_token(sig, token, 0);
  size_t size = 0;
  const char* bytes = part ? gcry_sexp_nth_data(part, 1, &size) : nullptr;
  // The bytes still belong to `part`, so they are copied before it is released.
  std::string out = bytes ? std::string(bytes, size) : "";
  gcry_sexp_release(part);
  return out;
}

}  // namespace

std::string SignEd25519(const Ed25519Seed& seed, std::string_view bytes) {
  // The %b format reads its length as an int, so a longer message is turned away before the casts
  // below.
  if (!platform::windows::GcryptReady() || bytes.size() > INT_MAX) return "";
  gcry_sexp_t key = nullptr;
  gcry_sexp_t data = nullptr;
  gcry_sexp_t sig = nullptr;
  std::string out;
  if (gcry_sexp_build(&key, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))",
                      static_cast<int>(seed.size()), seed.data()) == 0 &&
      gcry_sexp_build(&data, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(bytes.size()), bytes.data()) == 0 &&
      gcry_pk_sign(&sig, data, key) == 0) {
    std::string r = Part(sig, "r");
    std::string s = Part(sig, "s");
    // Anything but two 32-byte halves is not a signature this test can use.
    if (r.size() == 32 && s.size() == 32) out = r + s;
  }
  // Releasing null does nothing, so the handles an early failure left unmade may pass through here
  // too.
  gcry_sexp_release(sig);
  gcry_sexp_release(data);
  gcry_sexp_release(key);
  return out;
}

}  // namespace zav::core::testing
