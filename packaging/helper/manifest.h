// The list of an installation's files with their SHA-256 sums, as the
// installer writes it beside the uninstaller (Uninstall.sha256): one line
// "HASH  PATH" per file, HASH 64 lowercase hex digits, PATH relative to the
// installation folder with backslashes, in UTF-8 (the form sha256sum reads).
#ifndef VEK_PACKAGING_HELPER_MANIFEST_H
#define VEK_PACKAGING_HELPER_MANIFEST_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One installed file: its path below the installation folder and its sum.
struct ManifestEntry {
  std::string path;
  std::string sha256;
  bool operator==(const ManifestEntry &) const = default;
};

/// The entries of a manifest's text (LF or CR LF lines, after a UTF-8
/// byte-order mark if an editor left one); nullopt when a
/// line is not of the form above, or a path climbs out of the folder (a
/// ".." part, a drive, a leading backslash).
std::optional<std::vector<ManifestEntry>> parse_manifest(std::string_view text);

/// The manifest's text for the entries, one line each, LF-terminated.
std::string format_manifest(const std::vector<ManifestEntry> &entries);

/// The folders of the entries' paths and every folder above them, below the
/// installation folder, deepest first (so each can be removed once empty).
std::vector<std::string> manifest_folders(const std::vector<ManifestEntry> &entries);

#endif
