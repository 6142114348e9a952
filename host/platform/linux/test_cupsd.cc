/*
 * Runs a throwaway cupsd in a temporary folder, and a loopback TCP listener that plays the
 * printer. Start() writes the configuration, points the process environment at the private socket,
 * spawns the daemon and polls until it answers; the destructor undoes this. The queue commands are
 * child processes that inherit that environment, which is how they reach the private daemon. What
 * a queue sends to the listener is gathered on the accept thread and passed to the test through
 * jobs_, guarded by mu_.
 */
#include "platform/linux/test_cupsd.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zav::platform::testing {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs `argv` with this process's environment, its output appended to
// `log`; true when it exits 0.
bool Run(std::vector<std::string> args, const std::string& log) {
  // The pointers refer to the strings in args, which therefore must not change or go away before
  // the spawn. The list needs a null at its end.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: stdout is opened first, then copied to stderr, so both share one append
  // position and land in the log together.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A child killed by a signal has no exit code, so WIFEXITED is tested first and such a run
  // counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool CanConnect(const std::string& socket_path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds; the zeroed addr supplies the terminator.
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

void ChownTree(const fs::path& root, uid_t uid, gid_t gid) {
  if (chown(root.c_str(), uid, gid) != 0) return;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    (void)chown(entry.path().c_str(), uid, gid);
  }
}

}  // namespace

// A constructor cannot return a failure, so the message is kept for error(), which the test has to
// check before using the daemon.
PrivateCupsd::PrivateCupsd() { error_ = Start(); }

std::string PrivateCupsd::Start() {
  char templ[] = "/tmp/zav-cupsd-XXXXXX";  // short: socket paths are limited
  if (!mkdtemp(templ)) return "mkdtemp failed";
  dir_ = templ;
  // "home" and "client" become HOME and CUPS_SERVERROOT below, so the user's own CUPS client
  // settings are not picked up.
  for (const char* sub : {"cache", "spool", "tmp", "home", "client"}) {
    fs::create_directory(dir_ + "/" + sub);
  }
  const std::string sock = dir_ + "/sock";

  // The unnamed stream is destroyed at the end of this statement, which flushes the file before
  // cupsd reads it.
  std::ofstream(dir_ + "/cupsd.conf") << "Listen " << sock << "\n"
                                      << "Browsing Off\nLogLevel warn\nWebInterface No\n"
                                         "DefaultAuthType None\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n"
                                         "</Location>\n"
                                         "<Policy default>\n  <Limit All>\n"
                                         "    Order allow,deny\n    Allow all\n"
                                         "  </Limit>\n</Policy>\n";
  std::ofstream files(dir_ + "/cups-files.conf");
  files << "ServerRoot " << dir_ << "\nStateDir " << dir_ << "\nCacheDir " << dir_
        << "/cache\nRequestRoot " << dir_ << "/spool\nTempDir " << dir_ << "/tmp\n"
        << "ErrorLog " << dir_ << "/error_log\nAccessLog " << dir_ << "/access_log\n"
        << "PageLog " << dir_ << "/page_log\n"
        << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
  if (geteuid() == 0) {
    // cupsd will not run its children as root; they run as lp and must be
    // able to use the folder.
    passwd* lp = getpwnam("lp");
    if (!lp) return "no user lp";
    files << "User lp\nGroup lp\n";
    files.close();
    ChownTree(dir_, lp->pw_uid, lp->pw_gid);
  }
  // Flushes the file before the daemon starts. As root it is already closed, and this call only
  // sets the stream's fail bit, which is not read.
  files.close();

  // Saved before the first setenv. nullopt records that a variable was not set, so that the
  // destructor unsets it instead of leaving it empty.
  for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME"}) {
    const char* old = getenv(name);
    saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  setenv("CUPS_SERVER", sock.c_str(), 1);
  setenv("CUPS_SERVERROOT", (dir_ + "/client").c_str(), 1);
  setenv("HOME", (dir_ + "/home").c_str(), 1);  // lpoptions, the user's default

  std::string conf = dir_ + "/cupsd.conf";
  std::string files_conf = dir_ + "/cups-files.conf";
  // -f keeps cupsd in the foreground, so pid_ is the daemon itself and can be signalled and waited
  // for. Without it the spawned process would detach.
  std::vector<char*> argv{const_cast<char*>("cupsd"),
                          const_cast<char*>("-f"),
                          const_cast<char*>("-c"),
                          conf.data(),
                          const_cast<char*>("-s"),
                          files_conf.data(),
                          nullptr};
  if (posix_spawnp(&pid_, "cupsd", nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    return "cannot start cupsd";
  }
  // Wait until it answers; give up if it dies or stays silent.
  for (int i = 0; i < 600; ++i) {
    if (CanConnect(sock)) return "";
    int status;
    // This also reaps the dead child. pid_ is reset so that the destructor does not signal a
    // number that may belong to another process by then.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd exited; see " + dir_ + "/error_log";
    }
    // 600 rounds of 50 ms make about 30 seconds. On a timeout pid_ stays set, and the destructor
    // stops the silent daemon.
    std::this_thread::sleep_for(50ms);
  }
  return "cupsd did not answer on " + sock;
}

// The daemon is stopped and waited for first, so it no longer writes into the folder when that is
// removed. It also copes with a Start() that gave up early: pid_ is then -1 and saved_env_ may be
// empty.
PrivateCupsd::~PrivateCupsd() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  for (const auto& [name, value] : saved_env_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

// Placed after -p, -E enables the queue and lets it accept jobs; before it, lpadmin would take it
// as a request for encryption.
bool PrivateCupsd::AddRawQueue(const std::string& name, const std::string& device_uri) const {
  // lpadmin warns that raw queues are deprecated; they still work.
  return Run({"lpadmin", "-p", name, "-E", "-v", device_uri, "-m", "raw"}, AdminLog());
}

bool PrivateCupsd::RemoveQueue(const std::string& name) const {
  return Run({"lpadmin", "-x", name}, AdminLog());
}

bool PrivateCupsd::RejectJobs(const std::string& name) const {
  return Run({"cupsreject", name}, AdminLog());
}

// Asks this daemon, which Start() made the process's CUPS server: not static in meaning.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
int PrivateCupsd::JobCount(const std::string& name) {
  int n = -1;
  // A new thread makes libcups read CUPS_SERVER afresh, whatever the calling thread used before.
  // The join makes n final before it is returned and keeps the captured references valid.
  std::thread([&] {
    cups_job_t* jobs = nullptr;
    n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
  }).join();
  return n;
}

// Port 0 in the zeroed address lets the kernel choose a free port, which getsockname reads back.
// If a step fails, port_ stays 0 and no thread starts.
RawPrinterPort::RawPrinterPort() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(fd_, 8) == 0 &&
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { AcceptLoop(); });
  }
}

RawPrinterPort::~RawPrinterPort() {
  // shutdown wakes the accept4 that the thread is blocked in; closing alone would not, and the
  // join below could wait for good.
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
  if (thread_.joinable()) thread_.join();
}

void RawPrinterPort::AcceptLoop() {
  for (;;) {
    int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) return;
    std::string job;
    char buf[65536];
    // The end of the connection marks the end of the job. Connections are read one after another,
    // so jobs_ is in the order they were accepted.
    for (ssize_t n; (n = read(conn, buf, sizeof buf)) > 0;) job.append(buf, static_cast<size_t>(n));
    close(conn);
    std::lock_guard lock(mu_);
    jobs_.push_back(std::move(job));
    cv_.notify_all();
  }
}

std::optional<std::string> RawPrinterPort::WaitForJob() {
  std::unique_lock lock(mu_);
  // taken_ counts the jobs already handed out: with 2 received and taken_ at 1, this returns
  // jobs_[1] and moves taken_ to 2. Jobs stay in the list, so JobsReceived still counts them.
  if (!cv_.wait_for(lock, 60s, [&] { return jobs_.size() > taken_; })) return std::nullopt;
  return jobs_[taken_++];
}

size_t RawPrinterPort::JobsReceived() {
  std::lock_guard lock(mu_);
  return jobs_.size();
}

}  // namespace zav::platform::testing
