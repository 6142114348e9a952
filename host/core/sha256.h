// SHA-256 (FIPS 180-4), streamed, to check a downloaded installer against
// the digest its update manifest names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zav::core {

class Sha256 {
 public:
  Sha256();
  void Update(std::string_view bytes);
  // The digest of everything passed to Update(); the object is spent after.
  std::array<uint8_t, 32> Finish();
  // Finish() as 64 lower-case hex digits.
  std::string FinishHex();

 private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buf_{};
  size_t buf_len_ = 0;
  uint64_t total_ = 0;  // bytes seen
};

std::string Sha256Hex(std::string_view bytes);

// `text` as a SHA-256 digest in lower-case hex: 64 hex digits, either case.
// Empty when it is not one.
std::string NormalizeSha256Hex(std::string_view text);

}  // namespace zav::core
