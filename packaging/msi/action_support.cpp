/*
 * Wraps the Windows Installer and registry calls that the custom actions share. The actions pass
 * plans to one another as property text, which split cuts back into lines and fields. Failed reads
 * come back as an empty string or nullopt, so callers need no error codes.
 */
#include "action_support.h"

#include <msiquery.h>

std::wstring msi_property(MSIHANDLE install, const wchar_t *name) {
  DWORD size = 0;
  wchar_t empty[1] = L"";
  if (MsiGetPropertyW(install, name, empty, &size) != ERROR_MORE_DATA)
    return L"";
  // The size reported leaves out the terminating zero, so a five-character value needs room for
  // six; the second call sets size back to five.
  std::wstring value(size + 1, L'\0');
  size = static_cast<DWORD>(value.size());
  if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS)
    return L"";
  value.resize(size);
  return value;
}

bool set_msi_property(MSIHANDLE install, const wchar_t *name, const std::wstring &value) {
  return MsiSetPropertyW(install, name, value.c_str()) == ERROR_SUCCESS;
}

void log_line(MSIHANDLE install, const std::wstring &text) {
  PMSIHANDLE record = MsiCreateRecord(1);
  // Field 0 is the message's template: [1] alone, so that brackets in a
  // folder's name are not read as properties.
  MsiRecordSetStringW(record, 0, L"[1]");
  MsiRecordSetStringW(record, 1, text.c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
}

std::vector<std::wstring> split(const std::wstring &text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  std::size_t begin = 0;
  // For "a||b" cut at '|', begin goes 0, 2, 3, 5 and gives "a" and "b". An empty field therefore
  // shifts the later ones down.
  while (begin <= text.size()) {
    std::size_t end = text.find(separator, begin);
    if (end == std::wstring::npos)
      end = text.size();
    if (end > begin)
      pieces.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return pieces;
}

std::optional<std::wstring> machine_string(const std::wstring &key, const wchar_t *name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &handle) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::wstring> value;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(handle, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // Registry sizes are in bytes, and the stored string may lack its terminating zero or have
    // several, hence the spare character here and the trimming below.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE *>(text.data()),
                         &size) == ERROR_SUCCESS) {
      text.resize(size / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0')
        text.pop_back();
      value = text;
    }
  }
  RegCloseKey(handle);
  return value;
}

bool same_path(std::wstring a, std::wstring b) {
  // Stopping at three characters keeps the root "C:\" whole. Only text is compared, so short names
  // and links are not resolved.
  for (std::wstring *path : {&a, &b})
    while (path->size() > 3 && path->back() == L'\\')
      path->pop_back();
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}
