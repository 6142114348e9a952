/*
 * Drives UpdateInstaller from end to end against a loopback HTTP server, with a platform double
 * that records calls but really starts processes. A test registers replies, starts a download and
 * waits for its outcome, which is a failure script or a quit. It then checks the scripts the page
 * got, the processes started, the paths requested and the files on disk. The installer that gets
 * downloaded is a shell script that writes its arguments to out_, which proves that it ran. Server
 * and platform are used from several threads and guard their records with a mutex.
 */
#include "core/update_installer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

#include "core/base64.h"
#include "core/sha256.h"
#include "core/test_signing.h"
#include "core/test_support.h"

namespace zav::core {
namespace {

using namespace std::chrono_literals;
using testing::ScratchDir;
using testing::Slurp;

// These scripts are compared as whole strings, so a change to the wording of a message must be
// made here too.
constexpr char kFail[] =
    "try{zavUpdFail(\"Download failed. Check your internet and try again.\")}catch(e){}";
constexpr char kDone[] = "try{zavUpdProgress(100)}catch(e){}";
constexpr char kUnsigned[] =
    "try{zavUpdFail(\"This update is not signed by ZAV POS, so it was not installed.\")}catch(e){}";

// The signature covers the raw bytes of the file and is passed on as base64 text.
std::string SignWith(const testing::Ed25519Seed& seed, std::string_view bytes) {
  return EncodeBase64(testing::SignEd25519(seed, bytes));
}
std::string Sign(std::string_view bytes) { return SignWith(testing::kTestKeySeed, bytes); }
// Gives a real key pair that is not the test key, so its signatures have the right form and length
// and fail only because of who signed.
testing::Ed25519Seed UntrustedSeed() {
  testing::Ed25519Seed seed;
  seed.fill(0x77);
  return seed;
}

// A small HTTP/1.1 server on 127.0.0.1, one thread per connection.
class HttpServer {
 public:
  // The tests fill this by position, as in {200, good, true, 1000}, so the order of the fields
  // must not change.
  struct Reply {
    int status = 200;
    std::string body;
    bool content_length = true;
    size_t cut_at = std::string::npos;  // close after this many body bytes
    bool hold = false;                  // wait for Release() before the body
  };

  HttpServer() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // On failure no thread is started and port_ stays 0. ADD_FAILURE is used because the ASSERT
    // macros return from the function, which a constructor does not allow.
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        listen(listen_fd_, 16) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  // Release comes first, or a connection still holding its body back would never end and its join
  // would hang. The acceptor is joined before conns_ is walked, since it is the thread that adds
  // to it; that is why the loop needs no lock.
  ~HttpServer() {
    Release();
    shutdown(listen_fd_, SHUT_RDWR);
    close(listen_fd_);
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& t : conns_) t.join();
  }

  void Add(const std::string& path, Reply reply) {
    std::lock_guard lock(mu_);
    replies_[path] = std::move(reply);
  }
  [[nodiscard]] std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }
  void WaitForRequests(size_t n) {
    std::unique_lock lock(mu_);
    // A failed ASSERT leaves only this helper, so the calling test carries on after a timeout.
    ASSERT_TRUE(cv_.wait_for(lock, 60s, [&] { return requests_.size() >= n; }));
  }
  // released_ is never set back, so a reply with hold that is requested later is sent at once.
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  void AcceptLoop() {
    for (;;) {
      int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard lock(mu_);
      conns_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string request;
    char buf[4096];
    // A request may arrive in several reads; the blank line marks the end of its headers. If the
    // client closes early, what came so far is used.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    std::string path;
    // The first extraction reads the method and the second overwrites it with the path.
    std::istringstream(request) >> path >> path;  // "GET /path HTTP/1.1"
    Reply reply;
    {
      std::unique_lock lock(mu_);
      // Recorded before anything is sent, so WaitForRequests can return while the body is still
      // held back.
      requests_.push_back(path);
      cv_.notify_all();
      auto it = replies_.find(path);
      // A copy, so that mu_ is not held during the sending, which may be slow. A path that was not
      // added gives 404.
      reply = it == replies_.end() ? Reply{404, "not found"} : it->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
    // Without this header the client learns the end of the body only from the closed connection.
    if (reply.content_length)
      head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += "\r\n";
    SendAll(fd, head);
    // The headers are already out at this point, so the client is in the middle of a transfer
    // while it waits.
    if (reply.hold) {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return released_; });
    }
    // npos sends the whole body. With a body of 600000 bytes and cut_at 1000, the header promises
    // 600000 but the connection ends after 1000.
    SendAll(fd, std::string_view(reply.body).substr(0, reply.cut_at));
    // Signals the end of the reply, then reads until the client closes. Closing with unread input
    // could reset the connection and lose bytes that are still on their way.
    shutdown(fd, SHUT_WR);
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
  }

  static void SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
      // A client that cancels closes its end; without MSG_NOSIGNAL the next send would raise
      // SIGPIPE and kill the test process.
      ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      data.remove_prefix(static_cast<size_t>(n));
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> conns_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
  bool released_ = false;
};

// Records what the installer asks of the system; starts processes for real.
class RecordingPlatform final : public testing::FakePlatform {
 public:
  using FakePlatform::FakePlatform;

  // The path is recorded even when the start fails, so starts() counts attempts, while pids_ holds
  // only children that can be waited for. posix_spawn reports a file that cannot be executed
  // through its return value, which the test of an unstartable installer needs.
  bool StartProcess(const std::string& path, const std::vector<std::string>& args) override {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    bool ok = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    std::lock_guard lock(mu);
    starts_.push_back(path);
    if (ok) pids_.push_back(pid);
    return ok;
  }
  void RunScriptInWindow(const std::string& script) override {
    std::lock_guard lock(mu);
    scripts_.push_back(script);
    cv_.notify_all();
  }
  void Quit(int code) override {
    std::lock_guard lock(mu);
    quit_codes_.push_back(code);
    cv_.notify_all();
  }

  // Waits for the download's last word: a failure script or the quit.
  void WaitForOutcome() {
    std::unique_lock lock(mu);
    // A script that reports 100 percent is not taken as the end, because a failure to start the
    // installer can still follow it. Only the last script is looked at for a failure.
    bool ended = cv_.wait_for(lock, 120s, [&] {
      return !quit_codes_.empty() ||
             (!scripts_.empty() && scripts_.back().find("zavUpdFail") != std::string::npos);
    });
    ASSERT_TRUE(ended) << "the download never finished";
  }
  void WaitForChildren() {
    // Reads pids_ without the lock, so call it after the installer is destroyed and its thread
    // joined. Waiting also ensures that the script has finished writing out_ before a test reads
    // it.
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }

  std::vector<std::string> scripts() {
    std::lock_guard lock(mu);
    return scripts_;
  }
  std::vector<std::string> starts() {
    std::lock_guard lock(mu);
    return starts_;
  }
  std::vector<int> quit_codes() {
    std::lock_guard lock(mu);
    return quit_codes_;
  }

 private:
  std::condition_variable cv_;
  std::vector<std::string> scripts_;
  std::vector<std::string> starts_;
  std::vector<pid_t> pids_;
  std::vector<int> quit_codes_;
};

// A shell script padded to `size` bytes that writes its arguments to `out`.
std::string InstallerScript(const std::string& out, size_t size) {
  std::string s = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "'\nexit 0\n";
  while (s.size() < size) s += "# padding to the size of a real installer\n";
  // Cuts the padding to the exact size. The cut falls in a comment after "exit 0", so the script
  // still runs as written.
  s.resize(size, '#');
  return s;
}

class UpdateInstallerTest : public ::testing::Test {
 protected:
  // PrivateUpdateDir creates a single level with mkdir, so the temp folder above it has to exist.
  void SetUp() override { std::filesystem::create_directories(platform_->TempDir()); }

  std::string installer_path() { return PrivateDir() + "/ZAV-POS-Setup.exe"; }
  std::string PrivateDir() {
    // Repeats the name that PrivateUpdateDir builds; the two must be changed together.
    return platform_->TempDir() + "/zav-update-" + std::to_string(geteuid());
  }

  // Runs one download to its end and returns the scripts the page saw.
  std::vector<std::string> Download(const std::string& url, const std::string& sha256,
                                    const std::string& signature) {
    {
      UpdateInstaller installer(*platform_);
      installer.Start(url, sha256, signature);
      // The wait has to come before the installer goes out of scope, because destroying it cancels
      // a download that is still running.
      platform_->WaitForOutcome();
    }  // joins the download thread
    platform_->WaitForChildren();
    return platform_->scripts();
  }

  // Declared first because out_ and platform_ are built from it. Members are destroyed in reverse,
  // so the server's threads end before the folder goes.
  ScratchDir scratch_;
  const std::string out_ = scratch_ / "args.txt";
  std::unique_ptr<RecordingPlatform> platform_ =
      std::make_unique<RecordingPlatform>(scratch_.path());
  HttpServer server_;
};

TEST_F(UpdateInstallerTest, FailedDownloadsStartNothing) {
  const std::string good = InstallerScript(out_, 600000);
  const std::string good_hash = Sha256Hex(good);
  const std::string good_sig = Sign(good);
  // Its case has the matching hash and signature, so the size alone makes it fail.
  const std::string small = InstallerScript(out_, 300000);
  server_.Add("/small", {200, small});
  server_.Add("/cut", {200, good, true, 550000});
  server_.Add("/cut-early", {200, good, true, 1000});
  server_.Add("/good", {200, good});
  server_.Add("/error", {500, good});

  // fetched is false where the hash or signature is missing or malformed: those must be refused
  // before any request. only_failure is also true for HTTP errors, since no body arrives that
  // could show progress. In the other cases progress may come first, so only the last script is
  // fixed.
  struct Case {
    const char* name;
    std::string path;
    std::string hash;
    std::string sig;
    bool fetched;       // the server was asked at all
    bool only_failure;  // the page heard nothing but the failure
    const char* failure = kFail;
  } cases[] = {
      {"404", "/missing", good_hash, good_sig, true, true},
      {"500", "/error", good_hash, good_sig, true, true},
      {"300000 bytes", "/small", Sha256Hex(small), Sign(small), true, false},
      {"body shorter than Content-Length", "/cut", good_hash, good_sig, true, false},
      {"cut off after 1000 bytes", "/cut-early", good_hash, good_sig, true, false},
      {"hash mismatch", "/good", Sha256Hex("something else"), good_sig, true, false},
      {"no hash", "/good", "", good_sig, false, true},
      {"malformed hash", "/good", "not-a-digest", good_sig, false, true},
      {"signed by an unknown key", "/good", good_hash, SignWith(UntrustedSeed(), good), true, false,
       kUnsigned},
      {"signature of other bytes", "/good", good_hash, Sign(small), true, false, kUnsigned},
      {"no signature", "/good", good_hash, "", false, true, kUnsigned},
      {"signature of the wrong length", "/good", good_hash, EncodeBase64("short"), false, true,
       kUnsigned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new platform for each case keeps earlier scripts and starts out of the checks. The server
    // is shared, so its requests are counted as a difference.
    platform_ = std::make_unique<RecordingPlatform>(scratch_.path());
    size_t asked_before = server_.Requests().size();
    std::vector<std::string> scripts = Download(server_.Url(c.path), c.hash, c.sig);

    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(scripts.back(), c.failure);
    EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                            [](const std::string& s) { return s.find("zavUpdFail") != s.npos; }),
              1);
    // In the hash and signature cases that fetch /good every byte arrives, so 100 percent must be
    // held back until the checks have passed.
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), kDone), 0);
    if (c.only_failure) {
      EXPECT_EQ(scripts.size(), 1U);
    }
    EXPECT_EQ(server_.Requests().size() - asked_before, c.fetched ? 1U : 0U);
    EXPECT_TRUE(platform_->starts().empty());
    EXPECT_TRUE(platform_->quit_codes().empty());
    // Whatever its size, a failed download is not left where a user might
    // open it.
    struct stat st;
    EXPECT_NE(stat(installer_path().c_str(), &st), 0);
  }
}

TEST_F(UpdateInstallerTest, GoodDownloadStartsTheInstallerAndQuits) {
  // Enough 64 KiB reads that several fall on the same whole percentage.
  const std::string body = InstallerScript(out_, size_t{12} * 1024 * 1024);
  server_.Add("/setup", {200, body});

  std::vector<std::string> scripts = Download(server_.Url("/setup"), Sha256Hex(body), Sign(body));

  ASSERT_GE(scripts.size(), 3U);
  EXPECT_EQ(scripts.back(), kDone);
  // 12 MiB in reads of 64 KiB makes 192 reads for at most 101 whole percentages, so some values
  // come up more than once and must be reported only once. Starting from -1 lets the first report
  // be 0.
  int last = -1;
  for (const std::string& s : scripts) {
    constexpr std::string_view kBefore = "try{zavUpdProgress(";
    constexpr std::string_view kAfter = ")}catch(e){}";
    ASSERT_TRUE(s.starts_with(kBefore) && s.ends_with(kAfter)) << s;
    const char* first = s.data() + kBefore.size();
    const char* end = s.data() + s.size() - kAfter.size();
    int percent = -1;
    auto [stop, ec] = std::from_chars(first, end, percent);
    // stop must equal end, so a script with anything after the digits, such as "5.0", is rejected.
    ASSERT_TRUE(ec == std::errc{} && stop == end) << s;
    EXPECT_GT(percent, last) << "percentages must rise without repeating";
    last = percent;
  }
  EXPECT_EQ(platform_->starts(), std::vector<std::string>{installer_path()});
  EXPECT_EQ(platform_->quit_codes(), std::vector<int>{0});
  // The script prints one argument per line, so this checks the arguments, their order and that
  // the installer really ran.
  EXPECT_EQ(Slurp(out_), "/P\n/R\n/UPDATE\n");
  EXPECT_EQ(Sha256Hex(Slurp(installer_path()).value_or("")), Sha256Hex(body));

  // Only this user may touch the installer or the folder it sits in.
  struct stat st;
  ASSERT_EQ(stat(installer_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);
  ASSERT_EQ(lstat(PrivateDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);
}

// With no total there is nothing to take a percentage of, so the page hears only the final 100.
// The hash and signature are still given and the installer still starts.
TEST_F(UpdateInstallerTest, UnknownLengthReportsOnlyTheEnd) {
  const std::string body = InstallerScript(out_, 700000);
  server_.Add("/setup", {200, body, /*content_length=*/false});

  EXPECT_EQ(Download(server_.Url("/setup"), Sha256Hex(body), Sign(body)),
            std::vector<std::string>{kDone});
  EXPECT_EQ(platform_->starts().size(), 1U);
}

TEST_F(UpdateInstallerTest, InstallerThatCannotStartIsReported) {
  // Size, hash and signature are all in order, so the download gets as far as the start. There the
  // kernel refuses the file, which is neither a Linux binary nor a script with a #! line.
  const std::string body = "MZ" + std::string(600000, 'x');  // not a program here
  server_.Add("/setup", {200, body});

  std::vector<std::string> scripts = Download(server_.Url("/setup"), Sha256Hex(body), Sign(body));

  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.back(),
            "try{zavUpdFail(\"Could not start the installer. Open ZAV-POS-Setup.exe from your "
            "temp folder.\")}catch(e){}");
  // The page was already told 100 percent, since that report comes before the start is tried.
  EXPECT_EQ(scripts[scripts.size() - 2], kDone);
  EXPECT_TRUE(platform_->quit_codes().empty());
}

TEST_F(UpdateInstallerTest, OneDownloadAtATime) {
  const std::string body = InstallerScript(out_, 600000);
  server_.Add("/slow", {200, body, true, std::string::npos, /*hold=*/true});
  server_.Add("/other", {200, body});
  {
    UpdateInstaller installer(*platform_);
    installer.Start(server_.Url("/slow"), Sha256Hex(body), Sign(body));
    // Makes sure the first download is under way, so that the second Start meets a busy installer.
    server_.WaitForRequests(1);
    installer.Start(server_.Url("/other"), Sha256Hex(body), Sign(body));
    server_.Release();
    platform_->WaitForOutcome();
  }
  platform_->WaitForChildren();
  // The second Start is dropped, neither queued nor put in place of the first: /other is never
  // requested.
  EXPECT_EQ(server_.Requests(), std::vector<std::string>{"/slow"});
  EXPECT_EQ(platform_->starts().size(), 1U);
}

TEST_F(UpdateInstallerTest, ClosingDuringADownloadCancelsIt) {
  server_.Add("/slow", {200, InstallerScript(out_, 600000), true, std::string::npos, true});
  {
    UpdateInstaller installer(*platform_);
    // Hash and signature of "x" do not fit the body, but they are well formed, so the request is
    // made. They are never compared, because the body does not arrive.
    installer.Start(server_.Url("/slow"), Sha256Hex("x"), Sign("x"));
    server_.WaitForRequests(1);
  }  // must return while the server still holds the body back
  server_.Release();
  // A cancelled download ends silently: the page gets no failure message and nothing is started.
  EXPECT_TRUE(platform_->scripts().empty());
  EXPECT_TRUE(platform_->starts().empty());
}

}  // namespace
}  // namespace zav::core
