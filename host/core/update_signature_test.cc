#include "core/update_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"
#include "core/ed25519.h"
#include "core/test_signing.h"

namespace zav::core {
namespace {

using testing::kTestKeySeed;
using testing::SignEd25519;

std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

std::string Flip(std::string bytes, size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

// The signature with L, the group's order, added to S: the same point
// arithmetic, a second form of one signature, which is refused.
std::string PlusOrder(std::string sig) {
  const std::string order =
      FromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  unsigned carry = 0;
  for (size_t i = 0; i < 32; ++i) {
    unsigned sum =
        static_cast<unsigned char>(sig[32 + i]) + static_cast<unsigned char>(order[i]) + carry;
    sig[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  return sig;
}

// The verify call itself, on the first test vector of RFC 8032 (an empty
// message), so a library used the wrong way shows here and not only
// against our own signer.
TEST(Ed25519, VerifiesTheStandardVectorAndNothingElse) {
  Ed25519Key key;
  std::string key_bytes =
      FromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  std::copy(key_bytes.begin(), key_bytes.end(), key.begin());
  const std::string sig = FromHex(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9"
      "b46bd25bf5f0595bbe24655141438e7a100b");
  EXPECT_TRUE(VerifyEd25519(key, "", sig));

  Ed25519Key other = key;
  other[0] ^= 0x01;
  const struct {
    const char* name;
    const Ed25519Key& key;
    std::string message;
    std::string sig;
  } refused[] = {
      {"a message", key, "x", sig},
      {"first byte of R", key, "", Flip(sig, 0)},
      {"last byte of S", key, "", Flip(sig, 63)},
      {"S + L", key, "", PlusOrder(sig)},
      {"another key", other, "", sig},
      {"63 bytes", key, "", sig.substr(0, 63)},
      {"65 bytes", key, "", sig + "x"},
      {"none", key, "", ""},
  };
  for (const auto& c : refused) EXPECT_FALSE(VerifyEd25519(c.key, c.message, c.sig)) << c.name;
}

// This file is built twice: into the test build's tests, which trust the
// test key, and on its own without the test define, as the product is.
TEST(UpdateSignature, OnlyTrustedKeysSignAnUpdate) {
  const std::string package = "!<arch>\ndebian-binary   a package";
  const std::string raw = SignEd25519(kTestKeySeed, package);
  ASSERT_EQ(raw.size(), 64U);
  const std::string good = EncodeBase64(raw);
  // Made by tools/sign-update.mjs with the test key and the stranger key,
  // over the bytes below: the tool that signs a release and the host agree.
  const std::string tool_bytes = "ZAV-POS-Setup.exe 1.2.3";
  const std::string tool_good =
      "Ju5gIdtNdOIl8yV+fEPX20sW25krRNQFM3ZtXQDFV/tyL3JOQ2dEDYe+eoNz4odxnRnF0pEGO2M7ehlvt593DA==";
  const std::string tool_stranger =
      "v2/phBcoUkvc+ISHnM7aJct5uOudi0k+c9hg27yFm3Mx8Kd51IeJBHAggDpHWgeU4yb7Zt04dHl7rrmievEUCQ==";
  // Past 64 KiB, where a library that takes the message in one piece
  // may give up: bytes (i * 7) % 251, signed by the tool with the test key.
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  const std::string big_good =
      "t2/54ygs0uwSF5qbST9QZt++NQ8CpY+hgdIXADr6ty5mGXtuJp/w9R4r+aupMlL4nL1CeyseO63IrEjU5uppAA==";
  testing::Ed25519Seed other_seed;
  other_seed.fill(0x42);

#ifdef ZAV_TEST_BUILD
  EXPECT_TRUE(IsSignedUpdate(package, good));
  EXPECT_TRUE(IsSignedUpdate(tool_bytes, tool_good));
  EXPECT_TRUE(IsSignedUpdate(big, big_good));
#else
  EXPECT_FALSE(IsSignedUpdate(package, good)) << "a product build must not trust the test key";
  EXPECT_FALSE(IsSignedUpdate(tool_bytes, tool_good));
#endif
  struct Case {
    const char* name;
    std::string bytes;
    std::string sig;
  } refused[] = {
      {"one byte added", package + "x", good},
      {"one byte changed", Flip(package, 9), good},
      {"signature's first byte changed", package, EncodeBase64(Flip(raw, 0))},
      {"signature's last byte changed", package, EncodeBase64(Flip(raw, 63))},
      {"S + L", package, EncodeBase64(PlusOrder(raw))},
      {"unknown key", package, EncodeBase64(SignEd25519(other_seed, package))},
      {"the tool's signature, one byte changed", Flip(tool_bytes, 0), tool_good},
      {"the tool's stranger key", tool_bytes, tool_stranger},
      {"100000 bytes, the last changed", Flip(big, big.size() - 1), big_good},
      {"empty", package, ""},
      {"not base64", package, std::string(88, '*')},
      {"64 zero bytes", package, EncodeBase64(std::string(64, '\0'))},
      {"63 bytes", package, EncodeBase64(raw.substr(0, 63))},
      {"65 bytes", package, EncodeBase64(raw + "a")},
  };
  for (const Case& c : refused) EXPECT_FALSE(IsSignedUpdate(c.bytes, c.sig)) << c.name;
  EXPECT_TRUE(IsUpdateSignatureText(good));
  EXPECT_FALSE(IsUpdateSignatureText(EncodeBase64(std::string(63, 'a'))));
  EXPECT_FALSE(IsUpdateSignatureText(EncodeBase64(std::string(65, 'a'))));
}

}  // namespace
}  // namespace zav::core
