// Baseline for the bridge benchmark: a plain write, fsync, rename and folder
// fsync of the same bytes in the same folder (what the host does for every
// file it names), no host in between. Prints the median in
// milliseconds. Usage: bridge-write-baseline DIR BYTES ROUNDS
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string dir = argv[1];
  std::string data(std::strtoul(argv[2], nullptr, 10), 'x');
  int rounds = std::atoi(argv[3]);
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    std::string tmp = dir + "/baseline.json.tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 ||
        std::rename(tmp.c_str(), (dir + "/baseline.json").c_str()) != 0) {
      return 1;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd < 0 || ::fsync(dfd) != 0 || ::close(dfd) != 0) return 1;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.4f\n", ms[ms.size() / 2]);
  return 0;
}
