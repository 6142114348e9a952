// Printers through the Windows print spooler: the printer list (level 2),
// the user's default printer for the settings screen, and RAW jobs that go
// to the printer they name without touching the default.

#include <windows.h>
// windows.h first: the headers below build on it.
#include <winspool.h>
// Platform has a method of that name.
#undef SetDefaultPrinter

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/windows/wide.h"
#include "platform/windows/windows_platform.h"

namespace zav::platform {

using windows::Narrow;
using windows::Widen;

namespace {

constexpr size_t kRawPiece = 16384;

std::string Text(const wchar_t* s) { return s ? Narrow(s) : ""; }

std::wstring DefaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(size > 0 ? size - 1 : 0);
  return name;
}

}  // namespace

std::string WindowsPlatform::ListPrintersJson() {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  if (needed > 0 && !EnumPrintersW(flags, nullptr, 2, buf.data(), needed, &needed, &count)) {
    return "";
  }
  const std::wstring default_name = DefaultPrinter();
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
  // Name, Default, DriverName, PortName: the fields and order the page reads.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2W& p = printers[i];
    list.push_back({{"Name", Text(p.pPrinterName)},
                    {"Default", p.pPrinterName && default_name == p.pPrinterName},
                    {"DriverName", Text(p.pDriverName)},
                    {"PortName", Text(p.pPortName)}});
  }
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WindowsPlatform::SetDefaultPrinter(const std::string& name) {
  if (!name.empty()) SetDefaultPrinterW(Widen(name).c_str());
}

RawPrintResult WindowsPlatform::RawPrint(const std::string& printer, const std::string& doc_name,
                                         std::string_view bytes) {
  std::wstring printer_name = Widen(printer);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer_name.data(), &handle, nullptr)) {
    return {false, "Could not open the printer"};
  }
  std::wstring doc = Widen(doc_name);
  wchar_t datatype[] = L"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, datatype};
  RawPrintResult result{true, ""};
  if (StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
    result = {false, "The printer refused the print job"};
  } else {
    if (!StartPagePrinter(handle)) {
      result = {false, "The printer refused the print job"};
    } else {
      for (size_t off = 0; off < bytes.size() && result.ok; off += kRawPiece) {
        DWORD len = static_cast<DWORD>(std::min(kRawPiece, bytes.size() - off));
        DWORD written = 0;
        if (!WritePrinter(handle, const_cast<char*>(bytes.data() + off), len, &written) ||
            written != len) {
          result = {false, "Writing to the printer failed"};
        }
      }
      EndPagePrinter(handle);
    }
    if (!EndDocPrinter(handle) && result.ok) result = {false, "Writing to the printer failed"};
  }
  ClosePrinter(handle);
  return result;
}

}  // namespace zav::platform
