#include "core/update_signature.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "core/base64.h"

namespace zav::core {
namespace {

// The seed of the test key pair in test/support/update-key.
constexpr unsigned char kTestSeed[crypto_sign_SEEDBYTES] = {
    0x46, 0xf3, 0x29, 0x75, 0x4c, 0xaf, 0xb8, 0x57, 0x73, 0x32, 0xad, 0x89, 0x85, 0x67, 0x95, 0xdd,
    0x5d, 0xf2, 0xe1, 0x9d, 0x60, 0x1e, 0xe3, 0x24, 0xd9, 0xe5, 0x04, 0xa0, 0xec, 0x23, 0x45, 0xb1};

std::string Sign(const unsigned char* seed, const std::string& bytes) {
  EXPECT_GE(sodium_init(), 0);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed);
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), sk);
  return EncodeBase64(std::string(reinterpret_cast<const char*>(sig), sizeof sig));
}

// This file is built twice: into the test build's tests, which trust the
// test key, and on its own without the test define, as the product is.
TEST(UpdateSignature, OnlyTrustedKeysSignAnUpdate) {
  const std::string package = "!<arch>\ndebian-binary   a package";
  const std::string good = Sign(kTestSeed, package);
  unsigned char other_seed[crypto_sign_SEEDBYTES];
  std::fill(std::begin(other_seed), std::end(other_seed), 0x42);

#ifdef ZAV_TEST_BUILD
  EXPECT_TRUE(IsSignedUpdate(package, good));
#else
  EXPECT_FALSE(IsSignedUpdate(package, good)) << "a product build must not trust the test key";
#endif
  struct Case {
    const char* name;
    std::string bytes;
    std::string sig;
  } refused[] = {
      {"one byte changed", package + "x", good},
      {"unknown key", package, Sign(other_seed, package)},
      {"empty", package, ""},
      {"not base64", package, std::string(88, '*')},
      {"63 bytes", package, EncodeBase64(std::string(63, 'a'))},
      {"65 bytes", package, EncodeBase64(std::string(65, 'a'))},
  };
  for (const Case& c : refused) EXPECT_FALSE(IsSignedUpdate(c.bytes, c.sig)) << c.name;
  EXPECT_TRUE(IsUpdateSignatureText(good));
  EXPECT_FALSE(IsUpdateSignatureText(EncodeBase64(std::string(63, 'a'))));
}

}  // namespace
}  // namespace zav::core
