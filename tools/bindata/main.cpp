// Writes a table of embedded files in the convention of JUCE's BinaryData
// (a pointer and a size per resource, namedResourceList, originalFilenames,
// getNamedResource), but keeps each distinct content once: several knobs
// share one picture, and a copy per name would cost megabytes in every
// plug-in format. Every name still resolves to the complete bytes of its
// own file; names with equal contents resolve to the same bytes.
//
// usage: zervb_bindata <namespace> <output folder> <file>...
//
// Writes <namespace>.h, <namespace>.cpp and <namespace>.S, which takes the
// bytes straight from the files with .incbin, so the build never turns
// megabytes into C++ source.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Resource
{
    std::string name;     // "KnobPower_png"
    std::string fileName; // "KnobPower.png"
    std::size_t size = 0;
    std::size_t blob = 0; // index of the distinct content it shares
};

// "KnobPower.png" becomes "KnobPower_png": the last dot, and anything else
// that cannot be in a C++ name, turns into "_".
std::string resourceNameFor (const std::string& fileName)
{
    std::string name = fileName;
    for (auto& c : name)
        if (! (std::isalnum ((unsigned char) c) || c == '_'))
            c = '_';
    if (name.empty() || std::isdigit ((unsigned char) name[0]))
        name.insert (0, "_");
    return name;
}

bool readFile (const fs::path& path, std::string& bytes)
{
    std::ifstream in (path, std::ios::binary);
    bytes.assign (std::istreambuf_iterator<char> (in), {});
    return in.good() || in.eof();
}

// A path as an assembler string.
std::string quoted (const std::string& text)
{
    std::string result = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

std::string blobSymbol (const std::string& nameSpace, std::size_t blob)
{
    return "zervb_" + nameSpace + "_" + std::to_string (blob);
}

std::string header (const std::string& nameSpace, const std::vector<Resource>& resources)
{
    std::ostringstream out;
    out << "// Written by zervb_bindata at build time.\n\n#pragma once\n\nnamespace " << nameSpace << "\n{\n";
    for (const auto& r : resources)
        out << "    extern const char* " << r.name << ";\n    const int " << r.name << "Size = " << r.size << ";\n\n";
    out << "    // Number of elements in the namedResourceList and originalFilenames arrays.\n"
           "    const int namedResourceListSize = " << resources.size() << ";\n\n"
           "    extern const char* namedResourceList[];\n"
           "    extern const char* originalFilenames[];\n\n"
           "    // The bytes and size of the resource of that name (case-sensitive),\n"
           "    // or a null pointer and 0 when there is none.\n"
           "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n"
           "    // The file a resource was made from, or a null pointer when there is none.\n"
           "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
           "}\n";
    return out.str();
}

std::string tables (const std::string& nameSpace, const std::vector<Resource>& resources, std::size_t blobs)
{
    std::ostringstream out;
    out << "// Written by zervb_bindata at build time.\n\n#include \"" << nameSpace << ".h\"\n\n#include <cstring>\n\n";
    for (std::size_t b = 0; b < blobs; ++b)
        out << "extern \"C\" __attribute__ ((visibility (\"hidden\"))) const char " << blobSymbol (nameSpace, b) << "[];\n";

    out << "\nnamespace " << nameSpace << "\n{\n\n";
    for (const auto& r : resources)
        out << "const char* " << r.name << " = " << blobSymbol (nameSpace, r.blob) << ";\n";

    out << "\nconst char* namedResourceList[] = {\n";
    for (const auto& r : resources)
        out << "    \"" << r.name << "\",\n";
    out << "};\n\nconst char* originalFilenames[] = {\n";
    for (const auto& r : resources)
        out << "    \"" << r.fileName << "\",\n";
    out << "};\n\nnamespace\n{\n\nconst char* const* const data[] = {\n";
    for (const auto& r : resources)
        out << "    &" << r.name << ",\n";
    out << "};\n\nconst int sizes[] = {\n";
    for (const auto& r : resources)
        out << "    " << r.name << "Size,\n";
    out << "};\n\n"
           "int indexOf (const char* resourceNameUTF8)\n"
           "{\n"
           "    if (resourceNameUTF8 != nullptr)\n"
           "        for (int i = 0; i < namedResourceListSize; ++i)\n"
           "            if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n"
           "                return i;\n"
           "    return -1;\n"
           "}\n\n"
           "} // namespace\n\n"
           "const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)\n"
           "{\n"
           "    const int i = indexOf (resourceNameUTF8);\n"
           "    dataSizeInBytes = i < 0 ? 0 : sizes[i];\n"
           "    return i < 0 ? nullptr : *data[i];\n"
           "}\n\n"
           "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n"
           "{\n"
           "    const int i = indexOf (resourceNameUTF8);\n"
           "    return i < 0 ? nullptr : originalFilenames[i];\n"
           "}\n\n"
           "} // namespace " << nameSpace << "\n";
    return out.str();
}

// Each content once, hidden so the plug-in exports none of it. A zero byte
// follows each, outside its size, as JUCE's tables have, for readers that
// treat text resources as C strings.
std::string assembly (const std::string& nameSpace, const std::vector<fs::path>& blobFiles)
{
    std::ostringstream out;
    out << "// Written by zervb_bindata at build time.\n\n    .section .rodata." << nameSpace << ", \"a\"\n";
    for (std::size_t b = 0; b < blobFiles.size(); ++b)
    {
        const auto symbol = blobSymbol (nameSpace, b);
        out << "\n    .global " << symbol << "\n    .hidden " << symbol << "\n    .type " << symbol << ", @object\n"
            << "    .balign 16\n" << symbol << ":\n    .incbin " << quoted (blobFiles[b].string()) << "\n"
            << "    .size " << symbol << ", . - " << symbol << "\n    .byte 0\n";
    }
    out << "\n    .section .note.GNU-stack, \"\", @progbits\n";
    return out.str();
}

// Leaves a file alone when its text is unchanged, so nothing recompiles.
bool writeIfChanged (const fs::path& path, const std::string& text)
{
    std::string old;
    if (fs::exists (path) && readFile (path, old) && old == text)
        return true;
    std::ofstream out (path, std::ios::binary);
    out << text;
    return out.good();
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: zervb_bindata <namespace> <output folder> <file>...\n";
        return 2;
    }
    const std::string nameSpace = argv[1];
    const fs::path folder = argv[2];

    std::vector<Resource> resources;
    std::vector<fs::path> blobFiles;
    std::map<std::string, std::size_t> blobOfContent;
    std::set<std::string> names;
    for (int i = 3; i < argc; ++i)
    {
        const fs::path path = fs::absolute (argv[i]);
        std::string bytes;
        if (! fs::is_regular_file (path) || ! readFile (path, bytes))
        {
            std::cerr << "zervb_bindata: cannot read " << path.string() << "\n";
            return 1;
        }

        Resource r { resourceNameFor (path.filename().string()), path.filename().string(), bytes.size(), blobFiles.size() };
        if (! names.insert (r.name).second)
        {
            std::cerr << "zervb_bindata: two files give the resource name " << r.name << "\n";
            return 1;
        }
        const auto [known, isNew] = blobOfContent.emplace (std::move (bytes), r.blob);
        if (isNew)
            blobFiles.push_back (path);
        r.blob = known->second;
        resources.push_back (r);
    }

    std::error_code error;
    fs::create_directories (folder, error);
    if (! writeIfChanged (folder / (nameSpace + ".h"), header (nameSpace, resources))
        || ! writeIfChanged (folder / (nameSpace + ".cpp"), tables (nameSpace, resources, blobFiles.size()))
        || ! writeIfChanged (folder / (nameSpace + ".S"), assembly (nameSpace, blobFiles)))
    {
        std::cerr << "zervb_bindata: cannot write into " << folder.string() << "\n";
        return 1;
    }
    return 0;
}
