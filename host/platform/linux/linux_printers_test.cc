// The printer routes against a real, private CUPS daemon and a fake network
// printer that receives the raw queue's bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "core/base64.h"
#include "core/config_store.h"
#include "core/device_routes.h"
#include "core/test_support.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/test_cupsd.h"

namespace zav::platform {
namespace {

// Gives each test its own CUPS daemon with two raw queues, and drives the printer code through the
// bridge routes as a page would. Only the Thermal queue leads to the fake printer port, so that
// port shows exactly what the queue delivered.
class LinuxPrintersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cupsd_.error(), "");
    ASSERT_NE(port_.port(), 0);
    ASSERT_TRUE(cupsd_.AddRawQueue("Thermal", port_.DeviceUri()));
    ASSERT_TRUE(cupsd_.AddRawQueue("Office", "socket://127.0.0.1:9"));
  }

  // Each bridge request runs on a thread of its own, so libcups settles on
  // the private daemon for it.
  std::string Call(std::string_view route, std::string query = "", std::string body = "") {
    // The join comes before reply and handled are read, which makes capturing them by reference
    // sound and keeps requests strictly one after another.
    std::string reply;
    bool handled = false;
    std::thread([&] { handled = routes_.Handle(route, query, body, &reply); }).join();
    EXPECT_TRUE(handled);
    return reply;
  }
  static std::string DefaultPrinter() {
    std::string name;
    // A fresh thread is used for the same reason as in Call().
    std::thread([&] { name = DefaultPrinterName(); }).join();
    return name;
  }
  static nlohmann::json Printer(const nlohmann::json& list, const std::string& name) {
    for (const auto& p : list) {
      if (p.value("Name", "") == name) return p;
    }
    // This marks the test as failed but lets it continue; the empty object then fails the caller's
    // field checks as well.
    ADD_FAILURE() << name << " not listed in " << list.dump();
    return nlohmann::json::object();
  }

  // Declaration order matters: config_ takes its folder from cupsd_, and routes_ is built from
  // platform_ and config_. Destruction runs the other way, so the daemon goes last.
  testing::PrivateCupsd cupsd_;
  testing::RawPrinterPort port_;
  LinuxPlatform platform_;
  core::ConfigStore config_{core::SystemFileSystem(), cupsd_.dir() + "/zav-config"};
  core::DeviceRoutes routes_{platform_, config_};
};

TEST_F(LinuxPrintersTest, ListsQueuesWithTheirDefaultFlag) {
  Call("setPrinter", "n=Thermal&m=driver");

  nlohmann::json list = nlohmann::json::parse(Call("printers", "", "x"));
  ASSERT_TRUE(list.is_array());
  EXPECT_EQ(list.size(), 2U);
  nlohmann::json thermal = Printer(list, "Thermal");
  EXPECT_EQ(thermal["Default"], true);
  EXPECT_EQ(thermal["PortName"], port_.DeviceUri());
  EXPECT_TRUE(thermal["DriverName"].is_string());
  nlohmann::json office = Printer(list, "Office");
  EXPECT_EQ(office["Default"], false);
  EXPECT_EQ(office["PortName"], "socket://127.0.0.1:9");
}

TEST_F(LinuxPrintersTest, DefaultChangesOnlyForANamedPrinterInDriverMode) {
  // The steps form one sequence, each starting from the state the last one left. Choosing Thermal
  // in raw mode leaves the default empty, and a plain prepPrint does too; f=1 then makes it the
  // default. After Office is chosen in driver mode, neither an empty name nor a return to raw mode
  // moves the default.
  const struct {
    const char* route;
    const char* query;
    const char* default_after;
  } steps[] = {
      {"setPrinter", "n=Thermal&m=raw", ""},
      {"prepPrint", "", ""},
      {"prepPrint", "f=1", "Thermal"},
      {"setPrinter", "n=Office&m=driver", "Office"},
      {"setPrinter", "n=&m=driver", "Office"},
      {"prepPrint", "", "Office"},
      {"setPrinter", "n=Thermal&m=raw", "Office"},
      {"prepPrint", "", "Office"},
  };
  EXPECT_EQ(DefaultPrinter(), "");
  for (const auto& step : steps) {
    EXPECT_EQ(Call(step.route, step.query), "true");
    EXPECT_EQ(DefaultPrinter(), step.default_after) << step.route << "?" << step.query;
  }
}

TEST_F(LinuxPrintersTest, APageFromPrepPrintServesOneWindowPrint) {
  const std::string a5 = "w=210&h=148&t=30&r=30&b=30&l=30";
  EXPECT_EQ(platform_.TakeNextPrintPage(), std::nullopt);
  EXPECT_EQ(Call("prepPrint", a5), "true");
  EXPECT_EQ(platform_.TakeNextPrintPage(), (PageSetup{210, 148, 30, 30, 30, 30}));
  EXPECT_EQ(platform_.TakeNextPrintPage(), std::nullopt);
  // A newer prepPrint without a page leaves none behind.
  Call("prepPrint", a5);
  Call("prepPrint", "f=1");
  EXPECT_EQ(platform_.TakeNextPrintPage(), std::nullopt);
}

TEST_F(LinuxPrintersTest, RawJobArrivesWholeAndUnchanged) {
  std::string bytes;
  // The factor 31 is odd, so each full block of 256 bytes holds every byte value once. Adding i /
  // 256 shifts each block by one: block 0 starts with 0 and block 1 with 1. A lost, repeated or
  // swapped block therefore shows. The length also forces RawPrint to write in several pieces.
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>((i * 31 + i / 256) & 0xff);
  Call("setPrinter", "n=Thermal&m=raw");

  EXPECT_EQ(Call("rawPrint", "", core::EncodeBase64(bytes)), "true");
  std::optional<std::string> job = port_.WaitForJob();
  ASSERT_TRUE(job.has_value()) << "nothing reached the printer";
  EXPECT_EQ(job->size(), bytes.size());
  // Comparing inside EXPECT_TRUE keeps 40000 raw bytes out of the failure message.
  EXPECT_TRUE(*job == bytes) << "the bytes were changed on the way";
  EXPECT_EQ(cupsd_.JobCount("Thermal"), 1);
}

TEST_F(LinuxPrintersTest, FailuresAreReportedAndPrintNothing) {
  const std::string data = core::EncodeBase64("\x1b@hello\n");
  EXPECT_EQ(Call("rawPrint", "", data), "err:No printer selected");

  Call("setPrinter", "n=Thermal&m=raw");
  EXPECT_EQ(Call("rawPrint", "", "@@not base64@@"), "err:Invalid print data");
  EXPECT_EQ(cupsd_.JobCount("Thermal"), 0);

  // The queue still exists here, so the printer opens and the refusal comes when the job is
  // created. Removing the queue must come last, since it makes the opening itself fail.
  ASSERT_TRUE(cupsd_.RejectJobs("Thermal"));
  EXPECT_EQ(Call("rawPrint", "", data), "err:The printer refused the print job");

  ASSERT_TRUE(cupsd_.RemoveQueue("Thermal"));
  EXPECT_EQ(Call("rawPrint", "", data), "err:Could not open the printer");
  // Covers all the attempts above: none of them may have sent a job to the port.
  EXPECT_EQ(port_.JobsReceived(), 0U);
}

TEST(LinuxPrintersNoCups, ListIsEmptyWhenCupsCannotBeAsked) {
  LinuxPlatform platform;
  core::testing::ScratchDir dir;
  core::ConfigStore config(core::SystemFileSystem(), dir / "cfg");
  core::DeviceRoutes routes(platform, config);
  const char* old = getenv("CUPS_SERVER");
  // The value is copied because the setenv below may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("CUPS_SERVER", (dir / "no-such-socket").c_str(), 1);
  std::string reply;
  // The new thread makes libcups read the changed CUPS_SERVER instead of settings an earlier test
  // left on this thread.
  std::thread([&] { routes.Handle("printers", "", "", &reply); }).join();
  // Restores the environment, which the whole test process shares; a variable that was unset
  // before is removed, not left empty.
  old ? setenv("CUPS_SERVER", saved.c_str(), 1) : unsetenv("CUPS_SERVER");
  EXPECT_EQ(reply, "[]");
}

}  // namespace
}  // namespace zav::platform
