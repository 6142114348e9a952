// libgcrypt, set up once for the whole program before its first use.
//
// Thread rules: any thread may call it; the first call does the set-up and
// the others wait for it.
#pragma once

namespace zav::platform::windows {

// False when the linked libgcrypt is older than the one built against or
// cannot start: then nothing is verified.
bool GcryptReady();

}  // namespace zav::platform::windows
