// VekMsiActions.dll: the Windows Installer package's one custom action.
//
// The installation's record names the home as VekSetReg writes it: the
// folder without a trailing separator. Windows Installer gives every folder
// with one ([INSTALLDIR] is "C:\Program Files\Vek\Vek-4.6.0\"), and its
// formatted strings cannot take a character off, so this immediate action
// sets VEKHOME from INSTALLDIR once the folders are resolved.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>

namespace {

/// The value of the property NAME, or an empty string.
std::wstring property(MSIHANDLE install, const wchar_t *name) {
  DWORD size = 0;
  wchar_t empty[1] = L"";
  if (MsiGetPropertyW(install, name, empty, &size) != ERROR_MORE_DATA)
    return L"";
  std::wstring value(size + 1, L'\0');
  size = static_cast<DWORD>(value.size());
  if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS)
    return L"";
  value.resize(size);
  return value;
}

}  // namespace

/// Sets VEKHOME to INSTALLDIR without its trailing backslashes (a drive's
/// root keeps its own). Fails the installation when INSTALLDIR is empty.
extern "C" __declspec(dllexport) UINT __stdcall SetInstallHome(MSIHANDLE install) {
  std::wstring home = property(install, L"INSTALLDIR");
  while (home.size() > 3 && home.back() == L'\\')
    home.pop_back();
  if (home.empty())
    return ERROR_INSTALL_FAILURE;
  return MsiSetPropertyW(install, L"VEKHOME", home.c_str()) == ERROR_SUCCESS
             ? ERROR_SUCCESS
             : ERROR_INSTALL_FAILURE;
}
