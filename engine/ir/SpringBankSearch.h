// Where a program of ours looks for the spring bank file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VEN::IR
{
class SpringBankFile;

// In order: the folder of the program or plug-in library this code is linked
// into, then share/ze-rvb beside it (an installation moved whole), the data
// folder it was installed to, the user's and the system's data folders
// (XDG_DATA_HOME or ~/.local/share, XDG_DATA_DIRS, /usr/local/share,
// /usr/share; each with ze-rvb/), and last the build tree it was built in,
// so tests and hosts started from there need nothing set.
std::vector<std::string> springBankFolders();

// The first bank in `folders` that opens and checks; otherwise one that is
// not open and says which file it wanted, where it looked and, if a copy was
// found but cannot be used, why.
std::unique_ptr<SpringBankFile> findSpringBank (const std::vector<std::string>& folders);
} // namespace VEN::IR
