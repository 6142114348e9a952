#include "platform/random.h"

#include <windows.h>
// windows.h first: bcrypt.h builds on it.
#include <bcrypt.h>

namespace zav::platform {

bool FillRandom(unsigned char* out, std::size_t size) {
  return BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) ==
         0;
}

}  // namespace zav::platform
