// The bank file: what zervb_springbank writes is what the reader maps, a
// damaged or foreign file is refused with its reason and nothing is read
// from it, and the search takes the first usable copy or says where it
// looked.
#include "ResidentMemory.h"
#include "SpringBankFile.h"
#include "SpringBankFormat.h"
#include "SpringBankSearch.h"
#include "SpringIrs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace VEN::IR;

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeFile (const fs::path& path, const Bytes& bytes)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

// The generator's output for the whole bank, in table order.
std::vector<std::vector<float>> generatorArrays()
{
    std::vector<std::vector<float>> arrays;
    for (int index = 0; index < NUMARRAYS; ++index)
    {
        const auto record = expectedRecord (index);
        const auto bytes = readFile (fs::path (ZERVB_SPRING_DIR)
                                     / ("IR" + std::to_string (record.number) + "_" + std::to_string (record.family) + ".f32"));
        arrays.emplace_back (bytes.size() / sizeof (float));
        std::memcpy (arrays.back().data(), bytes.data(), bytes.size());
    }
    return arrays;
}

class SpringBankFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scratch = fs::path (testing::TempDir()) / ("zervb_bankfile_" + std::to_string (::getpid()));
        fs::remove_all (scratch);
        fs::create_directories (scratch);
    }

    void TearDown() override { fs::remove_all (scratch); }

    static const Bytes& builtBank()
    {
        static const Bytes bytes = readFile (ZERVB_BUILD_BANK_DIR "/zervb-springs.bank");
        return bytes;
    }

    fs::path scratch;
};
} // namespace

// Every array the reader maps is the generator's file bit for bit, and the
// bank the build wrote is the one the writer makes from those files.
TEST_F (SpringBankFileTest, TheMappedArraysAreTheGeneratorsOutput)
{
    const auto arrays = generatorArrays();
    const auto& bank = installedSpringBank();
    ASSERT_TRUE (bank.isOpen()) << bank.problem();

    for (int index = 0; index < NUMARRAYS; ++index)
    {
        const int f = index / (NUMGROUPS * NUMSTOREDSIZES), g = index / NUMSTOREDSIZES % NUMGROUPS, z = index % NUMSTOREDSIZES;
        const auto& expected = arrays[(std::size_t) index];
        const auto mapped = bank.array (g, z, FAMILIES[f]);
        ASSERT_EQ (mapped.length, expected.size()) << index;
        EXPECT_EQ (std::memcmp (mapped.data, expected.data(), expected.size() * sizeof (float)), 0) << index;
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (mapped.data) % BANKALIGNMENT, 0u) << index;
    }

    EXPECT_TRUE (bankFileBytes (arrays) == builtBank());
    EXPECT_TRUE (bankFileBytes ({ arrays.begin(), arrays.end() - 1 }).empty());
}

// A file that is cut off, foreign or from another build opens as no bank;
// one with a flipped byte opens, but its damaged array is never handed out
// and checking the family says which it is. Either way the reason names the
// file.
TEST_F (SpringBankFileTest, DamagedFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* what;
        std::function<void (Bytes&)> damage;
        const char* reason;
        int damagedArray; // -1: the whole file is refused
    };
    const auto flipIn = [] (int index, bool last) {
        return [index, last] (Bytes& b) {
            const auto r = bankRecord (b.data(), index);
            b[(std::size_t) (last ? r.offset + r.length * sizeof (float) - 1 : r.offset)] ^= 0x10;
        };
    };
    const auto otherBuild = [] (Bytes& b) {
        auto arrays = generatorArrays();
        arrays[5][1000] *= 0.5f;
        b = bankFileBytes (arrays);
    };

    const Case cases[] = {
        { "cut off", [] (Bytes& b) { b.resize (b.size() / 2); }, "(cut off)", -1 },
        { "cut in its header", [] (Bytes& b) { b.resize (20); }, "too short", -1 },
        { "empty", [] (Bytes& b) { b.clear(); }, "it is empty", -1 },
        { "longer", [] (Bytes& b) { b.push_back (0); }, "where its header says", -1 },
        { "table flipped", [] (Bytes& b) { b[BANKTABLEOFFSET + 40] ^= 0x10; }, "table of arrays is damaged", -1 },
        { "magic", [] (Bytes& b) { b[0] = 'X'; }, "not a ZE-RVB spring bank", -1 },
        { "version", [] (Bytes& b) { b[8] = 2; }, "format version 2", -1 },
        { "another build", otherBuild, "another build", -1 },
        { "first sample flipped", flipIn (0, false), "IR0_22050 does not match its checksum", 0 },
        { "last byte of the last array flipped", flipIn (NUMARRAYS - 1, true), "IR80_24000 does not match its checksum", NUMARRAYS - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = builtBank();
        c.damage (bytes);
        const auto path = (scratch / "zervb-springs.bank").string();
        writeFile (path, bytes);

        const auto bank = SpringBankFile::open (path);
        EXPECT_EQ (bank->isOpen(), c.damagedArray >= 0);
        const char* damage22050 = bank->damageIn (22050);
        const char* damage24000 = bank->damageIn (24000);
        const std::string reason = ! bank->isOpen() ? bank->problem() : damage22050 ? damage22050 : damage24000 ? damage24000 : "";
        EXPECT_NE (reason.find (path), std::string::npos) << reason;
        EXPECT_NE (reason.find (c.reason), std::string::npos) << reason;
        EXPECT_TRUE (damage22050 == nullptr || damage24000 == nullptr) << "one flipped byte, one damaged family";

        for (int index = 0; index < NUMARRAYS; ++index)
        {
            const int f = index / (NUMGROUPS * NUMSTOREDSIZES), g = index / NUMSTOREDSIZES % NUMGROUPS, z = index % NUMSTOREDSIZES;
            const bool handedOut = bank->array (g, z, FAMILIES[f]).data != nullptr;
            EXPECT_EQ (handedOut, bank->isOpen() && index != c.damagedArray) << index;
        }
    }

    for (const auto& path : { scratch / "missing.bank", scratch })
    {
        const auto bank = SpringBankFile::open (path.string());
        EXPECT_FALSE (bank->isOpen()) << path;
        EXPECT_NE (bank->problem().find (path.string()), std::string::npos) << bank->problem();
        EXPECT_EQ (bank->damageIn (24000), nullptr);
    }
}

// Checking reads the whole file, but leaves the process holding none of it.
TEST_F (SpringBankFileTest, CheckingLeavesTheArraysOutOfTheResidentSet)
{
    const auto path = scratch / "zervb-springs.bank";
    writeFile (path, builtBank());
    const double before = residentMegabytes();
    const auto bank = SpringBankFile::open (path.string());
    ASSERT_TRUE (bank->isOpen()) << bank->problem();
    EXPECT_EQ (bank->damageIn (22050), nullptr);
    EXPECT_EQ (bank->damageIn (24000), nullptr);
    EXPECT_LT (residentMegabytes() - before, 4.0) << "of a " << builtBank().size() / 1048576 << " MB bank";
}

// The first folder with a usable bank wins, past missing and damaged copies;
// with none, the problem names the file, the damaged copy's reason and every
// folder looked in.
TEST_F (SpringBankFileTest, TheSearchTakesTheFirstUsableCopy)
{
    const auto missing = scratch / "missing", damaged = scratch / "damaged", good = scratch / "good";
    fs::create_directories (damaged);
    fs::create_directories (good);
    auto bytes = builtBank();
    bytes.resize (bytes.size() - 1);
    writeFile (damaged / BANKFILENAME, bytes);
    fs::create_symlink (ZERVB_BUILD_BANK_DIR "/zervb-springs.bank", good / BANKFILENAME);

    const auto found = findSpringBank ({ missing.string(), damaged.string(), good.string() });
    ASSERT_TRUE (found->isOpen()) << found->problem();
    EXPECT_EQ (found->path(), (good / BANKFILENAME).string());
    EXPECT_TRUE (found->problem().empty());

    const auto none = findSpringBank ({ missing.string(), damaged.string() });
    EXPECT_FALSE (none->isOpen());
    for (const auto& part : { std::string (BANKFILENAME), (damaged / BANKFILENAME).string(), std::string ("cut off"),
                              missing.string(), damaged.string(), std::string ("passes the signal dry") })
        EXPECT_NE (none->problem().find (part), std::string::npos) << part << " in: " << none->problem();
}

// Beside this program first, then share/ze-rvb beside its folder, the data
// folders (XDG_DATA_HOME in place of ~/.local/share, XDG_DATA_DIRS before
// the system's), and this build tree last.
TEST_F (SpringBankFileTest, FoldersAreSearchedNearestFirst)
{
    const auto self = fs::read_symlink ("/proc/self/exe").parent_path();
    ::setenv ("XDG_DATA_HOME", (scratch / "home").c_str(), 1);
    ::setenv ("XDG_DATA_DIRS", ((scratch / "a").string() + ":relative:").c_str(), 1);
    const auto folders = springBankFolders();
    ::unsetenv ("XDG_DATA_HOME");
    ::unsetenv ("XDG_DATA_DIRS");

    const auto position = [&folders] (const std::string& folder) {
        return std::find (folders.begin(), folders.end(), folder) - folders.begin();
    };
    ASSERT_GE (folders.size(), 6u);
    EXPECT_EQ (folders[0], self.string());
    EXPECT_EQ (folders[1], self.parent_path().string() + "/share/ze-rvb");
    EXPECT_LT (position ((scratch / "home/ze-rvb").string()), position ((scratch / "a/ze-rvb").string()));
    EXPECT_LT (position ((scratch / "a/ze-rvb").string()), position ("/usr/share/ze-rvb"));
    EXPECT_LT (position ("/usr/local/share/ze-rvb"), position ("/usr/share/ze-rvb"));
    EXPECT_EQ (folders.back(), ZERVB_BUILD_BANK_DIR);
    for (const auto& folder : folders)
        EXPECT_EQ (folder.front(), '/') << folder;
}
