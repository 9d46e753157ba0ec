// The architecture dispatcher as installed at the top of bin (as Vek.exe and
// Vekscript.exe), in copied trees whose architecture programs record how they
// were started.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "frontend_testing.h"
#include "hostile.h"
#include "process.h"
#include "record.h"
#include "text.h"
#include "trees.h"

namespace {

using Strings = std::vector<std::string>;

/// A copy of the plain tree named name whose Vek.exe and Vekscript.exe of
/// bin\x64 and bin\i386 are the recording program; bin\i386 has the engine's
/// libraries too.
struct DispatchTree {
  std::wstring home;
  std::wstring record;
  explicit DispatchTree(const std::wstring &name = L"Vek") {
    home = scratch_dir(L"\\" + name);
    copy_tree(tree_home(Home::Plain), home);
    for (const wchar_t *arch : {L"x64", L"i386"})
      for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
        copy_file(recorder_exe(), home + L"\\bin\\" + arch + L"\\" + program);
    for (const wchar_t *library : {L"Vek.dll", L"Vekgraphapp.dll"})
      copy_file(target(L"x64", library), target(L"i386", library));
    record = home + L"\\record.txt";
  }
  std::wstring top(const wchar_t *name) const { return home + L"\\bin\\" + name; }
  std::wstring target(const wchar_t *arch, const wchar_t *name) const {
    return home + L"\\bin\\" + arch + L"\\" + name;
  }
  RunOptions options(const std::wstring &status = L"0") const {
    RunOptions o;
    o.env = {{L"VEK_RECORD", record}, {L"VEK_RECORD_STATUS", status}, {L"VEK_ARCH", std::nullopt}};
    return o;
  }
  RunOptions withArch(const std::wstring &vekArch) const {
    RunOptions o = options();
    o.env.back().second = vekArch;
    return o;
  }
  std::vector<Record> records() const { return read_records(record); }
  /// Deletes the record file so that the next run's record stands alone.
  void forget() const { DeleteFileW(record.c_str()); }
};

std::wstring longForm(const std::wstring &path) {
  std::wstring buffer(32768, L'\0');
  DWORD n = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n > 0 && n < buffer.size() ? n : 0);
  return buffer.empty() ? path : buffer;
}

/// The one program the dispatcher started and the arguments it received.
void expectStarted(const DispatchTree &tree, const std::wstring &program, const Strings &args,
                   const std::string &label) {
  auto records = tree.records();
  ASSERT_EQ(records.size(), 1u) << label;
  EXPECT_EQ(_wcsicmp(longForm(widen(records[0].module)).c_str(), longForm(program).c_str()), 0)
      << label << ": started " << records[0].module;
  Strings expected = {records[0].argv.at(0)};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(records[0].argv, expected) << label;
  EXPECT_EQ(records[0].wargv, expected) << label;
}

std::string usage(const std::string &name) {
  return "Usage: " + name +
         " [command args]\n\nwhere 'command args' can be\n\n"
         "  --arch n   for n=i386, x64, 32 or 64\n  any other arguments listed by " +
         name + " --arch x64 --help\n";
}

TEST(VekfeTarget, ChosenFromTheProgramNameAsWritten) {
  DispatchTree tree;
  // The first word of the command line is the name; the file run is the same.
  struct {
    std::wstring argv0;
    const wchar_t *top;
    const wchar_t *target;
  } cases[] = {
      {tree.top(L"Vek.exe"), L"Vek.exe", L"Vek.exe"},
      {tree.top(L"Vekscript.exe"), L"Vekscript.exe", L"Vekscript.exe"},
      {tree.top(L"VEKSCRIPT.EXE"), L"Vekscript.exe", L"Vekscript.exe"},
      {L"vekscript", L"Vekscript.exe", L"Vekscript.exe"},
      {L"Vekscript.bat", L"Vekscript.exe", L"Vek.exe"},
      {L"vek", L"Vekscript.exe", L"Vek.exe"},
  };
  for (const auto &c : cases) {
    tree.forget();
    RunResult r = run_line(quote_for_test(c.argv0) + L" one \"two words\"", tree.options(),
                           tree.top(c.top));
    ASSERT_EQ(r.status, 0u) << narrow(c.argv0) << r.err;
    expectStarted(tree, tree.target(L"x64", c.target), {"one", "two words"}, narrow(c.argv0));
  }
  // Run as its own file under a name without extension, too.
  tree.forget();
  RunResult bare = run_line(quote_for_test(tree.home + L"\\bin\\vekscript") + L" x",
                            tree.options());
  ASSERT_EQ(bare.status, 0u) << bare.err;
  expectStarted(tree, tree.target(L"x64", L"Vekscript.exe"), {"x"}, "bin\\vekscript");
}

TEST(VekfeArch, OptionAsFirstArgument) {
  DispatchTree tree;
  struct {
    Strings args;
    const wchar_t *arch;
    Strings passed;
  } cases[] = {
      {{"--arch", "32", "a"}, L"i386", {"a"}},
      {{"--arch", "i386"}, L"i386", {}},
      {{"--arch", "64", "--arch", "32"}, L"x64", {"--arch", "32"}},
      {{"--arch", "x64", "script.Vek"}, L"x64", {"script.Vek"}},
      // Not the option: passed on, and VEK_ARCH decides.
      {{"--arch=x64"}, L"i386", {"--arch=x64"}},
      {{"a", "--arch", "64"}, L"i386", {"a", "--arch", "64"}},
  };
  for (const auto &c : cases) {
    for (const wchar_t *name : {L"Vek.exe", L"Vekscript.exe"}) {
      tree.forget();
      std::string label = narrow(name) + " " + c.args[0];
      // VEK_ARCH is not read when the first argument is --arch, and loses otherwise.
      RunResult r = run(tree.top(name), c.args, tree.withArch(L"/i386"));
      ASSERT_EQ(r.status, 0u) << label << r.err;
      expectStarted(tree, tree.target(c.arch, name), c.passed, label);
    }
  }
}

TEST(VekfeArch, VekArchWithOrWithoutItsLeadingCharacter) {
  // The utility commands' "/x64", a value written by hand, and one whose
  // first character is a blank: each starts the x64 program.
  DispatchTree tree;
  for (const wchar_t *value : {L"/x64", L"\\x64", L"x64", L" x64"})
    for (const wchar_t *name : {L"Vek.exe", L"Vekscript.exe"}) {
      tree.forget();
      std::string label = narrow(name) + " VEK_ARCH=" + narrow(value);
      RunResult r = run(tree.top(name), {"a b"}, tree.withArch(value));
      ASSERT_EQ(r.status, 0u) << label << r.err;
      expectStarted(tree, tree.target(L"x64", name), {"a b"}, label);
    }
}

TEST(VekfeArch, RefusedValueAndMissingValue) {
  DispatchTree tree;
  for (const char *value : {"amd64", "X64", "", "i386i386i"}) {
    RunResult r = run(tree.top(L"Vek.exe"), {"--arch", value, "x"}, tree.options());
    EXPECT_EQ(r.status, 1u) << value;
    EXPECT_EQ(r.err, "valid values for --arch are i386, x64, 32, 64\n") << value;
    EXPECT_EQ(r.out, "");
  }
  RunResult alone = run(tree.top(L"Vekscript.exe"), {"--arch"}, tree.options());
  EXPECT_EQ(alone.status, 0u);
  EXPECT_EQ(alone.err, usage(narrow(tree.top(L"Vekscript.exe"))));
  EXPECT_TRUE(tree.records().empty()) << "nothing is started";
}

TEST(VekfeArch, FromVekArchWithoutItsLeadingSeparator) {
  DispatchTree tree;
  struct {
    const wchar_t *value;
    const wchar_t *arch;
  } cases[] = {{L"/x64", L"x64"}, {L"/i386", L"i386"}, {L"\\i386", L"i386"},
               {L"", L"x64"},     {L"x64", L"x64"},    {L"i386", L"i386"}};
  for (const auto &c : cases) {
    tree.forget();
    RunResult r = run(tree.top(L"Vek.exe"), {"x"}, tree.withArch(c.value));
    ASSERT_EQ(r.status, 0u) << narrow(c.value) << r.err;
    expectStarted(tree, tree.target(c.arch, L"Vek.exe"), {"x"}, narrow(c.value));
  }
}

TEST(VekfeArch, MissingArchitectureIsNotInstalledInThisHome) {
  // The installed tree has no i386 folder; a long VEK_ARCH keeps nine characters.
  std::wstring plain = tree_home(Home::Plain);
  RunResult r = run(plain + L"\\bin\\Vek.exe", {"--arch", "32", "x"});
  EXPECT_EQ(r.status, 9009u);
  EXPECT_EQ(r.err, "architecture i386 is not installed in this home: " + narrow(plain) +
                       "\\bin\\i386 is missing\ninstalled in this home: x64\n");

  // What this home has: the folders of bin that hold the program, not those
  // that lack it, nor a file.
  DispatchTree tree;
  copy_file(recorder_exe(), tree.target(L"arm64", L"Vek.exe"));
  make_dirs(tree.home + L"\\bin\\empty");
  write_file(tree.home + L"\\bin\\file", "not a folder\n");
  r = run(tree.top(L"Vek.exe"), {"x"}, tree.withArch(L"/i386abcdefghij"));
  EXPECT_EQ(r.status, 9009u);
  EXPECT_EQ(r.err, "architecture i386abcde is not installed in this home: " + narrow(tree.home) +
                       "\\bin\\i386abcde is missing\ninstalled in this home: arm64, i386, x64\n");
  // The folder is there, its program is not.
  DeleteFileW(tree.target(L"i386", L"Vekscript.exe").c_str());
  r = run(tree.top(L"Vekscript.exe"), {"--arch", "i386"}, tree.options());
  EXPECT_EQ(r.status, 9009u);
  EXPECT_EQ(r.err, "architecture i386 is not installed in this home: " +
                       narrow(tree.target(L"i386", L"Vekscript.exe")) +
                       " is missing\ninstalled in this home: x64\n");
  // A folder where the program should be is no program either: not started.
  make_dirs(tree.target(L"i386", L"Vekscript.exe"));
  r = run(tree.top(L"Vekscript.exe"), {"--arch", "i386"}, tree.options());
  EXPECT_EQ(r.status, 9009u);
  EXPECT_EQ(r.err, "architecture i386 is not installed in this home: " +
                       narrow(tree.target(L"i386", L"Vekscript.exe")) +
                       " is missing\ninstalled in this home: x64\n");
  EXPECT_TRUE(tree.records().empty());
}

// A tree without its engine used to end with the loader's bare 53 (Windows'
// box, and nothing on a console): the dispatcher names what is missing.
TEST(VekfeEngine, MissingEngineLibraryIsNamedAndNothingStarts) {
  DispatchTree tree;
  struct {
    const wchar_t *library;
    const wchar_t *top;
    Strings args;
  } cases[] = {
      {L"Vek.dll", L"Vek.exe", {"--vanilla"}},
      {L"Vekgraphapp.dll", L"Vekscript.exe", {"CMD", "x"}},
  };
  for (const auto &c : cases) {
    std::wstring library = tree.target(L"x64", c.library);
    std::wstring aside = library + L".aside";
    ASSERT_TRUE(MoveFileW(library.c_str(), aside.c_str()));
    RunResult r = run(tree.top(c.top), c.args, tree.options());
    EXPECT_EQ(r.status, 31u) << narrow(c.library);
    EXPECT_EQ(r.err, "the engine library " + narrow(library) + " is missing\n" +
                         narrow(tree.target(L"x64", c.top)) +
                         " cannot run without it: this installation is incomplete\n"
                         "repair or reinstall Vek: run its installer again, or unpack its ZIP "
                         "again\n");
    EXPECT_TRUE(tree.records().empty()) << narrow(c.library);
    ASSERT_TRUE(MoveFileW(aside.c_str(), library.c_str()));
  }
  // The architecture's own folder is the one looked in.
  std::wstring i386 = tree.target(L"i386", L"Vek.dll");
  ASSERT_TRUE(DeleteFileW(i386.c_str()));
  RunResult r = run(tree.top(L"Vekscript.exe"), {"--arch", "32", "s"}, tree.options());
  EXPECT_EQ(r.status, 31u);
  EXPECT_NE(r.err.find(narrow(i386) + " is missing\n"), std::string::npos) << r.err;
  EXPECT_TRUE(tree.records().empty());
  EXPECT_EQ(run(tree.top(L"Vekscript.exe"), {"s"}, tree.options()).status, 0u);
  expectStarted(tree, tree.target(L"x64", L"Vekscript.exe"), {"s"}, "x64 still has its engine");
}

// A command may run another program than the engine (open, a tool): the
// dispatcher leaves that to the command dispatcher and starts Vek.
TEST(VekfeEngine, CommandsStartWithoutTheEngineLibraries) {
  DispatchTree tree;
  for (const wchar_t *library : {L"Vek.dll", L"Vekgraphapp.dll"})
    ASSERT_TRUE(DeleteFileW(tree.target(L"x64", library).c_str()));
  RunResult r = run(tree.top(L"Vek.exe"), {"CMD", "open", "x.txt"}, tree.options());
  EXPECT_EQ(r.status, 0u) << r.err;
  expectStarted(tree, tree.target(L"x64", L"Vek.exe"), {"CMD", "open", "x.txt"}, "CMD open");
}

// The installed chain in a home with blanks and non-ASCII characters (the
// message names it in its short form, as the dispatcher finds it).
TEST(VekfeEngine, InstalledTreeWithoutItsEngineSaysSo) {
  std::wstring home = scratch_dir(L"\\" + widen("Vëk Jürgen"));
  copy_tree(tree_home(Home::NonAscii), home);
  std::wstring library = home + L"\\bin\\x64\\Vek.dll";
  ASSERT_TRUE(DeleteFileW(library.c_str()));
  RunResult r = run(home + L"\\bin\\Vek.exe", {"-e", "quit 5"});
  EXPECT_EQ(r.status, 31u);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("the engine library ")) << r.err;
  EXPECT_NE(r.err.find("\\bin\\x64\\Vek.dll is missing\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("repair or reinstall Vek"), std::string::npos) << r.err;
}

/// Runs a top program of tree so that a chain of dispatchers starting each
/// other cannot flood the machine: when the run has not ended after a few
/// seconds, the top programs are renamed, the next start in the chain fails
/// and the chain unwinds.
RunResult fencedRun(const DispatchTree &tree, const wchar_t *name, const RunOptions &options) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool fenced = false;
  std::thread fence([&] {
    if (WaitForSingleObject(done, 10000) != WAIT_TIMEOUT)
      return;
    fenced = true;
    for (const wchar_t *top : {L"Vek.exe", L"Vekscript.exe"})
      MoveFileW(tree.top(top).c_str(), (tree.top(top) + L".fenced").c_str());
  });
  RunResult r = run(tree.top(name), {"x"}, options);
  SetEvent(done);
  fence.join();
  CloseHandle(done);
  EXPECT_FALSE(fenced) << "the dispatcher kept starting itself";
  return r;
}

TEST(VekfeSelf, VekArchLeadingBackIsRefusedBeforeAnythingStarts) {
  DispatchTree tree;
  for (const wchar_t *name : {L"Vek.exe", L"Vekscript.exe"})
    for (const wchar_t *value : {L"/", L"a/", L"/.", L".", L"/..", L"/..\\..\\zz"}) {
      RunResult r = fencedRun(tree, name, tree.withArch(value));
      EXPECT_EQ(r.status, 1u) << narrow(value);
      EXPECT_EQ(r.err,
                "VEK_ARCH=" + narrow(value) + " names no architecture folder (such as /x64)\n");
    }
  EXPECT_TRUE(tree.records().empty());
}

TEST(VekfeSelf, TargetThatIsItsOwnFileIsNotStarted) {
  // The architecture's programs are further names of the top program's file.
  DispatchTree tree;
  for (const wchar_t *name : {L"Vek.exe", L"Vekscript.exe"}) {
    std::wstring target = tree.target(L"x64", name);
    ASSERT_TRUE(DeleteFileW(target.c_str()));
    ASSERT_TRUE(CreateHardLinkW(target.c_str(), tree.top(name).c_str(), nullptr));
    RunResult r = fencedRun(tree, name, tree.options());
    EXPECT_EQ(r.status, 1u) << narrow(name) << r.err;
    EXPECT_EQ(r.err, "not started: " + narrow(target) + " is this program itself\n");
  }
  EXPECT_TRUE(tree.records().empty());
}

TEST(VekfeUsage, HelpTextExactlyWithTheDefaultArchitecture) {
  DispatchTree tree;
  for (const wchar_t *name : {L"Vek.exe", L"Vekscript.exe"}) {
    RunResult r = run(tree.top(name), {"--help", "ignored"}, tree.withArch(L"/i386"));
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.err, usage(narrow(tree.top(name))));
    EXPECT_EQ(r.out, "");
  }
  // The name is printed as the caller wrote it.
  RunResult named = run_line(L"vek --help", tree.options(), tree.top(L"Vek.exe"));
  EXPECT_EQ(named.err, usage("vek"));
  // Only the exact first argument is the option.
  RunResult later = run(tree.top(L"Vek.exe"), {"x", "--help"}, tree.options());
  EXPECT_EQ(later.status, 0u) << later.err;
  expectStarted(tree, tree.target(L"x64", L"Vek.exe"), {"x", "--help"}, "x --help");
  EXPECT_EQ(later.err, "");
}

/// Arguments that the command interpreter would have changed or split.
/// With "CMD" among them, which only clears the interactive flag.
const Strings kHostileArguments = [] {
  auto args = hostile_arguments();
  args.push_back("CMD");
  return args;
}();

TEST(VekfeArguments, ReachTheTargetUnchangedInEveryHome) {
  for (const wchar_t *name : {L"Vek", L"Vek Home", L"V\u00ebk-J\u00fcrgen"}) {
    DispatchTree tree(name);
    for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"}) {
      tree.forget();
      RunResult r = run(tree.top(program), kHostileArguments, tree.options());
      ASSERT_EQ(r.status, 0u) << r.err;
      expectStarted(tree, tree.target(L"x64", program), kHostileArguments,
                    narrow(name) + " " + narrow(program));
      EXPECT_FALSE(file_exists(tree.home + L"\\bin\\injected.txt"));
      EXPECT_FALSE(file_exists(tree.home + L"\\bin\\x64\\injected.txt"));
    }
  }
}

TEST(VekfeArguments, LineIsTheInterpretersFormWithoutItsOuterQuotes) {
  DispatchTree tree;
  run(tree.top(L"Vek.exe"), {"--vanilla", "my file.txt", ""}, tree.options());
  run(tree.top(L"Vekscript.exe"), {}, tree.options());
  auto records = tree.records();
  ASSERT_EQ(records.size(), 2u);
  std::string home = narrow(tree.home);
  EXPECT_EQ(records[0].cmdline,
            "\"" + home + "\\bin\\x64\\Vek.exe\" \"--vanilla\" \"my file.txt\" \"\"");
  EXPECT_EQ(records[1].cmdline, "\"" + home + "\\bin\\x64\\Vekscript.exe\"");
}

TEST(VekfeArguments, LineBoundIs9999Characters) {
  DispatchTree tree;
  // What the child receives is the line without its two outer quotes.
  run(tree.top(L"Vek.exe"), {"a"}, tree.options());
  ASSERT_EQ(tree.records().size(), 1u);
  std::size_t withOne = tree.records()[0].cmdline.size() + 2;
  std::string fits(9999 - withOne + 1, 'a');
  for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"}) {
    std::string arg = program == std::wstring(L"Vek.exe") ? fits : fits.substr(6);
    tree.forget();
    RunResult exact = run(tree.top(program), {arg}, tree.options());
    ASSERT_EQ(exact.status, 0u) << exact.err;
    ASSERT_EQ(tree.records().size(), 1u);
    EXPECT_EQ(tree.records()[0].cmdline.size() + 2, 9999u);
    EXPECT_EQ(tree.records()[0].argv.at(1), arg);

    tree.forget();
    RunResult over = run(tree.top(program), {arg + "a"}, tree.options());
    EXPECT_EQ(over.status, 27u);
    EXPECT_EQ(over.err, "command line too long\n");
    EXPECT_TRUE(tree.records().empty()) << "nothing is started";
  }
}

TEST(VekfeStatus, ChildsStatusPassesThroughWhole) {
  DispatchTree tree;
  for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
    for (const wchar_t *status : {L"0", L"1", L"27", L"255", L"256", L"9009", L"65536", L"-1"}) {
      RunResult r = run(tree.top(program), {"x"}, tree.options(status));
      EXPECT_EQ(r.status, static_cast<unsigned long>(std::stol(status)))
          << narrow(program) << " " << narrow(status);
    }
}

TEST(VekfeHome, ProgramTooHighUpIsAnInstallationProblem) {
  // Directly under a drive root there is no home two levels up: the box, then 1.
  std::wstring exe = L"C:\\vekfe_top_level.exe";
  copy_file(tree_home(Home::Plain) + L"\\bin\\Vek.exe", exe);
  EXPECT_EQ(run(exe, {}).status, 1u);
  DeleteFileW(exe.c_str());
}

TEST(VekfeChain, TopVekReachesTheTerminalFrontEnd) {
  // bin\Vek.exe -> bin\x64\Vek.exe -> Vekterm with the stand-in engine.
  Traced t;
  RunResult r = run(tree_home(Home::NonAscii) + L"\\bin\\Vek.exe",
                    {"--vanilla", "-e", "show \xc3\xbc", "-e", "quit 7"}, t.options);
  EXPECT_EQ(r.status, 7u) << r.err;
  EXPECT_EQ(r.out, "> show \xc3\xbc\n\xc3\xbc\n> quit 7\n");
  auto calls = t.calls();
  const TraceCall *options = find_call(calls, "cmdlineoptions");
  ASSERT_NE(options, nullptr);
  auto args = options->all("arg");
  ASSERT_EQ(args.size(), 6u);
  // The dispatcher names Vekterm with forward slashes below the home.
  EXPECT_EQ(widen(args[0]), tree_home(Home::NonAscii) + L"/bin/x64/Vekterm.exe");
  EXPECT_EQ(Strings(args.begin() + 1, args.end()),
            (Strings{"--vanilla", "-e", "show \xc3\xbc", "-e", "quit 7"}));
}

}  // namespace
