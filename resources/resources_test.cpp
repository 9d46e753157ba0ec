// The resources and image settings of every installed program: open carries
// none; the others carry the manifest that makes UTF-8 their code page and
// asks for no elevation, the version block with their own description, and
// their icon group with its five images.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "text.h"
#include "trees.h"
#include "vekversion.h"

namespace {

constexpr DWORD kMiB = 1024 * 1024;

// The tests are driven by these rows; a null description is what sends a program down the branch
// that expects no resources.
struct ProgramRow {
  const wchar_t *path;      ///< below the home
  const char *description;  ///< "FileDescription"; null: no resources at all
  const wchar_t *icon;      ///< the icon group's name
  bool gui;
  DWORD stack;           ///< stack reserve of the main thread
  // Rows that leave this out are required; only one that ends in false may be missing from a
  // build.
  bool required = true;  ///< false: not installed by every build
};

constexpr char kFrontEnd[] = "Vek for Windows front-end";

// The paths are compared exactly, case included, with the names found on disk, so a row has to
// spell its program as it is installed.
const ProgramRow kPrograms[] = {
    {L"bin\\Vek.exe", kFrontEnd, L"VEK", false, 2 * kMiB},
    {L"bin\\Vekscript.exe", kFrontEnd, L"VEK", false, 2 * kMiB},
    {L"bin\\x64\\Vek.exe", kFrontEnd, L"VEK", false, 2 * kMiB},
    {L"bin\\x64\\Vekcmd.exe", kFrontEnd, L"VEK", false, 2 * kMiB},
    {L"bin\\x64\\Vekscript.exe", kFrontEnd, L"VEK", false, 64 * kMiB},
    {L"bin\\x64\\VekSetReg.exe", kFrontEnd, L"VEK", false, 2 * kMiB, false},
    {L"bin\\x64\\Vekterm.exe", "Vek for Windows terminal front-end", L"VEKTERM", false, 64 * kMiB},
    {L"bin\\x64\\Vekgui.exe", "Vek for Windows GUI front-end", L"VEKGUI", true, 64 * kMiB},
    {L"bin\\x64\\open.exe", nullptr, nullptr, false, 2 * kMiB},
};

// These are const and not constexpr because the macro casts an integer to a pointer, which no
// constant expression may do.
const wchar_t *const kGroupIcon = MAKEINTRESOURCEW(14);
const wchar_t *const kIcon = MAKEINTRESOURCEW(3);
// The macro gives 0x0409, the same language that the version block's translation and string table
// are expected to name.
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

std::wstring home() { return tree_home(Home::Plain); }

/// Each row whose program is installed, with its full path.
std::vector<std::pair<const ProgramRow *, std::wstring>> installedPrograms() {
  // The pointers refer to the static table and so stay valid. A missing program is left out
  // silently here; the test of the rows is the one that reports a required program as absent.
  std::vector<std::pair<const ProgramRow *, std::wstring>> found;
  for (const auto &row : kPrograms) {
    std::wstring path = home() + L"\\" + row.path;
    if (file_exists(path))
      found.push_back({&row, path});
  }
  return found;
}

/// A program's file loaded as data, for reading its resources.
struct Image {
  // Null when the file could not be loaded. Win32 takes a null module to mean the running
  // executable, so a lookup has to start from a module that did load.
  HMODULE module;
  // Loading as data runs none of the program's code and resolves no imports, so an executable can
  // be inspected without being started.
  explicit Image(const std::wstring &path)
      : module(LoadLibraryExW(path.c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Image() {
    if (module)
      FreeLibrary(module);
  }
  // A copy would release the same module a second time in its destructor.
  Image(const Image &) = delete;
  Image &operator=(const Image &) = delete;
  /// The bytes of a resource in English (United States); empty when absent.
  std::string resource(const wchar_t *type, const wchar_t *name) const {
    HRSRC found = FindResourceExW(module, type, name, kEnglishUs);
    if (!found)
      return {};
    // The locked memory belongs to the module and needs no release of its own, but it ends with
    // the module, hence the copy. The length comes from the resource's size, so zeros inside the
    // data are kept.
    HGLOBAL loaded = LoadResource(module, found);
    return std::string(static_cast<const char *>(LockResource(loaded)),
                       SizeofResource(module, found));
  }
};

// Called once for each resource name, with the caller's set passed through the integer parameter.
// A numeric name is an integer in a pointer's place and must not be read as text, so it is stored
// as "#" and its number, such as "#3". Returning TRUE keeps the enumeration going.
BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  auto *set = reinterpret_cast<std::set<std::wstring> *>(names);
  set->insert(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<UINT_PTR>(name))
                                   : std::wstring(name));
  return TRUE;
}

// A module without resources of this type never reaches the callback, so the result is an empty
// set and not an error.
std::set<std::wstring> resourceNames(const Image &image, const wchar_t *type) {
  std::set<std::wstring> names;
  EnumResourceNamesW(image.module, type, collectName, reinterpret_cast<LONG_PTR>(&names));
  return names;
}

// Checks both directions: each required row has its file, and each .exe directly in the two
// folders has its row. A new program therefore fails here until it is listed, and so cannot slip
// past the other tests, which only visit listed programs.
TEST(Programs, EveryInstalledProgramHasItsRow) {
  std::set<std::wstring> listed;
  for (const auto &row : kPrograms) {
    listed.insert(row.path);
    if (row.required) {
      EXPECT_TRUE(file_exists(home() + L"\\" + row.path)) << narrow(row.path);
    }
  }
  for (const wchar_t *dir : {L"bin\\", L"bin\\x64\\"}) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((home() + L"\\" + dir + L"*.exe").c_str(), &found);
    // The search also fails when nothing matches, so a folder without any .exe stops the test.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
      std::wstring path = std::wstring(dir) + found.cFileName;
      EXPECT_TRUE(listed.count(path)) << narrow(path) << " has no row in kPrograms";
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
}

TEST(Manifest, EveryProgramButOpenRunsWithUtf8AsItsCodePage) {
  for (const auto &[row, path] : installedPrograms()) {
    Image image(path);
    ASSERT_TRUE(image.module) << narrow(path);
    // A missing manifest comes back as an empty string, which is what the branch for open relies
    // on.
    std::string manifest = image.resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    if (!row->description) {
      EXPECT_EQ(manifest, "") << "open runs with the system's code page";
      continue;
    }
    // These are plain text searches and not XML parsing, so the manifest has to keep this exact
    // quoting and spacing.
    EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << narrow(path);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << narrow(path);
    EXPECT_NE(manifest.find("processorArchitecture=\"amd64\""), std::string::npos) << narrow(path);
  }
}

/// The file version's text: major and minor version, status and date.
std::string fileVersionText() {
  // The first part is made a std::string so that the plus signs join text and do not add to
  // pointers. The pattern is MAJOR.MINOR STATUS (YEAR-MONTH-DAY).
  return std::string(kVekMajor) + "." + kVekMinor + " " + kVekStatus + " (" + kVekYear + "-" +
         kVekMonth + "-" + kVekDay + ")";
}

/// One entry of a version block: its key, value and the entries below it.
struct VersionEntry {
  std::wstring key;
  std::wstring text;  ///< a text value as stored, terminator included
  std::string bytes;  ///< a binary value
  std::vector<VersionEntry> children;
};

// Rounds up to the next multiple of four: 5 becomes 8, and 8 stays 8. Offsets count from the start
// of the block, where its 32-bit alignment is measured.
std::size_t aligned(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

/// Reads the entry at offset of a version block (length, value length, type,
/// key, padding, value, padding, children).
VersionEntry readEntry(const std::string &block, std::size_t offset) {
  VersionEntry entry;
  WORD header[3];
  std::memcpy(header, block.data() + offset, sizeof header);
  // The stored length covers the header, key, value and all children, so it marks where the
  // children stop.
  std::size_t end = offset + header[0];
  std::size_t at = offset + sizeof header;
  // Each round copies one character and steps past it before testing it, so the closing zero is
  // consumed but not added to the key. VS_VERSION_INFO has 15 characters: with its zero it runs
  // from offset 6 to 38, and the value starts at 40.
  for (wchar_t c; std::memcpy(&c, block.data() + at, 2), at += 2, c != 0;)
    entry.key += c;
  at = aligned(at);
  // The value length counts characters for text but bytes for binary data: 5 means 10 bytes of
  // text, or 5 bytes otherwise.
  std::size_t valueBytes = header[2] == 1 ? header[1] * 2u : header[1];
  if (header[2] == 1)
    entry.text.assign(reinterpret_cast<const wchar_t *>(block.data() + at), header[1]);
  else
    entry.bytes = block.substr(at, valueBytes);
  at = aligned(at + valueBytes);
  // A child's length leaves out the padding after it, so the step is rounded up: a child at 92
  // with length 50 ends at 142, and the next starts at 144.
  while (at < end && at < block.size()) {
    entry.children.push_back(readEntry(block, at));
    WORD length;
    std::memcpy(&length, block.data() + at, 2);
    at = aligned(at + length);
  }
  return entry;
}

TEST(VersionBlock, FixedPartIsTheSameInEveryProgram) {
  for (const auto &[row, path] : installedPrograms()) {
    DWORD ignored = 0;
    // A size of 0 means that no version information was found, which is the expected answer for
    // open.
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (!row->description) {
      EXPECT_EQ(size, 0u) << "open has no version block";
      continue;
    }
    ASSERT_GT(size, 0u) << narrow(path);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // The pointers returned by these queries lead into block, so it has to live as long as they
    // are used.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    SCOPED_TRACE(narrow(path));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // 4.60.23884.0: the minor version "6.0" without its point, the revision modulo 65536.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(60, 4));
    // MAKELONG takes the low word first, so the revision goes into the high word. That word has 16
    // bits, hence the remainder.
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, kVekRevision % 65536));
    // The number is also written out, so a change of revision has to be made here as well.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), 23884);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 3));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3u);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x4u);
    EXPECT_EQ(fixed->dwFileType, 1u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    WORD *translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translation), &length));
    // Four bytes are exactly one pair of language and code page. Put together in hexadecimal, the
    // pair is the string table's name in the query below, 040904E4, so these have to change
    // together.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04E4);

    wchar_t *description = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\FileDescription",
                               reinterpret_cast<void **>(&description), &length));
    EXPECT_EQ(narrow(description), row->description);
  }
}

// Parses the raw resource because the version functions look values up by name and would not show
// the order of the entries.
TEST(VersionBlock, StringTableEntriesInOrderWithTheirTerminators) {
  for (const auto &[row, path] : installedPrograms()) {
    if (!row->description)
      continue;
    SCOPED_TRACE(narrow(path));
    Image image(path);
    std::string block = image.resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(block.empty()) << "a version block in English (United States)";
    VersionEntry root = readEntry(block, 0);
    EXPECT_EQ(root.key, L"VS_VERSION_INFO");
    // Asserted and not just expected, because the entries are indexed directly afterwards.
    ASSERT_EQ(root.children.size(), 2u);
    const VersionEntry &strings = root.children[0];
    EXPECT_EQ(strings.key, L"StringFileInfo");
    ASSERT_EQ(strings.children.size(), 1u);
    const VersionEntry &table = strings.children[0];
    EXPECT_EQ(table.key, L"040904E4");
    const std::vector<std::pair<std::wstring, std::string>> expected = {
        {L"FileDescription", row->description},
        {L"FileVersion", fileVersionText()},
        {L"LegalCopyright", ""},  // any notice
        {L"Vek Version", fileVersionText()},
        {L"Project info", kVekReportAddress},  // the address batch help gives
    };
    ASSERT_EQ(table.children.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); i++) {
      const VersionEntry &entry = table.children[i];
      EXPECT_EQ(entry.key, expected[i].first);
      // Has to come before back(), which needs at least one character.
      ASSERT_FALSE(entry.text.empty()) << narrow(entry.key);
      EXPECT_EQ(entry.text.back(), L'\0') << narrow(entry.key) << " keeps its terminator";
      std::string text = narrow(entry.text.substr(0, entry.text.size() - 1));
      // An empty expectation stands for any text longer than 10 characters, so the wording of the
      // notice is free.
      if (expected[i].second.empty()) {
        EXPECT_GT(text.size(), 10u) << narrow(entry.key);
      } else {
        EXPECT_EQ(text, expected[i].second) << narrow(entry.key);
      }
    }
    EXPECT_EQ(root.children[1].key, L"VarFileInfo");
  }
}

// Compares whole resources byte for byte, so the two programs at the top of bin have to be built
// with the same version data and icons as the one in x64.
TEST(VersionBlock, DispatcherShowsTheSameAsTheMainProgram) {
  Image main(home() + L"\\bin\\x64\\Vek.exe");
  std::string version = main.resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1));
  std::string group = main.resource(kGroupIcon, L"VEK");
  // Two missing blocks would also compare equal; this makes sure there is something to compare.
  ASSERT_FALSE(version.empty());
  for (const wchar_t *top : {L"\\bin\\Vek.exe", L"\\bin\\Vekscript.exe"}) {
    Image fe(home() + top);
    EXPECT_EQ(fe.resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1)), version) << narrow(top);
    EXPECT_EQ(fe.resource(kGroupIcon, L"VEK"), group) << narrow(top);
    for (int id = 1; id <= 5; id++)
      EXPECT_EQ(fe.resource(kIcon, MAKEINTRESOURCEW(id)),
                main.resource(kIcon, MAKEINTRESOURCEW(id)));
  }
}

#pragma pack(push, 2)
struct GroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// Packed to two bytes because the entries are stored back to back in 14 bytes. Natural alignment
// would pad the structure to 16, and every entry after the first would be read from the wrong
// place.
struct GroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  // The number of the separate icon resource that holds the picture itself.
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupEntry) == 14);

/// Checks one icon image: the PNG of 256 x 256 with alpha, or a 32-bit bitmap
/// of size x size with its mask.
void expectImage(const std::string &image, int size) {
  if (size == 256) {
    // The 8 bytes of the signature and the whole first chunk: 4 of length, 4 of type, 13 of data
    // and 4 of checksum.
    ASSERT_GE(image.size(), 33u);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(image.substr(12, 4), "IHDR");
    // PNG stores numbers with the high byte first: 00 00 01 00 is 256. The cast to unsigned char
    // keeps bytes from 0x80 up from turning negative before they are shifted.
    auto be32 = [&](std::size_t at) {
      auto b = [&](std::size_t i) { return static_cast<unsigned char>(image[at + i]); };
      return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    };
    EXPECT_EQ(be32(16), 256);
    EXPECT_EQ(be32(20), 256);
    EXPECT_EQ(image[24], 8) << "bits per channel";
    EXPECT_EQ(image[25], 6) << "colour with alpha";
    return;
  }
  ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof header);
  EXPECT_EQ(header.biSize, sizeof header);
  EXPECT_EQ(header.biWidth, size);
  // An icon's bitmap header counts the rows of the colours and of the mask together, so an image
  // of 48 rows says 96.
  EXPECT_EQ(header.biHeight, 2 * size) << "colours and mask";
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  // The mask has one bit per pixel, and its rows are filled up to 32 bits: 24 pixels take 4 bytes,
  // 48 take 8. An image of 48 is therefore 40 + 9216 + 384 = 9640 bytes long.
  std::size_t maskRow = (size + 31) / 32 * 4;
  EXPECT_EQ(image.size(), sizeof header + size * size * 4u + maskRow * size);
}

TEST(IconGroup, OneGroupOfFiveImagesPerProgram) {
  // The order matters: position i belongs to the group's entry i and to the icon numbered i + 1.
  const int sizes[] = {256, 48, 32, 24, 16};
  for (const auto &[row, path] : installedPrograms()) {
    SCOPED_TRACE(narrow(path));
    Image image(path);
    if (!row->description) {
      EXPECT_TRUE(resourceNames(image, kGroupIcon).empty()) << "open has no icon";
      EXPECT_TRUE(resourceNames(image, kIcon).empty());
      continue;
    }
    EXPECT_EQ(resourceNames(image, kGroupIcon), std::set<std::wstring>{row->icon});
    EXPECT_EQ(resourceNames(image, kIcon),
              (std::set<std::wstring>{L"#1", L"#2", L"#3", L"#4", L"#5"}));
    std::string group = image.resource(kGroupIcon, row->icon);
    // 6 bytes of header and five entries of 14 make 76; with the size settled, the copies below
    // stay inside the string.
    ASSERT_EQ(group.size(), sizeof(GroupHeader) + 5 * sizeof(GroupEntry));
    GroupHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.reserved, 0);
    EXPECT_EQ(header.type, 1) << "icons";
    ASSERT_EQ(header.count, 5);
    for (int i = 0; i < 5; i++) {
      GroupEntry entry;
      std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
      // A byte cannot hold 256, so the icon format writes that edge as 0.
      int edge = sizes[i] == 256 ? 0 : sizes[i];
      EXPECT_EQ(entry.width, edge) << i;
      EXPECT_EQ(entry.height, edge) << i;
      EXPECT_EQ(entry.colours, 0);
      EXPECT_EQ(entry.planes, 1);
      EXPECT_EQ(entry.bitCount, 32);
      EXPECT_EQ(entry.id, i + 1);
      std::string picture = image.resource(kIcon, MAKEINTRESOURCEW(entry.id));
      // The group repeats the picture's length, which has to agree with the resource it names.
      EXPECT_EQ(entry.bytes, picture.size()) << i;
      expectImage(picture, sizes[i]);
    }
  }
}

/// The optional header of a 64-bit image, read from its file.
std::optional<IMAGE_OPTIONAL_HEADER64> optionalHeader(const std::wstring &path) {
  std::string file = read_file(path);
  // The DOS header is 0x40 bytes long, and its last four bytes, at 0x3C, give the offset of the PE
  // headers.
  if (file.size() < 0x40)
    return std::nullopt;
  LONG at;
  std::memcpy(&at, file.data() + 0x3C, sizeof at);
  if (file.size() < at + sizeof(IMAGE_NT_HEADERS64))
    return std::nullopt;
  IMAGE_NT_HEADERS64 headers;
  std::memcpy(&headers, file.data() + at, sizeof headers);
  // The machine is checked before the optional header is handed out, because a 32-bit image lays
  // that header out differently.
  if (headers.Signature != IMAGE_NT_SIGNATURE ||
      headers.FileHeader.Machine != IMAGE_FILE_MACHINE_AMD64)
    return std::nullopt;
  return headers.OptionalHeader;
}

#if VEK_CET_COMPAT
/// The extended DLL characteristics of an image (its debug directory's entry
/// of that type), or nothing when it has no such entry.
std::optional<DWORD> extendedDllCharacteristics(const std::wstring &path) {
  constexpr DWORD kExDllCharacteristics = 20;  // IMAGE_DEBUG_TYPE_EX_DLLCHARACTERISTICS
  std::string file = read_file(path);
  auto header = optionalHeader(path);
  // A header that was returned also proves that the file is long enough for the same reads to be
  // repeated below without new checks.
  if (!header)
    return std::nullopt;
  LONG at;
  std::memcpy(&at, file.data() + 0x3C, sizeof at);
  IMAGE_NT_HEADERS64 headers;
  std::memcpy(&headers, file.data() + at, sizeof headers);
  const IMAGE_DATA_DIRECTORY &debug = header->DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG];
  // The directory's file offset, from the section that holds its address.
  std::size_t sections = at + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                         headers.FileHeader.SizeOfOptionalHeader;
  // Stays empty when no section holds the directory, which also covers an image without one as
  // long as address 0 lies in no section.
  std::optional<std::size_t> offset;
  for (WORD i = 0; i < headers.FileHeader.NumberOfSections; i++) {
    IMAGE_SECTION_HEADER section;
    if (file.size() < sections + (i + 1) * sizeof section)
      return std::nullopt;
    std::memcpy(&section, file.data() + sections + i * sizeof section, sizeof section);
    // The directory is given by its address in memory, while the file is laid out by section. With
    // a section at 0x3000 stored at 0x1A00, the address 0x3010 becomes the offset 0x1A10. Only the
    // part of a section that is stored in the file counts.
    if (debug.VirtualAddress >= section.VirtualAddress &&
        debug.VirtualAddress < section.VirtualAddress + section.SizeOfRawData)
      offset = debug.VirtualAddress - section.VirtualAddress + section.PointerToRawData;
  }
  if (!offset || file.size() < *offset + debug.Size)
    return std::nullopt;
  for (DWORD i = 0; i < debug.Size / sizeof(IMAGE_DEBUG_DIRECTORY); i++) {
    IMAGE_DEBUG_DIRECTORY entry;
    std::memcpy(&entry, file.data() + *offset + i * sizeof entry, sizeof entry);
    DWORD value;
    // An entry's data is located by its file offset, so no translation through the sections is
    // needed. Entries of other types, or too short for the value, are passed over.
    if (entry.Type != kExDllCharacteristics || entry.SizeOfData < sizeof value ||
        file.size() < entry.PointerToRawData + sizeof value)
      continue;
    std::memcpy(&value, file.data() + entry.PointerToRawData, sizeof value);
    return value;
  }
  return std::nullopt;
}
#endif

TEST(ImageSettings, SubsystemStackHeapAndAddressSpace) {
  for (const auto &[row, path] : installedPrograms()) {
    SCOPED_TRACE(narrow(path));
    auto header = optionalHeader(path);
    ASSERT_TRUE(header) << "a 64-bit x86-64 image";
    EXPECT_EQ(header->Subsystem,
              row->gui ? IMAGE_SUBSYSTEM_WINDOWS_GUI : IMAGE_SUBSYSTEM_WINDOWS_CUI);
    // The main thread's stack is fixed in the image when it is linked, so the row's value has to
    // match the program's link settings.
    EXPECT_EQ(header->SizeOfStackReserve, row->stack);
    EXPECT_EQ(header->SizeOfStackCommit, 4096u);
    EXPECT_EQ(header->SizeOfHeapReserve, kMiB);
    // Only these three bits are required; the mask lets an image carry others as well.
    WORD wanted = IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA | IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE |
                  IMAGE_DLLCHARACTERISTICS_NX_COMPAT;
    EXPECT_EQ(header->DllCharacteristics & wanted, wanted);
  }
}

// Marked for hardware shadow stacks (CET), where the linker can say so (lld;
// GNU ld 2.40 cannot), and kept through strip and objcopy.
TEST(ImageSettings, ShadowStackCompatible) {
#if VEK_CET_COMPAT
  constexpr DWORD kCetCompat = 0x01;  // IMAGE_DLLCHARACTERISTICS_EX_CET_COMPAT
  for (const auto &[row, path] : installedPrograms()) {
    SCOPED_TRACE(narrow(path));
    auto characteristics = extendedDllCharacteristics(path);
    ASSERT_TRUE(characteristics) << "no extended DLL characteristics in the debug directory";
    // Masked so that further characteristics in the same value do not fail the test.
    EXPECT_EQ(*characteristics & kCetCompat, kCetCompat);
  }
#else
  // Reported as skipped and not as passed, so the results show that the mark was not checked.
  GTEST_SKIP() << "this build's linker does not mark images for shadow stacks";
#endif
}

}  // namespace
