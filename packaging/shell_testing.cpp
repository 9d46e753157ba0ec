/*
 * Asks the shell, through COM, where its folders are and what a shortcut points to. Results are
 * copied into strings before the shell's memory and interfaces are released, and failures come
 * back as empty strings.
 */
#include "shell_testing.h"

#include <shobjidl.h>

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)))
    result = path;
  // The path must be freed whether or not the call succeeded; CoTaskMemFree accepts null.
  CoTaskMemFree(path);
  return result;
}

std::pair<std::wstring, std::wstring> shortcutTarget(const std::wstring &lnk) {
  std::wstring target;
  wchar_t workingDir[MAX_PATH] = L"";
  IShellLinkW *link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void **>(&link))))
    return {};
  IPersistFile *file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
    PIDLIST_ABSOLUTE items = nullptr;
    wchar_t path[MAX_PATH * 4] = L"";
    if (SUCCEEDED(file->Load(lnk.c_str(), STGM_READ)) && SUCCEEDED(link->GetIDList(&items)) &&
        SHGetPathFromIDListEx(items, path, MAX_PATH * 4, GPFIDL_DEFAULT))
      target = path;
    link->GetWorkingDirectory(workingDir, MAX_PATH);
    // The list stays null when loading fails, which is harmless to free here.
    CoTaskMemFree(items);
    file->Release();
  }
  link->Release();
  return {target, workingDir};
}
