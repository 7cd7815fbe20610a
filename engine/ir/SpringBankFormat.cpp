/*
 * Writes and checks the spring bank's on-disk form. bankFileBytes lays out a header, a record
 * table and page-aligned arrays, and bankTableProblem checks all of that except the arrays'
 * contents; both compare each record with expectedRecord, which is derived from the layout tables.
 * bankChecksum is the one hash used for the table and for each array, so writer and reader must
 * call it over the same byte ranges: the whole record table, and each array's samples without the
 * alignment padding that follows them.
 */
#include "SpringBankFormat.h"

#include <cstring>

namespace VEN::IR
{
namespace
{
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull; // odd, so multiplying by it is invertible

    constexpr std::uint64_t step (std::uint64_t lane, std::uint64_t word)
    {
        // The word is xored in and multiplied, then the result is rotated left by 29 (29 + 35 =
        // 64), which brings the well-mixed high bits down so the next multiplication spreads them
        // again.
        const std::uint64_t mixed = (lane ^ word) * multiplier;
        return (mixed << 29) | (mixed >> 35);
    }

    std::uint64_t wordAt (const unsigned char* bytes)
    {
        std::uint64_t word;
        // memcpy reads a word at any alignment without breaking aliasing rules; the header's
        // byte-order assertion makes it the word the file stores.
        std::memcpy (&word, bytes, sizeof (word));
        return word;
    }

    // For example 2336 rounds up to 4096, 4096 stays 4096, and 4097 becomes 8192.
    std::size_t alignedUp (std::size_t bytes) { return (bytes + BANKALIGNMENT - 1) / BANKALIGNMENT * BANKALIGNMENT; }

    // 32 header bytes plus 72 records of 32 bytes each, so the table ends at byte 2336.
    std::size_t tableEnd() { return BANKTABLEOFFSET + NUMARRAYS * sizeof (BankRecord); }

} // namespace

std::string arrayName (const BankRecord& record)
{
    return "IR" + std::to_string (record.number) + "_" + std::to_string (record.family);
}

BankRecord bankRecord (const unsigned char* bytes, int index)
{
    BankRecord record {};
    std::memcpy (&record, bytes + BANKTABLEOFFSET + (std::size_t) index * sizeof (record), sizeof (record));
    return record;
}

BankRecord expectedRecord (int index)
{
    // Undoes bankIndex: index 45 gives f = 1, g = 7 % 6 = 1 and z = 3, that is family 24000, group
    // 1, size 3, number 20. Offset and checksum stay 0, as only a written file fixes them.
    const int f = index / (NUMGROUPS * NUMSTOREDSIZES);
    const int g = index / NUMSTOREDSIZES % NUMGROUPS;
    const int z = index % NUMSTOREDSIZES;
    return { (std::uint32_t) FAMILIES[f], (std::uint32_t) arrayNumber (g, z), 0, arrayLength (g, z, FAMILIES[f]), 0 };
}

std::uint64_t bankChecksum (const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    constexpr std::size_t lanes = 4, block = lanes * sizeof (std::uint64_t);
    // Four lanes seeded 1 to 4, each taking every fourth word of a 32-byte block.
    std::uint64_t lane[lanes] = { 1, 2, 3, 4 };

    std::size_t i = 0;
    // Writing the test as i + block <= count keeps it from wrapping when count is below 32.
    for (; i + block <= count; i += block)
        for (std::size_t j = 0; j < lanes; ++j)
            lane[j] = step (lane[j], wordAt (bytes + i + 8 * j));

    // The last partial block as if zero-padded; the count tells it apart.
    unsigned char rest[block] = {};
    if (count > i)
        std::memcpy (rest, bytes + i, count - i);
    // The final block is hashed even when count is a multiple of 32, and is then all zeros.
    for (std::size_t j = 0; j < lanes; ++j)
        lane[j] = step (lane[j], wordAt (rest + 8 * j));

    // Seeding the fold with count makes input that ends in zero bytes differ from the same input
    // cut shorter.
    std::uint64_t sum = count;
    for (const auto l : lane)
        sum = step (sum, l);
    // Xors the high half into the low half, so both halves affect the low bits.
    return sum ^ (sum >> 32);
}

std::vector<unsigned char> bankFileBytes (const std::vector<std::vector<float>>& arrays)
{
    // Any wrong count or length gives an empty result rather than a partial file.
    if (arrays.size() != (std::size_t) NUMARRAYS)
        return {};

    std::vector<BankRecord> table;
    // The first array starts at 4096, the first boundary past the table; a 65536-sample array
    // there fills 262144 bytes and ends at 266240, already a boundary, where the next one starts.
    std::size_t end = alignedUp (tableEnd());
    for (int index = 0; index < NUMARRAYS; ++index)
    {
        const auto& samples = arrays[(std::size_t) index];
        auto record = expectedRecord (index);
        if (samples.size() != record.length)
            return {};
        record.offset = end;
        record.checksum = bankChecksum (samples.data(), samples.size() * sizeof (float));
        table.push_back (record);
        end = alignedUp (end + samples.size() * sizeof (float));
    }

    // Zero-filled, so the padding between arrays is always the same bytes.
    std::vector<unsigned char> file (end, 0);
    BankHeader header {};
    std::memcpy (header.magic, BANKMAGIC, sizeof (BANKMAGIC));
    header.version = BANKVERSION;
    header.arrayCount = NUMARRAYS;
    header.fileBytes = end;
    // The table checksum covers every record's offset and checksum, so it vouches for the whole
    // layout.
    header.tableChecksum = bankChecksum (table.data(), table.size() * sizeof (BankRecord));

    std::memcpy (file.data(), &header, sizeof (header));
    std::memcpy (file.data() + BANKTABLEOFFSET, table.data(), table.size() * sizeof (BankRecord));
    for (std::size_t index = 0; index < table.size(); ++index)
        std::memcpy (file.data() + table[index].offset, arrays[index].data(), arrays[index].size() * sizeof (float));
    return file;
}

std::string bankTableProblem (const unsigned char* bytes, std::size_t size)
{
    BankHeader header {};
    // The size is tested before the header is copied; after that the tests run in order and report
    // the first one that fails.
    if (size < sizeof (header))
        return "it is too short to be a spring bank (" + std::to_string (size) + " bytes)";
    std::memcpy (&header, bytes, sizeof (header));

    if (std::memcmp (header.magic, BANKMAGIC, sizeof (BANKMAGIC)) != 0)
        return "it is not a ZE-RVB spring bank";
    if (header.version != BANKVERSION)
        return "it is in format version " + std::to_string (header.version) + ", and this ZE-RVB reads version "
             + std::to_string (BANKVERSION) + " (another version of ZE-RVB installed it)";
    if (header.arrayCount != (std::uint32_t) NUMARRAYS)
        return "it holds " + std::to_string (header.arrayCount) + " arrays instead of " + std::to_string (NUMARRAYS);
    // An exact size match catches both a cut-off file and one with bytes appended.
    if (header.fileBytes != size)
        return "it is " + std::to_string (size) + " bytes long where its header says "
             + std::to_string (header.fileBytes) + (size < header.fileBytes ? " (cut off)" : "");
    // The size test comes first, so the checksum never reads past the buffer.
    if (size < tableEnd() || bankChecksum (bytes + BANKTABLEOFFSET, tableEnd() - BANKTABLEOFFSET) != header.tableChecksum)
        return "its table of arrays is damaged (checksum mismatch)";

    for (int index = 0; index < NUMARRAYS; ++index)
    {
        const auto record = bankRecord (bytes, index);
        const auto expected = expectedRecord (index);
        if (record.family != expected.family || record.number != expected.number || record.length != expected.length)
            return "entry " + std::to_string (index) + " holds " + arrayName (record) + " of " + std::to_string (record.length)
                 + " samples where " + arrayName (expected) + " of " + std::to_string (expected.length) + " belongs";
        // Testing offset > size first keeps size - offset from wrapping, and dividing the bytes
        // left instead of multiplying length cannot overflow.
        if (record.offset % BANKALIGNMENT != 0 || record.offset < tableEnd() || record.offset > size
            || (size - record.offset) / sizeof (float) < record.length)
            return arrayName (record) + " lies outside the file";
    }
    return {};
}
} // namespace VEN::IR
