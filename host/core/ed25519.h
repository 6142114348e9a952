// The one Ed25519 check the update signature needs, defined by the platform
// layer: libsodium on Linux, libgcrypt on Windows. Everything around it (the
// trusted keys, decoding the signature) is the core's, shared by both.
//
// Thread rules: any thread may call it at any time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zav::core {

inline constexpr size_t kEd25519KeyBytes = 32;
inline constexpr size_t kEd25519SignatureBytes = 64;
using Ed25519Key = std::array<unsigned char, kEd25519KeyBytes>;

// True when `signature` (raw, 64 bytes) is `key`'s signature of `message`.
// False for any other length, and when the library cannot work at all.
bool VerifyEd25519(const Ed25519Key& key, std::string_view message, std::string_view signature);

}  // namespace zav::core
