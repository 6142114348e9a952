// The Ed25519 check on libgcrypt, linked statically: Debian has no libsodium
// for mingw-w64.
#include "core/ed25519.h"

#include <gcrypt.h>

#include <climits>

#include "platform/windows/gcrypt_ready.h"

namespace zav::platform::windows {

bool GcryptReady() {
  // A function-local static: set up exactly once, other threads wait.
  static const bool ready = [] {
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    // Only public keys pass through here: no secure memory is needed.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

}  // namespace zav::platform::windows

namespace zav::core {

namespace {

// Frees an S-expression when it goes out of scope.
struct Sexp {
  gcry_sexp_t s = nullptr;
  Sexp() = default;
  ~Sexp() { gcry_sexp_release(s); }
  Sexp(const Sexp&) = delete;
  Sexp& operator=(const Sexp&) = delete;
};

}  // namespace

bool VerifyEd25519(const Ed25519Key& key, std::string_view message, std::string_view signature) {
  if (signature.size() != kEd25519SignatureBytes || message.size() > INT_MAX) return false;
  if (!platform::windows::GcryptReady()) return false;
  constexpr int kHalf = kEd25519SignatureBytes / 2;
  Sexp public_key;
  Sexp data;
  Sexp sig;
  // Plain Ed25519 as RFC 8032 has it: the eddsa flag, SHA-512, the message
  // itself (not a digest of it) as the value.
  if (gcry_sexp_build(&public_key.s, nullptr,
                      "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                      static_cast<int>(key.size()), key.data()) != 0 ||
      gcry_sexp_build(&data.s, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(message.size()), message.data()) != 0 ||
      gcry_sexp_build(&sig.s, nullptr, "(sig-val (eddsa (r %b) (s %b)))", kHalf, signature.data(),
                      kHalf, signature.data() + kHalf) != 0) {
    return false;
  }
  return gcry_pk_verify(sig.s, data.s, public_key.s) == 0;
}

}  // namespace zav::core
