// What "-V:TAG" adds to the dispatcher's start, timed inside one process:
// reading the registry's version records (the first time, with the registry
// functions fetched, and again) and choosing among them, with the records of
// three versions written for the current user for the length of the run
// under labels of the benchmark's own.
//
//   version_records_bench [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_identity.h"
#include "vekfe_version_records.h"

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

const char *const kLabels[] = {"0.0.1 records-bench", "0.0.2 records-bench", "0.1.0 records-bench"};

std::string keyOf(const char *label) { return std::string("Software\\Tarquel\\Vek64\\") + label; }

/// Reads the records and chooses for -V:0.0; the time it took in ms.
double oneChoice() {
  double start = secondsNow();
  std::vector<VersionRecord> records = read_version_records();
  VersionChoice choice = choose_version(records, "0.0", "x64", false,
                                        [](const std::string &path) { return is_file(path); });
  double ms = (secondsNow() - start) * 1000;
  if (!choice.record)
    std::fputs("the benchmark's records were not found\n", stderr);
  return ms;
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  for (const char *label : kLabels)
    RegSetKeyValueA(HKEY_CURRENT_USER, keyOf(label).c_str(), "InstallPath", REG_SZ, folder,
                    DWORD(std::strlen(folder) + 1));
  double first = oneChoice();
  std::vector<double> times;
  for (int i = 0; i < rounds; i++)
    times.push_back(oneChoice());
  for (const char *label : kLabels)
    RegDeleteKeyA(HKEY_CURRENT_USER, keyOf(label).c_str());
  std::sort(times.begin(), times.end());
  std::printf(
      "reading the records and choosing: first %.3f ms, then median %.3f ms, "
      "90th percentile %.3f ms (%d rounds)\n",
      first, times[times.size() / 2], times[times.size() * 9 / 10], rounds);
  return 0;
}
