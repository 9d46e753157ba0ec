// VekSetReg: records the installation it lies in under Software\Tarquel of the
// machine's or the current user's registry, or removes that record.
//   VekSetReg [/U] [/Personal]   (either option in any case; -h, --help, /? for help)
//   VekSetReg /List              (the registered installations; writes nothing)
// Both product keys, "Vek" and "Vek64", carry the same content: "InstallPath"
// and "Current Version" of the installation registered last, and one subkey per
// registered version, named by its label, holding that version's "InstallPath".
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "VekSetReg_list.h"
#include "VekSetReg_usage.h"
#include "ascii_case.h"
#include "exit_status.h"
#include "guarded_entry.h"
#include "owned_home.h"
#include "unique_key.h"
#include "vekversion.h"

namespace {

constexpr char kMaker[] = "Tarquel";
constexpr char kProduct64[] = "Vek64";
constexpr char kMakerKey[] = "Software\\Tarquel";
constexpr char kInstallPath[] = "InstallPath";
constexpr char kCurrentVersion[] = "Current Version";
constexpr int kDirStrip = 3;  // VekSetReg.exe, x64, bin
// The label and key paths are cut to these buffer sizes, terminator included.
constexpr std::size_t kVersionSize = 40;
constexpr std::size_t kKeyNameSize = 60;

constexpr char kOpenError[] = "\nError: failed to open key '%s'\n";
constexpr char kWriteError[] = "\nError: failed to write value '%s' of key '%s'\n";
constexpr char kHomeError[] = "\nError: cannot find the installation home\n";
constexpr char kOpenWarning[] = "\nWarning: failed to open key '%s'\n";

/// printf-style formatting, cut to size - 1 bytes as a buffer of size would.
template <typename... Args>
std::string formatCut(std::size_t size, const char *format, Args... args) {
  char buf[kKeyNameSize > kVersionSize ? kKeyNameSize : kVersionSize];
  std::snprintf(buf, size, format, args...);
  return buf;
}

constexpr std::array<std::string_view, 3> kHelpWords = {"-h", "--help", "/?"};

bool hasArgument(int argc, char **argv, std::string_view option) {
  return std::any_of(argv + 1, argv + argc,
                     [&](const char *arg) { return equals_ignoring_case(arg, option); });
}

bool isHelpWord(std::string_view arg) {
  return std::find(kHelpWords.begin(), kHelpWords.end(), arg) != kHelpWords.end();
}

/// The first argument that is neither option, or null. A request for help or
/// a mistyped option must not be taken for an order to register: that writes
/// into the machine's registry.
const char *unknownArgument(int argc, char **argv) {
  auto unknown = std::find_if(argv + 1, argv + argc, [](const char *arg) {
    return !equals_ignoring_case(arg, "/U") && !equals_ignoring_case(arg, "/Personal") &&
           !equals_ignoring_case(arg, "/List");
  });
  return unknown == argv + argc ? nullptr : *unknown;
}

bool setString(HKEY key, const char *name, const char *value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                        DWORD(lstrlenA(value) + 1)) == ERROR_SUCCESS;
}

/// What registering writes, and where it stops.
struct Registration {
  HKEY root;
  std::string version;
  const char *home;
};

enum class Written { All, Partly, KeyNotOpened };

/// After a failed step below a product key: "Vek" stops there, "Vek64" goes on
/// with its next step.
enum class OnFailure { Stop, GoOn };

/// Opens the product key at path, creating it if needed, and writes its two
/// values and its version key, reporting each failure.
Written registerProduct(const Registration &reg, const std::string &path, OnFailure onFailure) {
  UniqueKey product = open_key(reg.root, path.c_str(), KEY_ALL_ACCESS);
  if (!product)
    product = create_key(reg.root, path.c_str());
  if (!product) {
    std::fprintf(stderr, kOpenError, path.c_str());
    return Written::KeyNotOpened;
  }
  bool failed = false;
  for (const auto &[name, value] :
       {std::pair{kInstallPath, reg.home}, std::pair{kCurrentVersion, reg.version.c_str()}})
    if (!setString(product.get(), name, value)) {
      std::fprintf(stderr, kWriteError, name, path.c_str());
      if (onFailure == OnFailure::Stop)
        return Written::Partly;
      failed = true;
    }
  std::string versionPath = formatCut(kKeyNameSize, "%s\\%s", path.c_str(), reg.version.c_str());
  UniqueKey version = create_key(product.get(), reg.version.c_str());
  if (!version) {
    std::fprintf(stderr, kOpenError, versionPath.c_str());
    return Written::Partly;
  }
  if (!setString(version.get(), kInstallPath, reg.home)) {
    std::fprintf(stderr, kWriteError, kInstallPath, versionPath.c_str());
    return Written::Partly;
  }
  return failed ? Written::Partly : Written::All;
}

int registerInstallation(HKEY root, const std::string &version) {
  std::printf("registering Vek %s ... ", version.c_str());
  std::fflush(stdout);
  OwnedLongHome home(getVEKHOMElong(kDirStrip));
  if (!home) {
    std::fputs(kHomeError, stderr);
    return kRegWriteFailed;
  }
  Registration reg{root, version, home.get()};
  // The two product keys are kept apart: a failure below "Vek" does not keep
  // "Vek64" from being written; only a "Vek" key that cannot be had at all
  // ends the run there.
  Written vek = registerProduct(reg, formatCut(kKeyNameSize, "Software\\%s\\Vek", kMaker),
                                OnFailure::Stop);
  Written vek64 = vek == Written::KeyNotOpened
                      ? Written::KeyNotOpened
                      : registerProduct(
                            reg, formatCut(kKeyNameSize, "Software\\%s\\%s", kMaker, kProduct64),
                            OnFailure::GoOn);
  if (vek != Written::All || vek64 != Written::All)
    return kRegWriteFailed;
  std::puts("succeeded");
  return kSucceeded;
}

/// Removes the "InstallPath" of the version key at path; warns if it does not open.
void unregisterVersion(HKEY root, const std::string &path) {
  UniqueKey version = open_key(root, path.c_str(), KEY_SET_VALUE);
  if (!version) {
    std::fprintf(stderr, kOpenWarning, path.c_str());
    return;
  }
  RegDeleteValueA(version.get(), kInstallPath);
}

/// Removes the product key's values and its version key, and the product key
/// itself from the maker key once no other version's key is left below it.
/// False when the product key does not open.
bool unregisterProduct(HKEY root, const std::string &path, const char *product,
                       const std::string &version) {
  DWORD subkeys = 0;
  {
    UniqueKey key = open_key(root, path.c_str(), KEY_SET_VALUE | KEY_QUERY_VALUE);
    if (!key)
      return false;
    RegDeleteValueA(key.get(), kInstallPath);
    RegDeleteValueA(key.get(), kCurrentVersion);
    RegDeleteKeyA(key.get(), version.c_str());
    RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
  }
  if (subkeys == 0)
    if (UniqueKey maker = open_key(root, kMakerKey, KEY_SET_VALUE))
      RegDeleteKeyA(maker.get(), product);
  return true;
}

int unregisterInstallation(HKEY root, const std::string &version) {
  std::printf("unregistering Vek %s ... ", version.c_str());
  std::fflush(stdout);
  const char *ver = version.c_str();
  unregisterVersion(root, formatCut(kKeyNameSize, "Software\\%s\\%s\\%s", kMaker, kProduct64, ver));
  std::string product64 = formatCut(kKeyNameSize, "Software\\%s\\%s", kMaker, kProduct64);
  if (!unregisterProduct(root, product64, kProduct64, version))
    std::fprintf(stderr, kOpenWarning, product64.c_str());
  unregisterVersion(root, formatCut(kKeyNameSize, "Software\\%s\\Vek\\%s", kMaker, ver));
  if (!unregisterProduct(root, formatCut(kKeyNameSize, "Software\\%s\\Vek", kMaker), "Vek",
                         version)) {
    std::puts("was not registered");
    return kRegNotRegistered;
  }
  std::puts("succeeded");
  return kSucceeded;
}

/// The program's run; returns its exit status.
int runRegistryTool(int argc, char **argv) {
  if (std::any_of(argv + 1, argv + argc, [](const char *arg) { return isHelpWord(arg); })) {
    std::fputs(kVekSetRegUsage, stdout);
    return kSucceeded;
  }
  if (const char *unknown = unknownArgument(argc, argv)) {
    std::fprintf(stderr, "VekSetReg: unknown argument '%s'\n\n%s", unknown, kVekSetRegUsage);
    return kRegUsageError;
  }
  bool unregister = hasArgument(argc, argv, "/U");
  bool personal = hasArgument(argc, argv, "/Personal");
  if (hasArgument(argc, argv, "/List")) {
    // A list that also wrote or removed a record would surprise: refused.
    if (unregister || personal) {
      std::fprintf(stderr, "VekSetReg: /List takes no other option\n\n%s", kVekSetRegUsage);
      return kRegUsageError;
    }
    return list_installations();
  }
  HKEY root = personal ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  std::string version = formatCut(kVersionSize, "%s.%s %s", kVekMajor, kVekMinor,
                                  kVekRegistryStage);
  return unregister ? unregisterInstallation(root, version) : registerInstallation(root, version);
}

}  // namespace

int main(int argc, char **argv) {
  return guarded_entry([&] { return runRegistryTool(argc, argv); });
}
