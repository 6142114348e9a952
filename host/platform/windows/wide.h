// UTF-8 text as Win32's wide strings and back, and Win32 errors as the errno
// values the core's Status speaks.
#pragma once

#include <string>
#include <string_view>

namespace zav::platform::windows {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
// ERROR_FILE_NOT_FOUND as ENOENT, ERROR_DISK_FULL as ENOSPC, and so on;
// EIO for anything without a closer match.
int ErrnoFromWin32(unsigned long error);

}  // namespace zav::platform::windows
