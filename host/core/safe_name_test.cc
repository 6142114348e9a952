/*
 * Runs a table of names through IsSafeName and prints the name whose answer is wrong.
 */
#include "core/safe_name.h"

#include <gtest/gtest.h>

namespace zav::core {
namespace {

TEST(SafeName, AcceptsPlainNamesOnly) {
  // The names are std::string, not C strings, so the last row keeps its NUL and all 3 bytes.
  const std::pair<std::string, bool> cases[] = {
      {"x.json", true},
      {"products_0001.json", true},
      {".hidden", true},
      {"a.b.c", true},
      {"", false},
      {"a/b", false},
      {"/etc", false},
      {"a\\b", false},
      {"C:x", false},
      {"..", false},
      {"a..b", false},
      {"...", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(IsSafeName(name), ok) << name;
}

}  // namespace
}  // namespace zav::core
