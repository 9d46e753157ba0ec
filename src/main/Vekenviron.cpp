// The environment file reader joined to the C runtime: the file through stdio,
// variables through getenv and putenv, warnings on standard error.
#include "Vekenviron.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Vekenviron_reader.h"
#include "environ_value.h"
#include "startup_status.h"

namespace {

void Vekenviron_warning(const char *s) { std::fprintf(stderr, "%s\n", s); }

[[noreturn]] void Vekenviron_error(const char *s) {
  std::fprintf(stderr, "FATAL ERROR:%s\n", s);
  std::exit(kFatalError);
}

void *Vekenviron_malloc(std::size_t size) {
  void *p = std::malloc(size);
  if (!p)
    Vekenviron_error("allocation failure in reading Vekenviron");
  return p;
}

/// The open file and the process environment.
class ProcessHost : public vekenviron::Host {
 public:
  explicit ProcessHost(std::FILE *file) : file_(file) {}
  std::size_t read(char *buffer, std::size_t size) override {
    return std::fread(buffer, 1, size, file_);
  }
  const char *lookup(const char *name) override { return std::getenv(name); }
  char *allocate(std::size_t size) override { return static_cast<char *>(Vekenviron_malloc(size)); }
  // The environment keeps the assignment: it is never released.
  bool put(char *assignment) override {
    return fits_environment_value(std::strchr(assignment, '=') + 1) && putenv(assignment) == 0;
  }
  void warn(const char *text) override { Vekenviron_warning(text); }

 private:
  std::FILE *file_;
};

}  // namespace

extern "C" int process_Vekenviron(const char *filename) {
  if (!filename)
    return 0;
  // Binary: the reader reads CR LF as LF itself. Text mode would also end
  // the file at the first Ctrl-Z.
  std::FILE *f = std::fopen(filename, "rb");
  if (!f)
    return 0;
  ProcessHost host(f);
  try {
    vekenviron::read_environ(filename, host);
  } catch (const std::bad_alloc &) {
    Vekenviron_error("allocation failure in reading Vekenviron");
  }
  std::fclose(f);
  return 1;
}
