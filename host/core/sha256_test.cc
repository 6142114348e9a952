/*
 * Checks the hash against known digests, with each input passed whole and then in pieces, and
 * checks which texts are accepted as a digest. Both tests draw on kVectors; the second borrows the
 * digest of "abc" as its valid text.
 */
#include "core/sha256.h"

#include <gtest/gtest.h>

namespace zav::core {
namespace {

// `digest` must be in lower case, since it is compared as text with what FinishHex() returns.
struct Vector {
  std::string input;
  const char* digest;
};

// FIPS 180-2 examples, plus lengths around the padding boundaries (55 and 56
// bytes fit or spill the length field; 64 and 120 fill whole blocks).
const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopq"
     "rlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
    {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
    {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
    {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, KnownVectorsWholeAndInPieces) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.input.size());
    EXPECT_EQ(Sha256Hex(v.input), v.digest);
    // Odd piece sizes cross the 64-byte block edges at every offset.
    for (size_t piece : {1U, 7U, 63U, 65U, 65536U}) {
      Sha256 sha;
      // An empty input skips the loop, so Finish() is also tested with no Update() before it. With
      // pieces of 7, nine calls leave 63 bytes waiting; the tenth gives one to complete the block
      // and keeps six.
      for (size_t off = 0; off < v.input.size(); off += piece) {
        sha.Update(std::string_view(v.input).substr(off, piece));
      }
      EXPECT_EQ(sha.FinishHex(), v.digest) << "piece " << piece;
    }
  }
}

TEST(Sha256, NormalizesOnlyWholeHexDigests) {
  const std::string lower(kVectors[1].digest);
  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  EXPECT_EQ(NormalizeSha256Hex(lower), lower);
  EXPECT_EQ(NormalizeSha256Hex(upper), lower);
  // The empty, 63-digit and 65-digit texts fail on length. The last two are 64 characters long, so
  // only the check of each character can turn them down.
  for (const std::string& bad : {std::string(), lower.substr(1), lower + "0", "g" + lower.substr(1),
                                 " " + lower.substr(1)}) {
    EXPECT_EQ(NormalizeSha256Hex(bad), "") << bad;
  }
}

}  // namespace
}  // namespace zav::core
