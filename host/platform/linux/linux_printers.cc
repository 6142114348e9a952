// Printers through CUPS: the destination list, the user's default
// destination (lpoptions), and raw jobs.
#include <cups/cups.h>

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/linux/linux_platform.h"

namespace zav::platform {

namespace {

// Largest number of bytes handed to CUPS in one write: a 40000-byte job goes out as 16384, 16384
// and 7232.
constexpr size_t kRawPiece = 16384;

// The default lives in the user's lpoptions file; changing it is a
// read-modify-write of that file.
std::mutex default_mu;

std::string Option(const cups_dest_t& d, const char* name) {
  const char* v = cupsGetOption(name, d.num_options, d.options);
  return v ? v : "";
}

}  // namespace

std::string LinuxPlatform::ListPrintersJson() {
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // Zero printers can be a true answer, so the last error decides. A failure returns an empty
  // string, while a CUPS without queues gives "[]".
  if (n == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING) return "";
  // Name, Default, DriverName, PortName: the field order other hosts send.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.instance) continue;  // instances are lpoptions presets of a queue
    list.push_back({{"Name", d.name},
                    {"Default", d.is_default != 0},
                    {"DriverName", Option(d, "printer-make-and-model")},
                    {"PortName", Option(d, "device-uri")}});
  }
  cupsFreeDests(n, dests);
  // With the default handler, dump() throws on text that is not UTF-8. Here a bad byte in a
  // printer's name or option becomes U+FFFD and the list still goes out.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LinuxPlatform::SetDefaultPrinter(const std::string& name) {
  if (name.empty()) return;
  std::lock_guard lock(default_mu);
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // An unknown name leaves the saved default as it was, because the flags are cleared only once
  // the printer is found.
  if (cupsGetDest(name.c_str(), nullptr, n, dests)) {
    for (int i = 0; i < n; ++i) {
      // Presets share their queue's name, so the instance check keeps them from being marked as
      // default too.
      dests[i].is_default = (!dests[i].instance && name == dests[i].name) ? 1 : 0;
    }
    cupsSetDests2(CUPS_HTTP_DEFAULT, n, dests);
  }
  cupsFreeDests(n, dests);
}

RawPrintResult LinuxPlatform::RawPrint(const std::string& printer, const std::string& doc_name,
                                       std::string_view bytes) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (!dest) return {false, "Could not open the printer"};
  // The default connection belongs to the calling thread, so all steps of a job must stay on one
  // thread.
  auto* http = CUPS_HTTP_DEFAULT;
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (!info) {
    cupsFreeDests(1, dest);
    return {false, "Could not open the printer"};
  }
  RawPrintResult result{true, ""};
  // This check comes after the lookup, so an unknown printer is an error even with no bytes to
  // print.
  if (bytes.empty()) {
    // CUPS refuses an empty document; there is nothing to print anyway.
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return result;
  }
  int job = 0;
  if (cupsCreateDestJob(http, dest, info, &job, doc_name.c_str(), 0, nullptr) >
      IPP_STATUS_OK_CONFLICTING) {
    result = {false, "The printer refused the print job"};
  } else if (cupsStartDestDocument(http, dest, info, job, doc_name.c_str(), CUPS_FORMAT_RAW, 0,
                                   nullptr, 1) != HTTP_STATUS_CONTINUE) {
    // The job already exists at this point and would stay in the queue without a document.
    cupsCancelDestJob(http, dest, job);
    result = {false, "The printer refused the print job"};
  } else {
    for (size_t off = 0; off < bytes.size(); off += kRawPiece) {
      size_t len = std::min(kRawPiece, bytes.size() - off);
      if (cupsWriteRequestData(http, bytes.data() + off, len) != HTTP_STATUS_CONTINUE) {
        result = {false, "Writing to the printer failed"};
        break;
      }
    }
    // The finish call stands first in the condition so that it runs even after a failed write and
    // closes the request.
    if (cupsFinishDestDocument(http, dest, info) > IPP_STATUS_OK_CONFLICTING && result.ok) {
      result = {false, "Writing to the printer failed"};
    }
    if (!result.ok) cupsCancelDestJob(http, dest, job);
  }
  cupsFreeDestInfo(info);
  cupsFreeDests(1, dest);
  return result;
}

std::string DefaultPrinterName() {
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::string name;
  // A null name asks for the default destination. Its name is copied before the list that owns it
  // is freed.
  if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) name = d->name;
  cupsFreeDests(n, dests);
  return name;
}

}  // namespace zav::platform
