/*
 * Checks the generated asset table against the built files on disk, then the path and content type
 * rules that serve it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "assets/asset_table.h"

namespace zav::assets {
namespace {

// The ten served files and the build's script hash list (kept, never served).
TEST(AssetTable, HoldsExactlyTheAppFilesAndTheScriptHashes) {
  std::set<std::string> keys;
  // Collecting the keys in a set makes the comparison independent of the table's order.
  for (const Asset& a : AllAssets()) keys.insert(a.path);
  EXPECT_EQ(
      keys,
      (std::set<std::string>{
          "/index.html", "/zav-bridge.js", "/libs/qrcode.min.js", "/libs/supabase.js",
          "/libs/FileSaver.min.js", "/libs/html2canvas.min.js", "/libs/fa/css/all.min.css",
          "/libs/fa/webfonts/fa-solid-900.woff2", "/libs/fa/webfonts/fa-regular-400.woff2",
          "/libs/fa/webfonts/fa-brands-400.woff2", "/icons/zav-pos.svg", "/script-hashes.txt"}));
}

TEST(AssetTable, EveryAssetDecompressesToTheBuiltFile) {
  for (const Asset& a : AllAssets()) {
    // The key already starts with "/", so it is appended to the folder as it is; binary mode keeps
    // line endings from being translated before the byte comparison.
    std::ifstream in(std::string(ZAV_APP_DIR) + a.path, std::ios::binary);
    ASSERT_TRUE(in) << a.path;
    std::string built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto raw = Decompress(a);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(raw.has_value()) << a.path;
    EXPECT_EQ(*raw, built) << a.path;
    // Stored bytes may exceed the raw size by at most 63, which leaves room for stream overhead on
    // data that does not shrink.
    EXPECT_LT(a.size, a.raw_size + 64) << a.path;
  }
}

TEST(AssetTable, DamagedStreamIsNotServed) {
  const unsigned char junk[] = {1, 2, 3, 4, 5};
  // Five stored bytes that claim 100 raw ones: the stored build refuses them because the sizes
  // differ, the brotli build unless they decode to exactly 100 bytes.
  Asset bad{"/x.js", "text/javascript", junk, sizeof junk, 100};
  EXPECT_FALSE(Decompress(bad).has_value());
}

// ".." is not resolved: "/../index.html" has an extension, so it fails after the exact try.
// "/index.html/" has an empty last segment and goes on to try "/index.html/.html" and
// "/index.html/index.html".
TEST(AssetLookup, PathRules) {
  struct Case {
    const char* request;
    const char* found;  // nullptr: not found
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},  // tried with ".html"
      {"/libs/fa/css/all.min.css", "/libs/fa/css/all.min.css"},
      {"/zav-bridge.js", "/zav-bridge.js"},
      {"/missing.js", nullptr},
      {"/libs", nullptr},        // no /libs.html, no /libs/index.html
      {"/Index.html", nullptr},  // keys are case-sensitive
      {"/../index.html", nullptr},
      {"/index.html/", nullptr},
  };
  for (const Case& c : cases) {
    const Asset* a = FindAsset(c.request);
    if (c.found) {
      ASSERT_NE(a, nullptr) << c.request;
      EXPECT_STREQ(a->path, c.found) << c.request;
    } else {
      EXPECT_EQ(a, nullptr) << c.request;
    }
  }
}

TEST(AssetLookup, ContentTypesByKind) {
  EXPECT_STREQ(ContentTypeFor("/index.html"), "text/html; charset=utf-8");
  EXPECT_STREQ(ContentTypeFor("/zav-bridge.js"), "text/javascript; charset=utf-8");
  EXPECT_STREQ(ContentTypeFor("/libs/fa/css/all.min.css"), "text/css; charset=utf-8");
  EXPECT_STREQ(ContentTypeFor("/libs/fa/webfonts/fa-solid-900.woff2"), "font/woff2");
  for (const Asset& a : AllAssets()) EXPECT_STREQ(a.content_type, ContentTypeFor(a.path));
}

}  // namespace
}  // namespace zav::assets
