// The Ed25519 check on libgcrypt, linked statically: Debian has no libsodium
// for mingw-w64. libgcrypt's own EdDSA verify takes the message as one
// S-expression atom, which holds at most 64 KiB, and an installer is
// megabytes. So the check is written out on its curve arithmetic, as RFC
// 8032 (5.1.7) states it: with k = SHA-512(R || A || M) mod L, the
// signature (R, S) holds when S < L and [S]B - [k]A encodes as R.
#include "core/ed25519.h"

#include <gcrypt.h>

#include <algorithm>
#include <memory>
#include <string>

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

constexpr size_t kHalf = kEd25519SignatureBytes / 2;

struct Release {
  void operator()(gcry_sexp_t s) const { gcry_sexp_release(s); }
  void operator()(gcry_ctx_t c) const { gcry_ctx_release(c); }
  void operator()(gcry_mpi_t m) const { gcry_mpi_release(m); }
  void operator()(gcry_mpi_point_t p) const { gcry_mpi_point_release(p); }
  void operator()(gcry_md_hd_t h) const { gcry_md_close(h); }
};
template <typename T>
using Owned = std::unique_ptr<std::remove_pointer_t<T>, Release>;
using Mpi = Owned<gcry_mpi_t>;
using Point = Owned<gcry_mpi_point_t>;

// Ed25519 writes numbers little-endian; libgcrypt reads them big-endian.
Mpi FromLittleEndian(std::string_view bytes) {
  std::string big(bytes.rbegin(), bytes.rend());
  gcry_mpi_t n = nullptr;
  if (gcry_mpi_scan(&n, GCRYMPI_FMT_USG, big.data(), big.size(), nullptr) != 0) return nullptr;
  return Mpi(n);
}

// A point as Ed25519 encodes it: y little-endian, x's low bit on top.
std::string Encode(gcry_mpi_point_t point, gcry_ctx_t ctx) {
  Mpi x(gcry_mpi_new(0));
  Mpi y(gcry_mpi_new(0));
  unsigned char big[kHalf];
  size_t n = 0;
  if (gcry_mpi_ec_get_affine(x.get(), y.get(), point, ctx) != 0 ||
      gcry_mpi_print(GCRYMPI_FMT_USG, big, sizeof big, &n, y.get()) != 0) {
    return "";
  }
  std::string out(kHalf, '\0');
  std::reverse_copy(big, big + n, out.begin());
  if (gcry_mpi_test_bit(x.get(), 0)) out[kHalf - 1] = static_cast<char>(out[kHalf - 1] | 0x80);
  return out;
}

// SHA-512 of the three parts in order, read as a number.
Mpi Challenge(std::string_view r, const Ed25519Key& key, std::string_view message) {
  gcry_md_hd_t md = nullptr;
  if (gcry_md_open(&md, GCRY_MD_SHA512, 0) != 0) return nullptr;
  Owned<gcry_md_hd_t> owned(md);
  gcry_md_write(md, r.data(), r.size());
  gcry_md_write(md, key.data(), key.size());
  gcry_md_write(md, message.data(), message.size());
  const unsigned char* digest = gcry_md_read(md, GCRY_MD_SHA512);
  if (!digest) return nullptr;
  return FromLittleEndian(std::string_view(reinterpret_cast<const char*>(digest), 64));
}

}  // namespace

bool VerifyEd25519(const Ed25519Key& key, std::string_view message, std::string_view signature) {
  if (signature.size() != kEd25519SignatureBytes) return false;
  if (!platform::windows::GcryptReady()) return false;
  const std::string_view r = signature.substr(0, kHalf);
  // The curve, with the key decoded onto it as A.
  gcry_sexp_t param = nullptr;
  if (gcry_sexp_build(&param, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                      static_cast<int>(key.size()), key.data()) != 0) {
    return false;
  }
  Owned<gcry_sexp_t> owned_param(param);
  gcry_ctx_t raw_ctx = nullptr;
  if (gcry_mpi_ec_new(&raw_ctx, param, nullptr) != 0) return false;
  Owned<gcry_ctx_t> ctx(raw_ctx);
  Point a(gcry_mpi_ec_get_point("q", raw_ctx, 1));
  Point b(gcry_mpi_ec_get_point("g", raw_ctx, 1));
  Mpi order(gcry_mpi_ec_get_mpi("n", raw_ctx, 1));
  if (!a || !b || !order || !gcry_mpi_ec_curve_point(a.get(), raw_ctx)) return false;

  // S must be below L: no second form of the same signature.
  Mpi s = FromLittleEndian(signature.substr(kHalf));
  Mpi k = Challenge(r, key, message);
  if (!s || !k || gcry_mpi_cmp(s.get(), order.get()) >= 0) return false;
  // -[k]A as [L - k]A: A is in the group of order L.
  gcry_mpi_mod(k.get(), k.get(), order.get());
  gcry_mpi_sub(k.get(), order.get(), k.get());

  Point sb(gcry_mpi_point_new(0));
  Point ka(gcry_mpi_point_new(0));
  Point sum(gcry_mpi_point_new(0));
  gcry_mpi_ec_mul(sb.get(), s.get(), b.get(), raw_ctx);
  gcry_mpi_ec_mul(ka.get(), k.get(), a.get(), raw_ctx);
  gcry_mpi_ec_add(sum.get(), sb.get(), ka.get(), raw_ctx);
  return Encode(sum.get(), raw_ctx) == r;
}

}  // namespace zav::core
