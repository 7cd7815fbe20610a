/*
 * Runs the external generator twice into fresh directories, with the two tanks requested in
 * opposite orders and with different thread counts. Each .f32 array file it writes must match the
 * other run's byte for byte and match the floats springIr maps from the installed bank. A second
 * test expects a nonzero exit status for a missing directory argument, an unknown tank and a
 * directory that cannot be created.
 */
#include "SpringIrs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace VEN::IR;

namespace
{
std::vector<char> readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

fs::path freshDirectory (const std::string& name)
{
    // The process id keeps concurrent test runs out of each other's directories, and remove_all
    // clears anything an earlier run left behind.
    const fs::path dir = fs::path (testing::TempDir()) / ("zervb_springgen_" + name + "_" + std::to_string (::getpid()));
    fs::remove_all (dir);
    fs::create_directories (dir);
    return dir;
}
} // namespace

// Two runs of the generator, with the tanks in a different order and a
// different number of threads, write the same bytes, and those are the bytes
// the programs read from the bank file.
TEST (SpringGen, IsDeterministicAndMatchesTheBankFile)
{
    const fs::path first = freshDirectory ("first"), second = freshDirectory ("second");
    const std::string generator = ZERVB_SPRINGGEN;
    // std::system returns 0 only when the command succeeds; its output is discarded.
    ASSERT_EQ (std::system ((generator + " " + first.string() + " --tank B --tank D --threads 2 > /dev/null").c_str()), 0);
    ASSERT_EQ (std::system ((generator + " " + second.string() + " --tank D --tank B --threads 1 > /dev/null").c_str()), 0);

    // Spring indices 1 and 3 are the springs of tanks B and D, the ones generated above.
    for (int springIndex : { 1, 3 })
    {
        const int group = groupOfSpring (springIndex);
        for (int family : FAMILIES)
            for (int z = 0; z < NUMSTOREDSIZES; ++z)
            {
                const std::string name = "IR" + std::to_string (arrayNumber (group, z)) + "_" + std::to_string (family) + ".f32";
                const auto a = readFile (first / name), b = readFile (second / name);
                const auto mapped = springIr (group, z, family);
                // Each file holds raw floats, so its byte count must be four times the mapped
                // length.
                ASSERT_EQ (a.size(), mapped.length * sizeof (float)) << name;
                EXPECT_TRUE (a == b) << name;
                EXPECT_EQ (std::memcmp (a.data(), mapped.data, a.size()), 0) << name;
            }
    }
    fs::remove_all (first);
    fs::remove_all (second);
}

TEST (SpringGen, RejectsBadArgumentsAndUnwritableDirectories)
{
    const std::string generator = ZERVB_SPRINGGEN;
    // No output directory given.
    EXPECT_NE (std::system ((generator + " > /dev/null 2>&1").c_str()), 0);
    // G lies outside the tanks A to F.
    EXPECT_NE (std::system ((generator + " /tmp --tank G > /dev/null 2>&1").c_str()), 0);
    // The parent directory does not exist, so nothing can be written.
    EXPECT_NE (std::system ((generator + " /nonexistent/zervb --tank B > /dev/null 2>&1").c_str()), 0);
}
