// Linked into a program in place of the C++ runtime's operator new: from the
// Nth allocation of the run on (N in VEK_TEST_FAIL_ALLOCATION), every
// allocation fails as on a machine without memory, and the first failure
// makes the file that VEK_TEST_ALLOCATION_LOG names, so that a test knows the
// run came that far. Without the variable the program allocates as usual.
#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

long long failFrom = -2;  // -2: not read yet; -1: never
long long made = 0;

void noteFirstFailure() {
  wchar_t path[1024];
  DWORD n = GetEnvironmentVariableW(L"VEK_TEST_ALLOCATION_LOG", path, 1024);
  if (n == 0 || n >= 1024)
    return;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
}

/// Read without allocating: this runs inside operator new.
bool failsNow() {
  if (failFrom == -2) {
    char text[32];
    DWORD n = GetEnvironmentVariableA("VEK_TEST_FAIL_ALLOCATION", text, sizeof text);
    failFrom = n > 0 && n < sizeof text ? std::strtoll(text, nullptr, 10) : -1;
  }
  if (failFrom < 1 || ++made < failFrom)
    return false;
  if (made == failFrom)
    noteFirstFailure();
  return true;
}

}  // namespace

void *operator new(std::size_t size) {
  if (!failsNow())
    if (void *block = std::malloc(size ? size : 1))
      return block;
  throw std::bad_alloc();
}

void *operator new[](std::size_t size) { return operator new(size); }

void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept {
  return operator new(size, tag);
}

void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }
