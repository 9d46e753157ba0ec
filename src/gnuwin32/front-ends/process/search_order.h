// The order in which a program name is looked for: pure, the file system is
// asked by the caller.
#ifndef VEK_FRONT_ENDS_SEARCH_ORDER_H
#define VEK_FRONT_ENDS_SEARCH_ORDER_H

#include <string>
#include <string_view>
#include <vector>

/// The file names to try for name, in order. A name holding a path separator
/// or a drive is tried where it points and nowhere else. Otherwise the current
/// directory comes first when currentDirectoryFirst, then each directory of
/// path (as split_search_list splits it). In each place
/// the name itself is tried first when it has an extension, then the name with
/// each extension of pathext (".COM;.EXE;.BAT;.CMD" when empty). Without
/// relativeEntries, relative entries of path (".", "bin") are skipped: they
/// would lead back into the current directory.
std::vector<std::string> search_candidates(std::string_view name, bool currentDirectoryFirst,
                                           bool relativeEntries, std::string_view path,
                                           std::string_view pathext);

/// True for a folder named from a drive's root ("C:\x") or a share ("\\s\x").
bool is_absolute_folder(std::string_view dir);

/// The entries of a ';'-separated list, each with its double quotes removed
/// (a ';' between them does not separate); empty entries are left out.
std::vector<std::string> split_search_list(std::string_view list);

#endif
