// VekMsiActions.dll: the Windows Installer package's custom actions; this one
// gives the installation its home.
//
// The installation's record names the home as VekSetReg writes it: the
// folder without a trailing separator. Windows Installer gives every folder
// with one ([INSTALLDIR] is "C:\Program Files\Vek\Vek-4.6.0\"), and its
// formatted strings cannot take a character off, so this immediate action
// sets VEKHOME from INSTALLDIR once the folders are resolved, and with it
// the folder the list of installed programs shows.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>
#include <vector>

#include "action_support.h"

/// Sets VEKHOME to INSTALLDIR without its trailing backslashes (a drive's
/// root keeps its own), and the entry's InstallLocation (ARPINSTALLLOCATION)
/// to the same. Fails the installation when INSTALLDIR is empty.
extern "C" __declspec(dllexport) UINT __stdcall SetInstallHome(MSIHANDLE install) {
  std::wstring home = msi_property(install, L"INSTALLDIR");
  while (home.size() > 3 && home.back() == L'\\')
    home.pop_back();
  if (home.empty())
    return ERROR_INSTALL_FAILURE;
  // What WriteEstimatedSize writes once the entry is made.
  const std::wstring size = msi_property(install, L"ProductCode") + L"\n" +
                            msi_property(install, L"VEKSIZE");
  return set_msi_property(install, L"VEKHOME", home) &&
                 set_msi_property(install, L"ARPINSTALLLOCATION", home) &&
                 set_msi_property(install, L"VekWriteSize", size)
             ? ERROR_SUCCESS
             : ERROR_INSTALL_FAILURE;
}

/// Deferred, once RegisterProduct has made the entry in the list of installed
/// programs: its EstimatedSize, the tree's size in KiB (Wine's Windows
/// Installer writes 0; Windows' own costing gives the same figure).
extern "C" __declspec(dllexport) UINT __stdcall WriteEstimatedSize(MSIHANDLE install) {
  const std::vector<std::wstring> fields = split(msi_property(install, L"CustomActionData"), L'\n');
  if (fields.size() != 2)
    return ERROR_SUCCESS;
  const DWORD kib = std::wcstoul(fields[1].c_str(), nullptr, 10);
  const std::wstring entry = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                             fields[0];
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS) {
    log_line(install, L"The entry " + entry + L" is not there: its size is not written.");
    return ERROR_SUCCESS;
  }
  RegSetValueExW(key, L"EstimatedSize", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&kib),
                 sizeof kib);
  RegCloseKey(key);
  return ERROR_SUCCESS;
}
