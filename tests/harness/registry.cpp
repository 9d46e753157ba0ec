/*
 * Copies registry keys with all their values and subkeys into memory and back, so that a test can
 * change a key and have its former content return. Reading and writing both open keys through one
 * helper that gives an owning handle or null, and both recurse, passing the opened key as the root
 * for the next level. The set-aside class saves one tree per root and puts it back with the same
 * delete and write functions.
 */
#include "registry.h"

#include "unique_key.h"

namespace {

/// The key at path below root, opened (or created, when create) with access;
/// null when it cannot be had.
UniqueKey openWide(HKEY root, const std::wstring &path, REGSAM access, bool create = false) {
  HKEY key = nullptr;
  LONG rc = create
                ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr)
                : RegOpenKeyExW(root, path.c_str(), 0, access, &key);
  return UniqueKey(rc == ERROR_SUCCESS ? key : nullptr);
}

RegTree readOpen(HKEY key) {
  RegTree tree;
  for (DWORD i = 0;; i++) {
    wchar_t name[16384];
    DWORD nameLen = 16384, type = 0, size = 0;
    // The null data pointer makes this call report only the type and size; the second call below
    // fetches the bytes.
    if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      break;
    RegValue value{type, std::vector<BYTE>(size)};
    // The first call overwrote nameLen with the name's length without its zero, so the buffer's
    // full size has to be given again.
    nameLen = 16384;
    RegEnumValueW(key, i, name, &nameLen, nullptr, &type, value.data.data(), &size);
    value.data.resize(size);
    tree.values[name] = std::move(value);
  }
  for (DWORD i = 0;; i++) {
    wchar_t name[256];
    DWORD nameLen = 256;
    if (RegEnumKeyExW(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if (UniqueKey sub = openWide(key, name, KEY_READ))
      tree.subkeys[name] = readOpen(sub.get());
  }
  return tree;
}

}  // namespace

bool reg_key_exists(HKEY root, const std::wstring &path) {
  return openWide(root, path, KEY_READ) != nullptr;
}

std::optional<RegTree> reg_read_tree(HKEY root, const std::wstring &path) {
  UniqueKey key = openWide(root, path, KEY_READ);
  if (!key)
    return std::nullopt;
  return readOpen(key.get());
}

void reg_delete_tree(HKEY root, const std::wstring &path) { RegDeleteTreeW(root, path.c_str()); }

// Merges into a key that exists: values and subkeys that tree does not name stay.
void reg_write_tree(HKEY root, const std::wstring &path, const RegTree &tree) {
  UniqueKey key = openWide(root, path, KEY_ALL_ACCESS, true);
  if (!key)
    return;
  for (const auto &[name, value] : tree.values)
    RegSetValueExW(key.get(), name.c_str(), 0, value.type, value.data.data(),
                   DWORD(value.data.size()));
  for (const auto &[name, sub] : tree.subkeys)
    reg_write_tree(key.get(), name, sub);
}

void reg_set_string(HKEY root, const std::wstring &path, const std::wstring &name,
                    const std::wstring &value) {
  if (UniqueKey key = openWide(root, path, KEY_ALL_ACCESS, true))
    RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
}

std::optional<std::wstring> reg_string(const RegValue &value) {
  if (value.type != REG_SZ)
    return std::nullopt;
  std::wstring text(reinterpret_cast<const wchar_t *>(value.data.data()),
                    value.data.size() / sizeof(wchar_t));
  // The two characters "ab" stored with their zero are 6 bytes, so 3 units, cut here to 2. Data
  // without a zero is kept whole, as find then gives npos.
  return text.substr(0, text.find(L'\0'));
}

RegSetAside::RegSetAside(std::vector<HKEY> roots, std::wstring path) : path_(std::move(path)) {
  for (HKEY root : roots) {
    // Read before deleting; a root without the key saves nullopt.
    saved_.emplace_back(root, reg_read_tree(root, path_));
    reg_delete_tree(root, path_);
  }
}

RegSetAside::~RegSetAside() {
  for (const auto &[root, tree] : saved_) {
    // Deleting first removes what the test added, which writing alone would leave.
    reg_delete_tree(root, path_);
    if (tree)
      reg_write_tree(root, path_, *tree);
  }
}
