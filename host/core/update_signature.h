// The update package's signature: an Ed25519 detached signature
// over the whole file, made with the release key. A digest served beside the
// file only shows it arrived whole; the signature shows who made it.
//
// Thread rules: any thread may call these at any time.
#pragma once

#include <string_view>

namespace zav::core {

// True when `signature_base64` is a signature of `bytes` by a key this
// build trusts: the release key, and in a test build also the test key.
bool IsSignedUpdate(std::string_view bytes, std::string_view signature_base64);

// True when `signature_base64` has the form of a signature at all.
bool IsUpdateSignatureText(std::string_view signature_base64);

}  // namespace zav::core
