// zervb_usagegen: writes a program's --help text, man page and bash
// completion from its one usage file (the format is in UsageSource.h).
//
//   zervb_usagegen USAGE_FILE [--header OUT.h] [--man OUT.1] [--completion OUT]
//                  [--version VERSION] [--date YYYY-MM-DD]
//
// The output depends on nothing but the arguments and the file, so every
// build writes the same bytes.
#include "Pages.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace VEN::UsageGen;

namespace
{
// Written beside the target and renamed, so a failed run leaves no half page.
bool writeFile (const std::string& path, const std::string& text)
{
    const auto partial = path + ".part";
    {
        std::ofstream out (partial, std::ios::binary);
        out << text;
        if (! out.flush())
            return false;
    }
    return std::rename (partial.c_str(), path.c_str()) == 0;
}

std::string baseName (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}
}

int main (int argc, char** argv)
{
    if (argc < 2 || argc % 2 != 0)
    {
        std::fprintf (stderr, "usage: zervb_usagegen USAGE_FILE [--header OUT.h] [--man OUT.1] [--completion OUT] "
                              "[--version VERSION] [--date YYYY-MM-DD]\n");
        return 2;
    }

    std::map<std::string, std::string> arguments;
    for (int i = 2; i + 1 < argc; i += 2)
        arguments[argv[i]] = argv[i + 1];

    std::ifstream in (argv[1], std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    if (! in)
    {
        std::fprintf (stderr, "zervb_usagegen: cannot read %s\n", argv[1]);
        return 1;
    }

    Usage usage;
    std::string error;
    if (! parseUsage (source.str(), usage, error))
    {
        std::fprintf (stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }

    const auto sourceName = baseName (argv[1]);
    std::map<std::string, std::string> pages;
    for (const auto& [option, path] : arguments)
    {
        if (option == "--header")
            pages[path] = helpHeader (usage, sourceName);
        else if (option == "--man")
            pages[path] = manPage (usage, arguments["--version"], arguments["--date"], sourceName);
        else if (option == "--completion")
            pages[path] = bashCompletion (usage, sourceName);
        else if (option != "--version" && option != "--date")
        {
            std::fprintf (stderr, "zervb_usagegen: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    for (const auto& [path, text] : pages)
        if (! writeFile (path, text))
        {
            std::fprintf (stderr, "zervb_usagegen: cannot write %s\n", path.c_str());
            return 1;
        }
    return 0;
}
