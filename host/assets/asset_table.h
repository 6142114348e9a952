// The application's files, compiled into the executable (brotli-compressed
// on Linux, stored as they are on Windows),
// and the lookup rules the page's origin is served by. Read-only after
// start-up; safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zav::assets {

struct Asset {
  const char* path;           // path key, e.g. "/index.html"
  const char* content_type;   // by file kind
  const unsigned char* data;  // brotli stream, or the bytes themselves
  std::size_t size;           // stored bytes
  std::size_t raw_size;       // bytes once decompressed
};

// The generated table.
std::span<const Asset> AllAssets();

// Content type for a path key, by its extension.
const char* ContentTypeFor(std::string_view path);

// Finds the asset a request path names: "/" is "/index.html"; a path whose
// last segment has no extension is also tried with ".html" and "/index.html".
// A query or fragment must already be removed. nullptr when not found.
const Asset* FindAsset(std::string_view path);

// Decompressed bytes of `asset`; nullopt if the stored stream is damaged.
std::optional<std::string> Decompress(const Asset& asset);

}  // namespace zav::assets
