/*
 * Writes and deletes shell link files through COM. Each public function sets up COM for its own
 * duration, and the interface pointers live inside that span. Before deleting, the link is loaded
 * and its target compared with the installation folder, so that a link to another program stays in
 * place.
 */
#include "shortcuts.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "helper_output.h"
#include "helper_status.h"

namespace {

/// COM for this thread while it lives.
struct Com {
  Com() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  Com(const Com &) = delete;
  Com &operator=(const Com &) = delete;
  ~Com() { CoUninitialize(); }
};

/// A COM interface pointer, released when it goes.
template <typename T>
class Ref {
 public:
  // Starts empty and cannot be copied, so each reference is released once.
  Ref() = default;
  Ref(const Ref &) = delete;
  Ref &operator=(const Ref &) = delete;
  ~Ref() {
    if (p_)
      p_->Release();
  }
  // For filling an empty holder only: a pointer already held would be overwritten without being
  // released.
  void **out() { return reinterpret_cast<void **>(&p_); }
  T *operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T *p_ = nullptr;
};

/// The program the shortcut starts, read from the link's item list (whose
/// names are UTF-16; Wine garbles the link's other, ANSI copy of the path).
std::wstring linkTarget(const std::wstring &lnk) {
  // The caller must have a Com alive; both pointers are released on return, before that Com ends.
  Ref<IShellLinkW> link;
  Ref<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.out())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.out())) ||
      FAILED(file->Load(lnk.c_str(), STGM_READ)))
    return L"";
  PIDLIST_ABSOLUTE items = nullptr;
  std::wstring target(32768, L'\0');
  if (FAILED(link->GetIDList(&items)) ||
      !SHGetPathFromIDListEx(items, target.data(), static_cast<DWORD>(target.size()),
                             GPFIDL_DEFAULT))
    target.clear();
  CoTaskMemFree(items);
  // Cuts the buffer to the text before the first null. After a failure target is already empty and
  // stays so.
  target.resize(wcslen(target.c_str()));
  return target;
}

// The added backslash keeps C:\Vek from matching C:\Vek2\a.exe. The path must be longer than the
// prefix, so the folder itself does not count, nor does an empty path. Pass folder without a
// trailing backslash, or the doubled one will match no ordinary path.
bool liesIn(const std::wstring &path, const std::wstring &folder) {
  std::wstring prefix = folder + L"\\";
  return path.size() > prefix.size() &&
         CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(), -1,
                              TRUE) == CSTR_EQUAL;
}

}  // namespace

int make_shortcut(const std::wstring &lnk, const std::wstring &target) {
  // Declared before the pointers because locals are destroyed in reverse: they must be released
  // before CoUninitialize runs.
  Com com;
  Ref<IShellLinkW> link;
  Ref<IPersistFile> file;
  // hr carries the first failure past the remaining steps, so the message below reports the step
  // that went wrong.
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.out());
  if (SUCCEEDED(hr))
    hr = link->SetPath(target.c_str());
  if (SUCCEEDED(hr))
    hr = link->SetWorkingDirectory(L"%USERPROFILE%");
  if (SUCCEEDED(hr))
    hr = link->QueryInterface(IID_IPersistFile, file.out());
  if (SUCCEEDED(hr))
    hr = file->Save(lnk.c_str(), TRUE);
  if (FAILED(hr)) {
    say(L"The shortcut " + lnk + L" cannot be made: " + system_message(hr));
    return kHelperFailed;
  }
  return kHelperDone;
}

int remove_own_shortcut(const std::wstring &lnk, const std::wstring &folder) {
  if (GetFileAttributesW(lnk.c_str()) == INVALID_FILE_ATTRIBUTES)
    return kHelperDone;
  Com com;
  std::wstring target = linkTarget(lnk);
  // A link that could not be read gives an empty target, which lies in no folder, so it is kept.
  if (!liesIn(target, folder)) {
    say(L"Left the shortcut " + lnk + L": it starts " +
        (target.empty() ? std::wstring(L"a program that cannot be read") : target));
    return kHelperNotDone;
  }
  DeleteFileW(lnk.c_str());
  return kHelperDone;
}
