// For tests only: an Ed25519 signature made with the same library the
// platform layer verifies with, from a key pair's 32-byte seed.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zav::core::testing {

using Ed25519Seed = std::array<unsigned char, 32>;

// The seed of the test key pair in test/support/update-key, which only a
// test build trusts; any other seed makes a key nobody trusts.
inline constexpr Ed25519Seed kTestKeySeed = {
    0x46, 0xf3, 0x29, 0x75, 0x4c, 0xaf, 0xb8, 0x57, 0x73, 0x32, 0xad, 0x89, 0x85, 0x67, 0x95, 0xdd,
    0x5d, 0xf2, 0xe1, 0x9d, 0x60, 0x1e, 0xe3, 0x24, 0xd9, 0xe5, 0x04, 0xa0, 0xec, 0x23, 0x45, 0xb1};

// The raw 64-byte signature of `bytes`; empty when signing failed. At most
// 64 KiB: libgcrypt signs the message as one S-expression atom.
std::string SignEd25519(const Ed25519Seed& seed, std::string_view bytes);

}  // namespace zav::core::testing
