#include "vekfe_engine.h"

#include <cstring>

bool fe_target_loads_engine(bool script, int cmdarg, int argc, char **argv) {
  if (script)
    return true;
  for (int i = cmdarg; i < argc; i++)
    if (std::strcmp(argv[i], "CMD") == 0)
      return false;
  return true;
}

std::vector<std::string> engine_library_paths(std::string_view home, std::string_view arch) {
  std::vector<std::string> paths;
  for (std::string_view library : kEngineLibraries) {
    std::string path(home);
    path += "\\bin\\";
    path += arch;
    path += '\\';
    path += library;
    paths.push_back(std::move(path));
  }
  return paths;
}

std::string engine_missing_message(std::string_view target,
                                   const std::vector<std::string> &missing) {
  std::string message;
  for (const std::string &library : missing)
    message += "the engine library " + library + " is missing\n";
  message += std::string(target) +
             (missing.size() == 1 ? " cannot run without it" : " cannot run without them");
  message += ": this installation is incomplete\n";
  message += "repair or reinstall Vek: run its installer again, or unpack its ZIP again\n";
  return message;
}
