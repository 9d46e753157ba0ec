// Reading, writing and setting aside registry keys from tests. Paths are below
// a root hive; everything goes through the wide calls.
#ifndef VEK_TESTS_HARNESS_REGISTRY_H
#define VEK_TESTS_HARNESS_REGISTRY_H

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

/// A value as the registry holds it: its type and its bytes.
struct RegValue {
  DWORD type = 0;
  std::vector<BYTE> data;
};

/// A key with all its values and subkeys.
struct RegTree {
  std::map<std::wstring, RegValue> values;
  std::map<std::wstring, RegTree> subkeys;
};

bool reg_key_exists(HKEY root, const std::wstring &path);
/// The key's tree, or std::nullopt if it does not open.
std::optional<RegTree> reg_read_tree(HKEY root, const std::wstring &path);
/// Deletes the key with everything below it; a missing key is fine.
void reg_delete_tree(HKEY root, const std::wstring &path);
/// Writes tree at path, creating keys as needed.
void reg_write_tree(HKEY root, const std::wstring &path, const RegTree &tree);
/// A REG_SZ value, stored with its terminating zero.
void reg_set_string(HKEY root, const std::wstring &path, const std::wstring &name,
                    const std::wstring &value);
/// A REG_SZ value's text (up to its first zero), or nullopt if it is missing or
/// of another type.
std::optional<std::wstring> reg_string(const RegValue &value);

/// Sets a key aside for the life of the object: on construction the key is
/// read and deleted under every root given, on destruction what is there is
/// deleted and what was there written back.
class RegSetAside {
 public:
  RegSetAside(std::vector<HKEY> roots, std::wstring path);
  ~RegSetAside();
  RegSetAside(const RegSetAside &) = delete;
  RegSetAside &operator=(const RegSetAside &) = delete;

 private:
  std::wstring path_;
  std::vector<std::pair<HKEY, std::optional<RegTree>>> saved_;
};

#endif
