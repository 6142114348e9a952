#include "core/update_signature.h"

#include <optional>
#include <string>

#include "core/base64.h"
#include "core/ed25519.h"

namespace zav::core {

namespace {

// The release key. Its secret half never enters the repository; the
// maintainers keep it and sign every published package with it.
constexpr Ed25519Key kReleaseKey = {
    0x88, 0xdc, 0xbd, 0x4a, 0x72, 0x02, 0x92, 0x52, 0x94, 0x2e, 0xe2, 0x6e, 0xec, 0xee, 0x56, 0xce,
    0x73, 0x1d, 0x34, 0xf5, 0xa4, 0xa2, 0x3b, 0x55, 0xde, 0x4b, 0x54, 0x1c, 0xf1, 0xd6, 0x63, 0xad};

#ifdef ZAV_TEST_BUILD
// Only a test build trusts this key: its secret half sits with the tests
// (test/support/update-key), so a package signed with it proves nothing.
constexpr Ed25519Key kTestKey = {0x41, 0x8d, 0xc0, 0xc3, 0xe6, 0x31, 0xaf, 0x86, 0x9e, 0xa3, 0xcc,
                                 0x94, 0x71, 0x6c, 0x71, 0x00, 0xe5, 0x58, 0x4c, 0xd0, 0xf6, 0x67,
                                 0xe0, 0xb6, 0x3e, 0xb6, 0x79, 0x71, 0xa1, 0x77, 0xa7, 0xca};
#endif

std::optional<std::string> DecodeSignature(std::string_view text) {
  std::optional<std::string> raw = DecodeBase64(text);
  if (!raw || raw->size() != kEd25519SignatureBytes) return std::nullopt;
  return raw;
}

}  // namespace

bool IsUpdateSignatureText(std::string_view signature_base64) {
  return DecodeSignature(signature_base64).has_value();
}

bool IsSignedUpdate(std::string_view bytes, std::string_view signature_base64) {
  std::optional<std::string> signature = DecodeSignature(signature_base64);
  if (!signature) return false;
#ifdef ZAV_TEST_BUILD
  return VerifyEd25519(kReleaseKey, bytes, *signature) ||
         VerifyEd25519(kTestKey, bytes, *signature);
#else
  return VerifyEd25519(kReleaseKey, bytes, *signature);
#endif
}

}  // namespace zav::core
