/*
 * Fills the caller's buffer from the kernel's random source, looping over short results; after
 * false it may be partly filled.
 */
#include "platform/random.h"

#include <sys/random.h>

namespace zav::platform {

bool FillRandom(unsigned char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = getrandom(out + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace zav::platform
