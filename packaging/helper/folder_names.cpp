/*
 * Judges and cleans a folder's name purely as text, without asking the system. folder_name_problem
 * looks for options and forward slashes in the name as given, then runs plain_folder_name and
 * tests the result for a full path and for forbidden characters. The first problem found is the
 * one reported, so the order of the tests decides which message the user sees.
 */
#include "folder_names.h"

#include <array>

namespace {

constexpr std::array<std::wstring_view, 7> kOptions = {L"/AllUsers", L"/CurrentUser", L"/NoPath",
                                                       L"/S",        L"/LOG=",        L"/D=",
                                                       L"/NCRC"};

wchar_t asciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); i++)
    if (asciiLower(text[i]) != asciiLower(prefix[i]))
      return false;
  return true;
}

/// Whether text, at a blank, holds one of the installer's options as a word.
bool holdsOption(std::wstring_view text) {
  // Each blank followed by a slash may start an option, so the search goes on after a word that is
  // none.
  for (std::size_t at = text.find(L" /"); at != std::wstring_view::npos;
       at = text.find(L" /", at + 1)) {
    std::wstring_view rest = text.substr(at + 1);
    // An option ending in = matches by its start, since a value follows; the others must end at a
    // blank or at the end of the text. So " /S" is found, but " /Server" is not.
    for (std::wstring_view option : kOptions)
      if (startsWithIgnoringCase(rest, option) &&
          (option.back() == L'=' || rest.size() == option.size() || rest[option.size()] == L' '))
        return true;
  }
  return false;
}

bool isFullPath(std::wstring_view name) {
  if (name.size() >= 3 &&
      ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z')) &&
      name[1] == L':' && name[2] == L'\\')
    return true;
  // \\server\share: both named.
  if (name.size() < 5 || name[0] != L'\\' || name[1] != L'\\')
    return false;
  std::size_t share = name.find(L'\\', 2);
  // The server's name must not be empty, and something other than a backslash must follow the one
  // after it.
  return share != std::wstring_view::npos && share > 2 && share + 1 < name.size() &&
         name[share + 1] != L'\\';
}

}  // namespace

std::wstring plain_folder_name(std::wstring_view name) {
  std::wstring plain;
  if (name.starts_with(L"\\\\?\\UNC\\"))
    plain = L"\\\\" + std::wstring(name.substr(8));
  else if (name.starts_with(L"\\\\?\\"))
    plain = name.substr(4);
  else
    plain = name;
  // Doubled backslashes, but not the two that begin \\server.
  std::wstring collapsed = plain.substr(0, plain.starts_with(L"\\\\") ? 2 : 0);
  for (std::size_t i = collapsed.size(); i < plain.size(); i++)
    if (plain[i] != L'\\' || collapsed.empty() || collapsed.back() != L'\\')
      collapsed += plain[i];
  // Stopping at three characters keeps the backslash of C:\, without which it would no longer be a
  // full path.
  while (collapsed.size() > 3 && collapsed.back() == L'\\')
    collapsed.pop_back();
  return collapsed;
}

std::optional<std::wstring> folder_name_problem(std::wstring_view name) {
  if (name.empty())
    return L"No folder to install into was given.";
  // Options hold a slash themselves, so this test must precede the one for slashes to give the
  // more helpful message.
  if (holdsOption(name))
    return L"The folder's name holds an option of the installer: give the options first and "
           L"/D= last, as in /S /CurrentUser /D=C:\\Tools\\Vek";
  if (name.find(L'/') != std::wstring_view::npos)
    return L"The folder's name holds a forward slash: write it with backslashes "
           L"(C:\\Tools\\Vek).";
  std::wstring plain = plain_folder_name(name);
  if (!isFullPath(plain))
    return L"The folder is not a full path: give its drive or its share too (C:\\Tools\\Vek, or "
           L"\\\\server\\share\\Vek).";
  // Starting at 3 skips the drive's own colon, so a later one, as in C:\Tools\a:b, is still
  // refused.
  for (std::size_t i = plain.starts_with(L"\\\\") ? 2 : 3; i < plain.size(); i++)
    if (plain[i] < 32 || std::wstring_view(L"<>:\"|?*").find(plain[i]) != std::wstring_view::npos)
      return L"The folder's name holds a character that no file name can hold: " +
             std::wstring(1, plain[i]);
  return std::nullopt;
}
