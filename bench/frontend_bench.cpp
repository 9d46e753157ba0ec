// Vekscript -e of a statement that quits at once, against the stand-in
// engine's minimal start with the same vector: median times over alternating
// runs and their ratio (the goal is at most 1.1: the front-end adds no process
// and almost no work).
//   frontend_bench [BIN_DIR [RUNS]]   BIN_DIR holds Vekscript.exe, Vek.dll,
//                                     Vekgraphapp.dll and engine_minimal.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// Milliseconds from CreateProcess to the end of the child; -1 if it fails.
double timedRun(const std::string &program, const std::string &args) {
  std::string line = "\"" + program + "\" " + args;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  QueryPerformanceCounter(&end);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (status != 0)
    return -1;
  return 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ownDir() {
  char path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.rfind('\\'));
}

}  // namespace

int main(int argc, char **argv) {
  std::string bin = argc > 1 ? argv[1] : ownDir();
  int runs = argc > 2 ? std::atoi(argv[2]) : 25;
  const std::string script = bin + "\\Vekscript.exe";
  const std::string minimal = bin + "\\engine_minimal.exe";
  std::vector<double> front, base;
  timedRun(script, "-e \"quit 0\"");  // warm the file cache
  timedRun(minimal, "--no-echo --no-restore -e \"quit 0\"");
  for (int i = 0; i < runs; i++) {
    double f = timedRun(script, "-e \"quit 0\"");
    double b = timedRun(minimal, "--no-echo --no-restore -e \"quit 0\"");
    if (f < 0 || b < 0) {
      std::fprintf(stderr, "a run failed (is %s complete?)\n", bin.c_str());
      return 1;
    }
    front.push_back(f);
    base.push_back(b);
  }
  double mf = median(front), mb = median(base);
  std::printf("runs: %d (alternating)\n", runs);
  std::printf("Vekscript -e \"quit 0\":          median %.1f ms\n", mf);
  std::printf("engine minimal start (same vector): median %.1f ms\n", mb);
  std::printf("ratio: %.3f (goal <= 1.1)\n", mf / mb);
  return 0;
}
