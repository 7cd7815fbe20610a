// zervb_springbank: writes the spring bank file from the generator's raw
// float32 files IRk_22050.f32 and IRk_24000.f32, and a header that gives
// the programs of the same build the bank's identity (its table checksum),
// so that none of them reads a bank another build installed.
//
//   zervb_springbank INDIR BANKFILE IDENTITYHEADER
//
// The arrays are copied as they are, so the bank holds the generator's bytes.
#include "SpringBankFormat.h"
#include "SpringIrList.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace VEN;

namespace
{
// The build lists the generator's files from SpringIrList.h; this reads them
// by the layout's names, so the two must agree.
struct ListedArray
{
    int k, group, sizeIndex;
};
#define ZERVB_SPRING_IR_LISTED(k, g, z) ListedArray { k, g, z },
constexpr ListedArray LISTED[] = { ZERVB_SPRING_IR_LIST (ZERVB_SPRING_IR_LISTED) };
#undef ZERVB_SPRING_IR_LISTED
constexpr int LISTEDFAMILIES[] = { ZERVB_SPRING_FAMILIES };

constexpr bool listFollowsLayout()
{
    for (int i = 0; i < IR::NUMGROUPS * IR::NUMSTOREDSIZES; ++i)
    {
        const auto& a = LISTED[i];
        if (a.group != i / IR::NUMSTOREDSIZES || a.sizeIndex != i % IR::NUMSTOREDSIZES
            || a.k != IR::arrayNumber (a.group, a.sizeIndex))
            return false;
    }
    for (int f = 0; f < IR::NUMFAMILIES; ++f)
        if (LISTEDFAMILIES[f] != IR::FAMILIES[f])
            return false;
    return true;
}
static_assert (sizeof (LISTED) / sizeof (LISTED[0]) == IR::NUMGROUPS * IR::NUMSTOREDSIZES, "one entry per stored array");
static_assert (sizeof (LISTEDFAMILIES) / sizeof (LISTEDFAMILIES[0]) == IR::NUMFAMILIES, "one entry per family");
static_assert (listFollowsLayout(), "SpringIrList.h differs from SpringBankLayout.h");

bool readArray (const std::string& path, std::vector<float>& samples)
{
    FILE* file = std::fopen (path.c_str(), "rb");
    if (file == nullptr)
        return false;
    const bool whole = std::fread (samples.data(), sizeof (float), samples.size(), file) == samples.size()
                    && std::fgetc (file) == EOF;
    std::fclose (file);
    return whole;
}

bool writeFile (const char* path, const void* bytes, std::size_t size)
{
    const std::string partial = std::string (path) + ".part";
    FILE* file = std::fopen (partial.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (bytes, 1, size, file) == size;
    return std::fclose (file) == 0 && written && std::rename (partial.c_str(), path) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: zervb_springbank INDIR BANKFILE IDENTITYHEADER\n");
        return 2;
    }

    std::vector<std::vector<float>> arrays;
    for (int index = 0; index < IR::NUMARRAYS; ++index)
    {
        const auto record = IR::expectedRecord (index);
        const std::string path = std::string (argv[1]) + "/IR" + std::to_string (record.number) + "_"
                               + std::to_string (record.family) + ".f32";
        arrays.emplace_back (record.length);
        if (! readArray (path, arrays.back()))
        {
            std::fprintf (stderr, "zervb_springbank: %s is missing or not %llu samples long\n", path.c_str(),
                          (unsigned long long) record.length);
            return 1;
        }
    }

    const auto bank = IR::bankFileBytes (arrays);
    IR::BankHeader header {};
    std::memcpy (&header, bank.data(), sizeof (header));
    char identity[32];
    std::snprintf (identity, sizeof (identity), "0x%016llxull", (unsigned long long) header.tableChecksum);

    const std::string identityHeader = "// Written by zervb_springbank: the table checksum of the bank file this\n"
                                       "// build wrote, which only that bank has.\n"
                                       "#pragma once\n"
                                       "#define ZERVB_BANK_IDENTITY "
                                     + std::string (identity) + "\n";

    if (! writeFile (argv[2], bank.data(), bank.size())
        || ! writeFile (argv[3], identityHeader.data(), identityHeader.size()))
    {
        std::fprintf (stderr, "zervb_springbank: cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}
