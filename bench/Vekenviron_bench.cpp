// process_Vekenviron on generated environment files of 1,000 and 10,000
// assignments with expansions, each read in a fresh child process so that
// every run starts from the same environment. A third file of 10,000 lines
// that all assign one variable separates the reader's own cost from the
// runtime's environment update, whose cost grows with the number of variables,
// and one without expansions the lookups' cost from the update's.
//   Vekenviron_bench [repetitions]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Vekenviron.h"
#include "process.h"

namespace {

std::string generate(int lines, bool distinct, bool expansions) {
  std::string text = "# generated for the benchmark\n";
  for (int i = 0; i < lines; i++) {
    std::string name = distinct ? "BENCH_VAR_" + std::to_string(i) : "BENCH_VAR";
    std::string n = std::to_string(i);
    if (expansions)
      text += name + "='${BENCH_BASE}/lib/pkg" + n + ":${BENCH_UNSET_" + std::to_string(i % 97) +
              ":-fallback}:${BENCH_BASE-none}'\n";
    else
      text += name + "='C:\\Vek\\base/lib/pkg" + n + ":fallback:C:\\Vek\\base'\n";
  }
  return text;
}

/// Child: reads file, prints the seconds it took.
int child(const char *file) {
  putenv(const_cast<char *>("BENCH_BASE=C:\\Vek\\base"));
  auto start = std::chrono::steady_clock::now();
  process_Vekenviron(file);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", took.count());
  return 0;
}

/// Runs this program as a child on file and returns the seconds it reports.
double timeInChild(const std::string &file) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  RunResult r = run(self, {"--child", file});
  return r.started ? std::atof(r.out.c_str()) : -1;
}

double median(const std::string &file, int repetitions) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; i++)
    times.push_back(timeInChild(file));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string writeFile(const char *name, const std::string &text) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
    return child(argv[2]);
  int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  struct Run {
    const char *label;
    int lines;
    bool distinct;
    bool expansions;
    double seconds = 0;
  } runs[] = {{"1000 assignments", 1000, true, true},
              {"10000 assignments", 10000, true, true},
              {"10000 assignments, one variable", 10000, false, true},
              {"10000 assignments, no expansions", 10000, true, false}};
  for (auto &r : runs) {
    std::string file = writeFile(("vek_bench_" + std::to_string(r.lines) +
                                  (r.distinct ? "" : "_one") + (r.expansions ? "" : "_plain") +
                                  ".env")
                                     .c_str(),
                                 generate(r.lines, r.distinct, r.expansions));
    r.seconds = median(file, repetitions);
    std::printf("process_Vekenviron, %-32s %9.2f ms  %10.0f lines/s\n", r.label, r.seconds * 1000,
                r.lines / r.seconds);
    DeleteFileA(file.c_str());
  }
  std::printf("ratio of times, 10000 to 1000 assignments: %.1f (linear: 10)\n",
              runs[1].seconds / runs[0].seconds);
  std::printf("ratio of times, 10000 one-variable lines to 1000 assignments: %.1f\n",
              runs[2].seconds / runs[0].seconds);
  std::printf("ratio of times, 10000 without expansions to 1000 assignments: %.1f\n",
              runs[3].seconds / runs[0].seconds);
  return 0;
}
