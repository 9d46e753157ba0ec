/*
 * Edits a PATH value as one string, by positions, instead of splitting and joining it, so that
 * untouched text stays as it was. Adding and removing both walk the entries with the same splitter
 * and use the same default comparison. Their choices of separator are matched: what one adds, the
 * other can take out exactly.
 */
#include "path_entries.h"

namespace {

// Quotes go before backslashes, so "C:\Vek\" becomes C:\Vek. The size test keeps a lone quote from
// counting as both ends.
std::wstring_view trimmed(std::wstring_view entry) {
  if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
    entry = entry.substr(1, entry.size() - 2);
  // A root (C:\) keeps its backslash: C: alone means that drive's current folder.
  while (entry.size() > 3 && entry.back() == L'\\')
    entry.remove_suffix(1);
  return entry;
}

wchar_t asciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

/// Calls visit(begin, end) for each entry of value, left to right; stops
/// when visit returns true.
template <typename Visit>
void eachEntry(std::wstring_view value, Visit visit) {
  // A value with n semicolons has n + 1 entries, empty ones included: A;;B gives (0,1), (2,2) and
  // (3,4), and an empty value gives (0,0). Quotes do not protect a semicolon.
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = value.find(L';', begin);
    if (end == std::wstring_view::npos)
      end = value.size();
    if (visit(begin, end))
      return;
    if (end == value.size())
      return;
    begin = end + 1;
  }
}

}  // namespace

bool same_path_entry(std::wstring_view entry, std::wstring_view wanted) {
  entry = trimmed(entry);
  wanted = trimmed(wanted);
  if (entry.empty() || entry.size() != wanted.size())
    return false;
  for (std::size_t i = 0; i < entry.size(); i++)
    if (asciiLower(entry[i]) != asciiLower(wanted[i]))
      return false;
  return true;
}

std::optional<std::wstring> with_path_entry(std::wstring_view value, std::wstring_view entry,
                                            const EntryTest &names_folder,
                                            const EntryTest &goes_before) {
  auto names = [&](std::wstring_view e) {
    return names_folder ? names_folder(e) : same_path_entry(e, entry);
  };
  bool present = false;
  std::optional<std::size_t> before;
  eachEntry(value, [&](std::size_t begin, std::size_t end) {
    std::wstring_view e = value.substr(begin, end - begin);
    // Overwriting is harmless: the walk stops at the first match, so a true value is never lost.
    present = names(e);
    if (!before && goes_before && !e.empty() && goes_before(e))
      before = begin;
    return present;
  });
  if (present)
    return std::nullopt;
  // The form depends on the end of the value so that removal can undo it. A; becomes A;X; and
  // removal takes X with the semicolon after it. Written as A;X, it would lose the semicolon
  // before X and come back as A.
  std::wstring result(value);
  if (before)
    result.insert(*before, std::wstring(entry) + L";");
  else if (result.empty())
    result = entry;
  else if (result.back() == L';')
    result += std::wstring(entry) + L";";
  else
    result += L";" + std::wstring(entry);
  return result;
}

std::optional<std::wstring> without_path_entry(std::wstring_view value, std::wstring_view entry,
                                               const EntryTest &names_folder) {
  std::optional<std::pair<std::size_t, std::size_t>> last;
  eachEntry(value, [&](std::size_t begin, std::size_t end) {
    std::wstring_view e = value.substr(begin, end - begin);
    // Returning false after a match keeps the walk going, so a later match replaces an earlier
    // one.
    if (names_folder ? names_folder(e) : same_path_entry(e, entry))
      last = {begin, end};
    return false;
  });
  if (!last)
    return std::nullopt;
  // In A;X;B the range 2 to 3 grows to 4, leaving A;B. In A;X it starts at 1 instead, leaving A. A
  // lone X has no separator to take.
  auto [begin, end] = *last;
  if (end < value.size())
    end++;  // the ';' after it
  else if (begin > 0)
    begin--;  // last entry: the ';' before it
  std::wstring result(value.substr(0, begin));
  result += value.substr(end);
  return result;
}
