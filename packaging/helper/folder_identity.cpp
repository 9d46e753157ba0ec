/*
 * Turns a folder name into one settled path and decides whether two names reach the same folder.
 * Both public functions tidy the text with plain_folder_name, complete it with GetFullPathNameW
 * and only then ask the disk for long names. say_full_folder reports why a name is refused, while
 * compare_folders prints nothing itself and turns to file identity when the paths do not match.
 */
#include "folder_identity.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "file_identity.h"
#include "folder_names.h"
#include "helper_output.h"
#include "helper_status.h"

namespace {

/// The root of a full path: C:\ or \\server\share\.
std::wstring rootOf(const std::wstring &full) {
  if (!full.starts_with(L"\\\\"))
    return full.substr(0, 3);
  std::size_t share = full.find(L'\\', 2);
  // For \\server\share\Vek, share is 8 and end is 14, giving \\server\share\. Without a folder the
  // added backslash makes the root longer than full, which fullFolder's size test catches.
  std::size_t end = full.find(L'\\', share + 1);
  return end == std::wstring::npos ? full + L"\\" : full.substr(0, end + 1);
}

std::wstring fullPath(const std::wstring &name) {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetFullPathNameW(name.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                             nullptr);
  // A buffer that is too small returns the size needed, not 0, so both are tested; callers take
  // the empty string as failure.
  if (n == 0 || n >= buffer.size())
    return L"";
  return plain_folder_name(std::wstring(buffer.data(), n));
}

std::wstring longPath(const std::wstring &existing) {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetLongPathNameW(existing.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  return n == 0 || n >= buffer.size() ? existing
                                      : plain_folder_name(std::wstring(buffer.data(), n));
}

/// The full, long form of name; nullopt (and a message) when it cannot be
/// an installation folder.
std::optional<std::wstring> fullFolder(const std::wstring &name) {
  if (auto problem = folder_name_problem(name)) {
    say(*problem);
    return std::nullopt;
  }
  // GetFullPathName takes . and .. away, and trailing dots and blanks.
  std::wstring full = fullPath(plain_folder_name(name));
  if (full.empty()) {
    say(L"The folder's name cannot be made a full path: " + system_message(GetLastError()));
    return std::nullopt;
  }
  const std::wstring root = rootOf(full);
  if (full.size() <= root.size()) {
    say(L"The folder is the root of " + root + L": give a folder below it (" + root + L"Vek).");
    return std::nullopt;
  }
  if (GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    say(full.starts_with(L"\\\\")
            ? L"The share " + root + L" cannot be reached: " + system_message(error)
            : L"The drive " + root.substr(0, 2) + L" does not exist.");
    return std::nullopt;
  }
  // The part that exists must be folders; its long form replaces its spelling.
  std::wstring existing = root.substr(0, root.size() - 1);
  std::size_t at = root.size();
  while (at < full.size()) {
    std::size_t end = full.find(L'\\', at);
    if (end == std::wstring::npos)
      end = full.size();
    std::wstring next = full.substr(0, end);
    DWORD a = GetFileAttributesW(next.c_str());
    // The walk stops at the first part that cannot be looked up; the rest keeps its given
    // spelling.
    if (a == INVALID_FILE_ATTRIBUTES)
      break;
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
      say(next + L" is a file, not a folder: choose another folder.");
      return std::nullopt;
    }
    existing = next;
    at = end + 1;
  }
  // No folder below the root was found. A bare C: must not reach longPath, because Windows reads
  // it as that drive's current folder.
  if (existing.size() < root.size())
    return full;
  // If only C:\PROGRA~1 exists, C:\PROGRA~1\Vek becomes its long name, such as C:\Program Files,
  // plus \Vek.
  return longPath(existing) + full.substr(existing.size());
}

}  // namespace

int say_full_folder(const std::wstring &given) {
  std::optional<std::wstring> full = fullFolder(given);
  if (!full)
    return kHelperFailed;
  say(*full);
  return kHelperDone;
}

int compare_folders(const std::wstring &a, const std::wstring &b) {
  std::wstring fullA = fullPath(plain_folder_name(a));
  std::wstring fullB = fullPath(plain_folder_name(b));
  // Two failed lookups are both empty and would compare as equal.
  if (!fullA.empty() && !fullB.empty()) {
    fullA = longPath(fullA);
    fullB = longPath(fullB);
    if (CompareStringOrdinal(fullA.c_str(), -1, fullB.c_str(), -1, TRUE) == CSTR_EQUAL)
      return kHelperDone;
  }
  std::optional<FileIdentity> idA = file_identity(a);
  std::optional<FileIdentity> idB = file_identity(b);
  return idA && idB && *idA == *idB ? kHelperDone : kHelperNotDone;
}
