#include "console_window.h"

#include <windows.h>

namespace {

// user32 is loaded only here: programs that never open the window do not pay
// for it at start-up.
struct User32 {
  decltype(&RegisterClassA) registerClass = nullptr;
  decltype(&CreateWindowExA) createWindow = nullptr;
  decltype(&ShowWindow) showWindow = nullptr;
  decltype(&DefWindowProcA) defWindowProc = nullptr;
  decltype(&GetMessageA) getMessage = nullptr;
  decltype(&TranslateMessage) translateMessage = nullptr;
  decltype(&DispatchMessageA) dispatchMessage = nullptr;
  decltype(&PostQuitMessage) postQuitMessage = nullptr;
};

User32 user32;
HWND window = nullptr;

template <typename F>
void bind(HMODULE module, F &f, const char *name) {
  f = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

bool loadUser32() {
  HMODULE module = LoadLibraryA("user32.dll");
  if (!module)
    return false;
  bind(module, user32.registerClass, "RegisterClassA");
  bind(module, user32.createWindow, "CreateWindowExA");
  bind(module, user32.showWindow, "ShowWindow");
  bind(module, user32.defWindowProc, "DefWindowProcA");
  bind(module, user32.getMessage, "GetMessageA");
  bind(module, user32.translateMessage, "TranslateMessage");
  bind(module, user32.dispatchMessage, "DispatchMessageA");
  bind(module, user32.postQuitMessage, "PostQuitMessage");
  return user32.registerClass && user32.createWindow && user32.showWindow &&
         user32.defWindowProc && user32.getMessage && user32.translateMessage &&
         user32.dispatchMessage && user32.postQuitMessage;
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    user32.postQuitMessage(0);
    return 0;
  }
  return user32.defWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

bool open_console_window() {
  if (!loadUser32())
    return false;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "VekConsole";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  user32.registerClass(&windowClass);
  window = user32.createWindow(0, "VekConsole", "Vek Console", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 640, 400, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
  if (!window)
    return false;
  user32.showWindow(window, SW_SHOWNORMAL);
  return true;
}

void run_console_window() {
  if (!window)
    return;
  MSG message;
  while (user32.getMessage(&message, nullptr, 0, 0) > 0) {
    user32.translateMessage(&message);
    user32.dispatchMessage(&message);
  }
}
