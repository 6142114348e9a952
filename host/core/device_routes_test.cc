/*
 * Sends requests through DeviceRoutes::Handle as route, query and body, then checks both the reply
 * text and what reached the platform. A recording fake stands in for the platform, while a real
 * ConfigStore writes to a scratch folder through a file system that can be told to fail. Tests
 * that depend on a printer choice store it first, either through the setPrinter route or straight
 * in the configuration. The recorded calls pile up within a test, so loops clear them before each
 * case. IsUpdateUrl is a plain function and is tested without the fixture.
 */
#include "core/device_routes.h"

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/connect_origins.h"
#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::FakePlatform;
using testing::FaultFs;
using testing::ScratchDir;

// Records raw jobs and answers them with `raw_result`.
class PrinterPlatform final : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;

  platform::RawPrintResult RawPrint(const std::string& printer, const std::string& doc,
                                    std::string_view bytes) override {
    // Handle() may run on several worker threads at once, and unguarded push_back calls on one
    // vector would race.
    std::lock_guard lock(mu);
    // The view is only borrowed for the call, so the job keeps its own copy of the bytes.
    jobs.push_back({printer, doc, std::string(bytes)});
    return raw_result;
  }
  void RunScriptInWindow(const std::string& script) override {
    std::lock_guard lock(mu);
    scripts.push_back(script);
  }
  bool CanInstallUpdates() override { return can_install; }
  bool AllowsLoopbackCloud() override { return loopback_cloud; }

  struct Job {
    std::string printer, doc, bytes;
    // Lets EXPECT_EQ compare a whole job, so a wrong printer, title or byte fails the same check.
    bool operator==(const Job&) const = default;
  };
  std::vector<Job> jobs;
  std::vector<std::string> scripts;
  // Success by default; a test that sets false and a text expects that text back after "err:".
  platform::RawPrintResult raw_result{true, ""};
  bool can_install = true;
  bool loopback_cloud = false;
};

class DeviceRoutesTest : public ::testing::Test {
 protected:
  // Expects the route to be recognised and hands back its reply. The placeholder text makes a
  // route that returns true without writing a reply show up as a mismatch.
  std::string Call(std::string_view route, std::string_view query = "",
                   std::string_view body = "") {
    std::string reply = "(untouched)";
    EXPECT_TRUE(routes_.Handle(route, query, body, &reply)) << route;
    return reply;
  }
  // Writes the choice straight to the configuration, so no default printer call is recorded on the
  // way and a test can store an empty mode. The ASSERT only leaves this helper; the calling test
  // carries on after a failure.
  void Choose(const std::string& printer, const std::string& mode) {
    ASSERT_TRUE(config_
                    .Update([&](nlohmann::json& c) {
                      c["printer"] = printer;
                      c["pmode"] = mode;
                    })
                    .ok());
  }

  // Members are built in this order and destroyed in reverse. config_ needs fs_ and the folder,
  // and routes_ holds references to platform_ and config_, so routes_ must stay last.
  ScratchDir scratch_;
  PrinterPlatform platform_{scratch_.path()};
  FaultFs fs_;
  ConfigStore config_{fs_, scratch_ / "config"};
  DeviceRoutes routes_{platform_, config_};
};

// Route names match exactly: another case or a trailing slash is refused, and a refusal leaves the
// caller's reply alone.
TEST_F(DeviceRoutesTest, OtherRoutesAreNotOurs) {
  std::string reply = "unchanged";
  for (std::string_view route : {"ping", "rcPut", "printcfg", "PrintCfg", "printCfg/", ""}) {
    EXPECT_FALSE(routes_.Handle(route, "", "", &reply)) << route;
  }
  EXPECT_EQ(reply, "unchanged");
}

// A byte order mark and surrounding white space are stripped, so "\xEF\xBB\xBF  [1]\r\n" becomes
// "[1]". Whatever is then not an array, be it empty, an object or an error text, turns into "[]",
// so the page can always parse a list.
TEST_F(DeviceRoutesTest, PrintersPassesOnlyAnArray) {
  const struct {
    std::string listed;
    std::string reply;
  } cases[] = {
      {R"([{"Name":"A","Default":true}])", R"([{"Name":"A","Default":true}])"},
      {"\xEF\xBB\xBF  [1]\r\n", "[1]"},
      {"  \n[]\n", "[]"},
      {"", "[]"},
      {R"({"Name":"A"})", "[]"},
      {"error: no CUPS", "[]"},
  };
  for (const auto& c : cases) {
    platform_.printers_json = c.listed;
    EXPECT_EQ(Call("printers", "", "x"), c.reply) << c.listed;
  }
}

TEST_F(DeviceRoutesTest, PrinterChoiceIsStoredAndReadBack) {
  // The reply is mode, bar, printer name; with nothing stored yet that is driver mode and an empty
  // name.
  EXPECT_EQ(Call("printCfg"), "driver|");

  EXPECT_EQ(Call("setPrinter", "n=Office%20Laser&m=driver"), "true");
  EXPECT_EQ(Call("printCfg"), "driver|Office Laser");
  EXPECT_EQ(Call("setPrinter", "n=Thermal&m=raw"), "true");
  EXPECT_EQ(Call("printCfg"), "raw|Thermal");
  // Anything but exactly "raw" is driver mode; an empty name is stored too.
  EXPECT_EQ(Call("setPrinter", "m=RAW&n="), "true");
  EXPECT_EQ(Call("printCfg"), "driver|");

  // Only a named printer in driver mode becomes the default.
  EXPECT_EQ(platform_.default_printer_calls, std::vector<std::string>{"Office Laser"});
  // Keys the routes do not own survive.
  ASSERT_TRUE(config_.Update([](nlohmann::json& c) { c["folder"] = "/backups"; }).ok());
  Call("setPrinter", "n=B&m=raw");
  EXPECT_EQ(config_.GetText("folder"), "/backups");

  // A choice that cannot be written is not reported as saved, nor applied.
  fs_.fail_create = [](const std::string&) { return true; };
  EXPECT_EQ(Call("setPrinter", "n=Other&m=driver"), "false");
  fs_.Reset();
  // The earlier choice still stands, so the failed write did not leak into what later reads see.
  EXPECT_EQ(Call("printCfg"), "raw|B");
  EXPECT_EQ(platform_.default_printer_calls, std::vector<std::string>{"Office Laser"});
}

// The default is set when a printer is named and either the mode is not "raw" or `f` is exactly
// "1". So raw with "f=1" sets it, raw with "f=true" does not, and an empty name never does.
TEST_F(DeviceRoutesTest, PrepPrintMakesTheChoiceTheDefault) {
  const struct {
    const char* printer;
    const char* mode;
    const char* query;
    bool sets_default;
  } cases[] = {
      {"P", "driver", "", true}, {"P", "driver", "f=1", true},  {"P", "raw", "", false},
      {"P", "raw", "f=1", true}, {"P", "raw", "f=true", false}, {"", "driver", "", false},
      {"", "raw", "f=1", false}, {"P", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + "/" + c.mode + "/" + c.query);
    Choose(c.printer, c.mode);
    platform_.default_printer_calls.clear();
    EXPECT_EQ(Call("prepPrint", c.query), "true");
    EXPECT_EQ(platform_.default_printer_calls,
              c.sets_default ? std::vector<std::string>{c.printer} : std::vector<std::string>{});
  }
}

// The page is taken whole or not at all. A bad value does not fail the request: the reply stays
// "true", the default printer is still set, and the platform gets nullopt in place of a page.
TEST_F(DeviceRoutesTest, PrepPrintHandsOverTheRequestedPage) {
  using Page = platform::PageSetup;
  const std::string a5 = "w=210&h=148&t=30&r=30&b=30&l=30";
  // The limits show in pairs of cases. Width 20 with margins 0 and 10 leaves exactly 10 mm and
  // passes, while 80 - 35 - 35.01 leaves 9.99 and is refused; the height case 148 - 70 - 68.01
  // fails the same way. Paper of 20 and 2000 mm and a margin of 200 are accepted; 19.99, 2000.01
  // and 200.5 are not.
  const struct {
    std::string query;
    std::optional<Page> page;
  } cases[] = {
      {a5, Page{210, 148, 30, 30, 30, 30}},
      {"l=5&b=5&r=5&t=5&h=297&w=80", Page{80, 297, 5, 5, 5, 5}},  // any order
      {"f=1&w=215.9&h=279.4&t=0&r=12.5&b=0.25&l=6.35", Page{215.9, 279.4, 0, 12.5, 0.25, 6.35}},
      {"w=20&h=2000&t=200&r=0&b=200&l=10", Page{20, 2000, 200, 0, 200, 10}},  // the bounds
      {"", std::nullopt},
      {"f=1", std::nullopt},
      {"w=210&h=148&t=30&r=30&b=30", std::nullopt},          // one missing
      {"w=210&h=148&t=30&r=30&b=30&l=", std::nullopt},       // one empty
      {"w=210&h=148&t=30&r=30&b=30&l=3mm", std::nullopt},    // trailing text
      {"w=210&h=148&t=30&r=30&b=30&l=%2030", std::nullopt},  // leading space
      {"w=210&h=148&t=30&r=30&b=30&l=%2B30", std::nullopt},  // leading "+"
      {"w=0x10&h=148&t=30&r=30&b=30&l=30", std::nullopt},
      {"w=nan&h=148&t=30&r=30&b=30&l=30", std::nullopt},
      {"w=inf&h=148&t=30&r=30&b=30&l=30", std::nullopt},
      {"w=1e999&h=148&t=30&r=30&b=30&l=30", std::nullopt},  // out of range for a double
      {"w=19.99&h=148&t=0&r=0&b=0&l=0", std::nullopt},      // paper too small
      {"w=210&h=2000.01&t=0&r=0&b=0&l=0", std::nullopt},    // paper too large
      {"w=210&h=297&t=-1&r=0&b=0&l=0", std::nullopt},       // negative margin
      {"w=500&h=500&t=0&r=200.5&b=0&l=0", std::nullopt},    // margin too large
      {"w=80&h=297&t=5&r=35&b=5&l=35.01", std::nullopt},    // no printable width
      {"w=210&h=148&t=70&r=5&b=68.01&l=5", std::nullopt},   // no printable height
  };
  Choose("P", "driver");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    platform_.print_pages.clear();
    platform_.default_printer_calls.clear();
    EXPECT_EQ(Call("prepPrint", c.query), "true");
    // Exactly one entry per request, nullopt included, so a page from an earlier print cannot
    // carry over to the next one.
    EXPECT_EQ(platform_.print_pages, std::vector<std::optional<Page>>{c.page});
    EXPECT_EQ(platform_.default_printer_calls, std::vector<std::string>{"P"});
  }
  // The flag keeps its meaning beside a page: raw mode without it sets no default.
  Choose("P", "raw");
  platform_.default_printer_calls.clear();
  platform_.print_pages.clear();
  EXPECT_EQ(Call("prepPrint", a5), "true");
  EXPECT_EQ(Call("prepPrint", "f=1&" + a5), "true");
  // Two requests but one entry: only the second carried "f=1", though both handed over their page.
  EXPECT_EQ(platform_.default_printer_calls, std::vector<std::string>{"P"});
  EXPECT_EQ(platform_.print_pages,
            (std::vector<std::optional<Page>>{Page{210, 148, 30, 30, 30, 30},
                                              Page{210, 148, 30, 30, 30, 30}}));
}

TEST_F(DeviceRoutesTest, RawPrintChecksPrinterThenData) {
  // The printer is checked before the data, so bad data without a printer still reports the
  // missing printer.
  EXPECT_EQ(Call("rawPrint", "", "not base64!"), "err:No printer selected");
  EXPECT_EQ(Call("rawPrint", "", EncodeBase64("abc")), "err:No printer selected");

  Choose("Thermal", "raw");
  EXPECT_EQ(Call("rawPrint", "", "not base64!"), "err:Invalid print data");
  // Four base64 characters already form a full group, so padding after them is malformed.
  EXPECT_EQ(Call("rawPrint", "", "QUJD="), "err:Invalid print data");
  EXPECT_TRUE(platform_.jobs.empty());

  std::string bytes;
  // Since 7 is odd, the low byte of i * 7 runs through all 256 values, zero bytes included, so any
  // treatment of the job as text would alter it.
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>(i * 7);
  EXPECT_EQ(Call("rawPrint", "", "\r\n " + EncodeBase64(bytes) + "\n"), "true");
  ASSERT_EQ(platform_.jobs.size(), 1U);
  EXPECT_EQ(platform_.jobs[0], (PrinterPlatform::Job{"Thermal", "ZAV Receipt", bytes}));

  for (const char* error : {"Could not open the printer", "The printer refused the print job",
                            "Writing to the printer failed"}) {
    platform_.raw_result = {false, error};
    EXPECT_EQ(Call("rawPrint", "", EncodeBase64("x")), std::string("err:") + error);
  }
}

TEST_F(DeviceRoutesTest, OpenExternalOpensOnlyAllowedSchemes) {
  for (const char* query :
       {"u=https://example.com/a?b", "u=http://x", "u=mailto:a@b.c", "u=tel:%2B123", "u=HTTPS://x",
        "u=file:///etc/passwd", "u=javascript:alert(1)", "u= https://x", ""}) {
    EXPECT_EQ(Call("openExternal", query), "true") << query;
  }
  EXPECT_EQ(platform_.opened, (std::vector<std::string>{"https://example.com/a?b", "http://x",
                                                        "mailto:a@b.c", "tel:+123"}));
}

TEST(UpdateUrl, HttpsOnlyAndLoopbackForTests) {
  struct Case {
    const char* url;
    bool plain, loopback;
  } cases[] = {
      {"https://updates.example/zav/setup.deb", true, true},
      {"https://", false, false},
      {"http://updates.example/setup.deb", false, false},
      {"http://127.0.0.1:8123/setup", false, true},
      {"http://127.0.0.1/setup", false, true},
      {"http://127.0.0.1.evil.example/setup", false, false},
      {"http://127.0.0.1@evil.example/setup", false, false},
      {"HTTPS://updates.example/x", false, false},
      {"ftp://x/setup", false, false},
      {"file:///tmp/setup", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUpdateUrl(c.url, false), c.plain) << c.url;
    EXPECT_EQ(IsUpdateUrl(c.url, true), c.loopback) << c.url;
  }
}

// Fetches nothing: the server named in the URLs below does not exist.
TEST_F(DeviceRoutesTest, InstallUpdateRefusesBadUrlsBeforeAnyDownload) {
  for (const char* query :
       {"", "u=htt", "u=ftp://x/setup", "u=HTTP://x", "h=00&u=file:///x",
        "u=http://updates.example/setup&h=00", "u=http://127.0.0.1:9/setup&h=00"}) {
    EXPECT_EQ(Call("installUpdate", query), "false") << query;
  }
  EXPECT_TRUE(platform_.scripts.empty());
  // A URL without the installer's digest is refused as a failed download.
  EXPECT_EQ(Call("installUpdate", "u=https://127.0.0.1:9/setup"), "true");
  EXPECT_EQ(
      platform_.scripts,
      std::vector<std::string>{
          "try{zavUpdFail(\"Download failed. Check your internet and try again.\")}catch(e){}"});
}

TEST_F(DeviceRoutesTest, InstallUpdateRefusedWhereNothingMayBeStarted) {
  platform_.can_install = false;
  // The URL is https and the digest has the full 64 hex digits, so the refusal comes from
  // can_install alone. The page gets the reason as a script beside the "false" reply.
  EXPECT_EQ(Call("installUpdate", "u=https://127.0.0.1:9/setup&h=" + std::string(64, 'a')),
            "false");
  ASSERT_EQ(platform_.scripts.size(), 1U);
  EXPECT_NE(platform_.scripts[0].find("zavUpdFail(\"Updates cannot be installed from the browser."),
            std::string::npos);
}

TEST_F(DeviceRoutesTest, SetConnectOriginKeepsOnlyCheckedOriginsPerPurpose) {
  struct Case {
    const char* query;
    const char* reply;
  } cases[] = {
      {"p=updates&o=https%3A%2F%2Fupdates.example.com", "true"},
      {"p=cloud&o=https%3A%2F%2Fcloud.example.com", "true"},
      {"p=updates&o=http%3A%2F%2Fupdates.example.com", "false"},
      {"p=updates&o=https%3A%2F%2Fx.example%20*", "false"},
      {"p=updates&o=http%3A%2F%2F127.0.0.1%3A8080", "false"},  // no test asked for loopback
      {"p=connectOrigins&o=https%3A%2F%2Fa.example", "false"},
      {"o=https%3A%2F%2Fa.example", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Call("setConnectOrigin", c.query), c.reply) << c.query;
  // The refused "updates" requests came after an accepted one and did not disturb the origin it
  // stored.
  EXPECT_EQ(ConnectOrigins(config_, true),
            (std::vector<std::string>{"https://cloud.example.com", "https://updates.example.com"}));
  // An empty origin forgets this purpose only; the cloud entry stays.
  EXPECT_EQ(Call("setConnectOrigin", "p=updates&o="), "true");
  EXPECT_EQ(ConnectOrigins(config_, true), std::vector<std::string>{"https://cloud.example.com"});
}

// A test's cloud store on 127.0.0.1 opens the cloud's entry only, never the updates'.
TEST_F(DeviceRoutesTest, SetConnectOriginTakesLoopbackForTheCloudOnlyWhenAsked) {
  const std::string loopback = "o=http%3A%2F%2F127.0.0.1%3A8080";
  EXPECT_EQ(Call("setConnectOrigin", "p=cloud&" + loopback), "false");
  platform_.loopback_cloud = true;
  EXPECT_EQ(Call("setConnectOrigin", "p=cloud&" + loopback), "true");
  EXPECT_EQ(Call("setConnectOrigin", "p=updates&" + loopback), "false");
  EXPECT_EQ(Call("setConnectOrigin", "p=cloud&o=http%3A%2F%2F127.0.0.2%3A8080"), "false");
  EXPECT_EQ(ConnectOrigins(config_, true), std::vector<std::string>{"http://127.0.0.1:8080"});
  EXPECT_TRUE(platform_.AllowsLoopbackOrigins());
}

}  // namespace
}  // namespace zav::core
