/*
 * Builds the ordered, duplicate-free list of absolute folders to search for the spring bank, and
 * opens the first copy that passes SpringBankFile::open. The folders come from where the running
 * module's file lives, the installed and build folders compiled in, and the XDG environment
 * variables. findSpringBank walks them in order; when none opens, it turns the first refused
 * copy's problem, or the absence of any copy, into one sentence that also lists every folder
 * looked in.
 */
#include "SpringBankSearch.h"

#include "SpringBankFile.h"
#include "SpringBankFormat.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

namespace VEN::IR
{
namespace
{
    // The file of the program or shared library this function is part of.
    std::string moduleFile()
    {
        Dl_info info {};
        link_map* module = nullptr;
        // Passing the address of moduleFile itself makes dladdr1 name the module that contains
        // this code, so a plug-in library finds its own file and not the host's.
        if (dladdr1 (reinterpret_cast<void*> (&moduleFile), &info, reinterpret_cast<void**> (&module), RTLD_DL_LINKMAP) == 0)
            return {};

        // For the main program the loader gives its argv[0], which may be a
        // bare name found on the PATH.
        const bool isProgram = module == nullptr || module->l_name == nullptr || module->l_name[0] == '\0';
        const char* name = isProgram ? "/proc/self/exe" : info.dli_fname;
        char resolved[PATH_MAX];
        // realpath follows links, so the folder is where the file really lies; on failure the
        // result is empty, which springBankFolders skips.
        return name != nullptr && ::realpath (name, resolved) != nullptr ? std::string (resolved) : std::string();
    }

    std::string folderOf (const std::string& file)
    {
        const auto slash = file.rfind ('/');
        // A file at the root keeps "/" as its folder, so "/x" gives "/"; a name with no slash
        // gives "".
        return slash == std::string::npos ? std::string() : file.substr (0, std::max<std::size_t> (slash, 1));
    }

    std::string environment (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? value : "";
    }

    // Absolute entries of a colon-separated list, as XDG asks.
    std::vector<std::string> absoluteEntries (const std::string& list)
    {
        std::vector<std::string> entries;
        std::size_t start = 0;
        // Using <= lets the entry after the last colon be read; empty and relative entries are
        // dropped, so "/a::b:/c" gives "/a" and "/c".
        while (start <= list.size())
        {
            const auto end = std::min (list.find (':', start), list.size());
            if (end > start && list[start] == '/')
                entries.push_back (list.substr (start, end - start));
            start = end + 1;
        }
        return entries;
    }

    std::string joined (const std::vector<std::string>& items)
    {
        std::string text;
        for (const auto& item : items)
            text += (text.empty() ? "" : ", ") + item;
        return text;
    }
} // namespace

std::vector<std::string> springBankFolders()
{
    std::vector<std::string> folders;
    const auto add = [&folders] (const std::string& folder) {
        // Empty, relative and repeated folders are ignored, and a repeat keeps its first place, so
        // the order of the add calls is the search order.
        if (! folder.empty() && folder[0] == '/' && std::find (folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back (folder);
    };

    if (const auto module = folderOf (moduleFile()); ! module.empty())
    {
        add (module);
        // The parent of the module's folder, so a module in /opt/x/bin also looks in
        // /opt/x/share/ze-rvb.
        add (folderOf (module) + "/share/ze-rvb");
    }
    add (ZERVB_INSTALLED_BANK_DIR);

    const auto dataHome = environment ("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and HOME's default is used in its place.
    if (! dataHome.empty() && dataHome[0] == '/')
        add (dataHome + "/ze-rvb");
    else if (const auto home = environment ("HOME"); ! home.empty())
        add (home + "/.local/share/ze-rvb");
    for (const auto& folder : absoluteEntries (environment ("XDG_DATA_DIRS")))
        add (folder + "/ze-rvb");
    add ("/usr/local/share/ze-rvb");
    add ("/usr/share/ze-rvb");

    add (ZERVB_BUILD_BANK_DIR);
    return folders;
}

std::unique_ptr<SpringBankFile> findSpringBank (const std::vector<std::string>& folders)
{
    std::unique_ptr<SpringBankFile> firstUnusable;
    for (const auto& folder : folders)
    {
        const auto path = folder + "/" + BANKFILENAME;
        // A file that does not exist is skipped without being opened, so only copies that exist
        // can be reported as unusable.
        if (::access (path.c_str(), F_OK) != 0)
            continue;
        auto bank = SpringBankFile::open (path);
        if (bank->isOpen())
            return bank;
        // Only the first refused copy is kept, and its problem leads the final message.
        if (firstUnusable == nullptr)
            firstUnusable = std::move (bank);
    }

    const auto places = "Looked in: " + joined (folders) + ".";
    const std::string remedy = " Until ZE-RVB is installed again the reverb passes the signal dry.";
    if (firstUnusable != nullptr)
        return SpringBankFile::unavailable (firstUnusable->problem() + " " + places + remedy);
    return SpringBankFile::unavailable (std::string ("ZE-RVB's spring bank ") + BANKFILENAME + " is missing. " + places + remedy);
}
} // namespace VEN::IR
