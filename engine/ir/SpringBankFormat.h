// The spring bank file, zervb-springs.bank: the 72 stored arrays in one
// read-only file that every program of an installation maps, instead of a
// copy compiled into each. Written at build time (zervb_springbank), read by
// SpringBankFile.
//
// Layout, little-endian: a header, a table of one record per array (in
// layout order: family 22050 first, then group, then size), then the arrays
// as float32, each starting on a page so that it can be mapped and dropped
// on its own. Each array has a checksum, and so has the table.
#pragma once

#include "SpringBankLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bank file is read in place as little-endian words");

namespace VEN::IR
{
constexpr const char* BANKFILENAME = "zervb-springs.bank";
constexpr char BANKMAGIC[8] = { 'Z', 'E', 'R', 'V', 'B', 'S', 'P', 'R' };
constexpr std::uint32_t BANKVERSION = 1;
constexpr std::size_t BANKALIGNMENT = 4096;

struct BankHeader
{
    char magic[8];
    std::uint32_t version;
    std::uint32_t arrayCount;
    std::uint64_t fileBytes;
    std::uint64_t tableChecksum;
};

struct BankRecord
{
    std::uint32_t family;
    std::uint32_t number; // k of IRk
    std::uint64_t offset; // bytes from the start of the file
    std::uint64_t length; // samples
    std::uint64_t checksum;
};

static_assert (sizeof (BankHeader) == 32 && sizeof (BankRecord) == 32, "no padding in the file's structures");

constexpr std::size_t BANKTABLEOFFSET = sizeof (BankHeader);

// Where array (family index f, group g, size z) sits in the table.
constexpr int bankIndex (int familyIndex, int group, int sizeIndex)
{
    return (familyIndex * NUMGROUPS + group) * NUMSTOREDSIZES + sizeIndex;
}

// What the record at `index` must say of its family, number and length.
BankRecord expectedRecord (int index);

// 64-bit multiply-xor over the bytes as words, in four lanes whose
// multiplications overlap; each step is invertible, so any one changed word
// changes the result. Fast enough to check the whole bank on opening.
std::uint64_t bankChecksum (const void* bytes, std::size_t count);

// The file's bytes for `arrays`, given in table order; empty if they are not
// the layout's lengths.
std::vector<unsigned char> bankFileBytes (const std::vector<std::vector<float>>& arrays);

// Checks a file of `size` bytes at `bytes` but for the arrays' contents:
// header, table, and that every record is the layout's and lies in the
// file. Returns what is wrong, or "".
std::string bankTableProblem (const unsigned char* bytes, std::size_t size);

// The record at `index` of a file whose table is sound.
BankRecord bankRecord (const unsigned char* bytes, int index);

// The stored array's name, IRk_family.
std::string arrayName (const BankRecord& record);
} // namespace VEN::IR
