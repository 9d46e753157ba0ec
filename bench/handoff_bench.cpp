// Times process chains from inside Windows, so that the cost of entering Wine
// from Linux does not hide them: the child alone; Vek handing off to it, the
// same hand-off through the command interpreter, and a minimal launcher's;
// Vek's own start (printing its home, no child) and open's (printing its
// usage); the architecture dispatcher's chain (Vekfe, Vek, child) beside two
// minimal launchers in a row (hop1, hop2, child), the least such a chain can
// cost, and beside chains with a minimal launcher in the place of either of
// its launchers. With a second folder, the hand-off and the chain also with
// launchers built without the child job; with a fifth argument, the hand-off,
// the chain and open's usage of another build (its Vek.exe and open.exe, the
// child as Vekterm.exe, its Vekfe as ..\Vek.exe), so that two builds are timed
// in the same alternated rounds. The dispatcher's chain runs once more with
// "-V:" choosing the same home, which the benchmark records for the current
// user for the length of the run (so the choice reads the registry). The
// lines alternate; each runs at least 30 times. Prints each median and its
// ratio to the first, then what the launchers cost beyond the minimal ones (or
// beyond the other build's, or without -V:), as paired differences, and the
// fast cluster of each such pair (each process start under Wine takes either a
// fast or a slow course, so medians of mixed rounds swing between runs).
//
//   handoff_bench <folder with Vek.exe, Vekterm.exe (the child), VekSys.exe,
//                  hop1.exe, hop2.exe, hopvek.exe, open.exe, and Vekfe as
//                  ..\Vek.exe> [runs] [the same without the job]
//                 [a folder with a minimal launcher as Vek.exe below Vekfe]
//                 [another build's folder of Vek.exe, open.exe and the child]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

double secondsNow() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

/// Wall time of one start-and-wait of line, or a negative value on failure
/// (the status in status).
double timeRun(const std::string &program, std::string line, DWORD &status) {
  static HANDLE nul = [] {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
  }();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  double start = secondsNow();
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    status = GetLastError();
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  double elapsed = secondsNow() - start;
  status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status == 0 ? elapsed : -1;
}

struct Chain {
  const char *name;
  std::string program;
  std::string args;
  std::vector<double> times;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const Chain *named(const std::vector<Chain> &chains, std::string_view name) {
  for (const auto &c : chains)
    if (c.name == name)
      return &c;
  return nullptr;
}

/// What chain costs beyond reference, as the median of the differences of
/// the runs made side by side in one round: a machine whose load changes
/// moves both runs of a round alike, so the difference varies less than
/// either median.
void printPairedExcess(const std::vector<Chain> &chains, std::string_view chain,
                       std::string_view reference, double base) {
  const Chain *c = named(chains, chain), *r = named(chains, reference);
  if (!c || !r)
    return;
  std::vector<double> excess;
  for (std::size_t i = 0; i < c->times.size(); i++)
    excess.push_back(c->times[i] - r->times[i]);
  double m = median(excess);
  std::printf("%s beyond %s: %+.1f ms, %+.2f of the child alone (paired)\n", c->name, r->name,
              m * 1000, m / base);
}

/// path as Windows writes it: a Linux path (as the benchmark's target passes
/// its folders) below Wine's drive Z:, with backslashes.
std::string windowsForm(std::string path) {
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path.rfind("\\", 0) == 0 && path.rfind("\\\\", 0) != 0 ? "Z:" + path : path;
}

/// A version record below Software\Tarquel\Vek64 of the current user that
/// names home, for the length of the benchmark's run: the label is the
/// benchmark's own, so no installation's record is touched.
class BenchRecord {
 public:
  static constexpr const char *kLabel = "0.0.1 handoff-bench";
  explicit BenchRecord(const std::string &home) {
    std::string key = std::string("Software\\Tarquel\\Vek64\\") + kLabel;
    made_ = RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "InstallPath", REG_SZ, home.c_str(),
                            DWORD(home.size() + 1)) == ERROR_SUCCESS;
  }
  ~BenchRecord() {
    if (made_)
      RegDeleteKeyA(HKEY_CURRENT_USER,
                    (std::string("Software\\Tarquel\\Vek64\\") + kLabel).c_str());
  }
  bool made() const { return made_; }

 private:
  bool made_ = false;
};

/// The median of the times within 10 ms of the second-lowest (the runs whose
/// starts all took Wine's fast mode), and how many they are.
std::pair<double, std::size_t> fastCluster(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double limit = v[std::min<std::size_t>(1, v.size() - 1)] + 0.010;
  std::vector<double> fast;
  for (double t : v)
    if (t <= limit)
      fast.push_back(t);
  return {median(fast), fast.size()};
}

/// The fast clusters of chain and of reference side by side.
void printFastClusters(const std::vector<Chain> &chains, std::string_view chain,
                       std::string_view reference) {
  const Chain *c = named(chains, chain), *r = named(chains, reference);
  if (!c || !r)
    return;
  auto [cm, cn] = fastCluster(c->times);
  auto [rm, rn] = fastCluster(r->times);
  std::printf("fast cluster: %s %.1f ms (%zu runs), %s %.1f ms (%zu runs), ratio %.3f\n", c->name,
              cm * 1000, cn, r->name, rm * 1000, rn, cm / rm);
}

/// The folder that holds dir (the path written out: the dispatcher takes its
/// home from its own path, which must not hold "..").
std::string parentOf(const std::string &dir) { return dir.substr(0, dir.find_last_of("\\/")); }

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: handoff_bench folder [runs]\n", stderr);
    return 2;
  }
  std::string dir = argv[1];
  int runs = argc > 2 ? std::max(30, std::atoi(argv[2])) : 40;
  const std::string args = " --vanilla \"my file.txt\" x";
  std::vector<Chain> chains = {
      {"child alone", dir + "\\Vekterm.exe", args, {}},
      {"Vek hand-off", dir + "\\Vek.exe", args, {}},
      {"through cmd", dir + "\\VekSys.exe", args, {}},
      {"Vek alone", dir + "\\Vek.exe", " VEKHOME", {}},
      {"open's usage", dir + "\\open.exe", " --help", {}},
      {"Vekfe chain", parentOf(dir) + "\\Vek.exe", args, {}},
      {"one minimal hop", dir + "\\hop2.exe", args, {}},
      {"two minimal hops", dir + "\\hop1.exe", args, {}},
  };
  chains.push_back({"hop, then Vek", dir + "\\hopvek.exe", args, {}});
  if (argc > 3) {
    std::string nojob = argv[3];
    chains.push_back({"hand-off, no job", nojob + "\\Vek.exe", args, {}});
    chains.push_back({"Vekfe, no job", parentOf(nojob) + "\\Vek.exe", args, {}});
  }
  if (argc > 4)
    chains.push_back({"Vekfe, then hop", parentOf(argv[4]) + "\\Vek.exe", args, {}});
  if (argc > 5) {
    std::string other = argv[5];
    chains.push_back({"other hand-off", other + "\\Vek.exe", args, {}});
    chains.push_back({"other Vekfe", parentOf(other) + "\\Vek.exe", args, {}});
    chains.push_back({"other open", other + "\\open.exe", " --help", {}});
  }
  BenchRecord record(windowsForm(parentOf(parentOf(dir))));
  if (record.made())
    chains.push_back({"Vekfe -V: chain", parentOf(dir) + "\\Vek.exe", " -V:0.0.1" + args, {}});
  DWORD status = 0;
  for (auto &c : chains)  // warm the file cache
    timeRun(c.program, "\"" + c.program + "\"" + c.args, status);
  for (int i = 0; i < runs; i++)
    for (auto &c : chains) {
      // Wine under load now and then fails a start: such a run is made again,
      // twice at the most.
      double t = -1;
      for (int attempt = 0; attempt < 3 && t < 0; attempt++)
        t = timeRun(c.program, "\"" + c.program + "\"" + c.args, status);
      if (t < 0) {
        std::fprintf(stderr, "%s failed to run (status or error %lu)\n", c.name, status);
        return 1;
      }
      c.times.push_back(t);
    }
  double base = median(chains[0].times);
  std::printf("%-17s %10s %7s   (%d runs each)\n", "chain", "median ms", "ratio", runs);
  for (const auto &c : chains) {
    double m = median(c.times);
    std::printf("%-17s %10.1f %7.2f\n", c.name, m * 1000, m / base);
  }
  printPairedExcess(chains, "Vek hand-off", "one minimal hop", base);
  printPairedExcess(chains, "Vekfe chain", "two minimal hops", base);
  printPairedExcess(chains, "hop, then Vek", "two minimal hops", base);
  printPairedExcess(chains, "Vekfe, then hop", "two minimal hops", base);
  printPairedExcess(chains, "Vek hand-off", "other hand-off", base);
  printPairedExcess(chains, "Vekfe chain", "other Vekfe", base);
  printPairedExcess(chains, "open's usage", "other open", base);
  printFastClusters(chains, "Vek hand-off", "other hand-off");
  printFastClusters(chains, "Vekfe chain", "other Vekfe");
  printPairedExcess(chains, "Vekfe -V: chain", "Vekfe chain", base);
  printFastClusters(chains, "Vekfe -V: chain", "Vekfe chain");
  return 0;
}
