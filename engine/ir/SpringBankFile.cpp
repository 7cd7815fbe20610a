/*
 * Finds whether a spring bank file can be used by mapping it read-only and rejecting it unless its
 * header, table and build identity check out, then records each array's span, checksum and damage
 * sentence. Each array's contents are checked only when first asked for, through isSound, which
 * caches its verdict per array in an atomic so that array and damageIn each pay for a check once.
 * After a check the array's pages are released again. Instances come only from open or
 * unavailable, and an open one unmaps its file when destroyed.
 */
#include "SpringBankFile.h"

#include "SpringBankFormat.h"
#include "SpringBankIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VEN::IR
{
std::unique_ptr<SpringBankFile> SpringBankFile::unavailable (std::string problem)
{
    std::unique_ptr<SpringBankFile> bank (new SpringBankFile);
    bank->why = std::move (problem);
    return bank;
}

std::unique_ptr<SpringBankFile> SpringBankFile::open (const std::string& path)
{
    // Both the message and filePath name the file, so the caller can tell which copy was refused.
    const auto failed = [&path] (const std::string& what) {
        auto bank = unavailable ("The spring bank " + path + " cannot be used: " + what + ".");
        bank->filePath = path;
        return bank;
    };

    // The descriptor is closed right after mapping on every path, because the mapping outlives it.
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed (std::strerror (errno));

    struct stat status {};
    // Directories, devices and pipes are refused here, before their st_size is taken as a length
    // to map.
    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (fd);
        return failed ("it is not a regular file");
    }

    const auto size = (std::size_t) status.st_size;
    // errno is saved before close can overwrite it; an empty file is never mapped, and its size
    // test comes first so it is reported as empty rather than as a mapping error.
    void* mapping = size > 0 ? ::mmap (nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    const int mapError = errno;
    ::close (fd);
    if (size == 0)
        return failed ("it is empty");
    if (mapping == MAP_FAILED)
        return failed (std::string ("it cannot be mapped (") + std::strerror (mapError) + ")");

    const auto* bytes = static_cast<const unsigned char*> (mapping);
    auto problem = bankTableProblem (bytes, size);
    BankHeader header {};
    // The min keeps the copy inside a file shorter than the header, which bankTableProblem has
    // then already reported.
    std::memcpy (&header, bytes, std::min (size, sizeof (header)));
    // The table checksum also serves as the build's identity, so a bank that is sound but written
    // from other arrays is refused; it is compared only once the table is sound, so that a short
    // or foreign file keeps its own message.
    if (problem.empty() && header.tableChecksum != ZERVB_BANK_IDENTITY)
        problem = "another build of ZE-RVB wrote it, whose springs differ from this one's";
    if (! problem.empty())
    {
        ::munmap (mapping, size);
        return failed (problem);
    }

    std::unique_ptr<SpringBankFile> bank (new SpringBankFile);
    bank->mapping = mapping;
    bank->mappedBytes = size;
    bank->filePath = path;
    // Records are read only now, after bankTableProblem has shown that each one lies inside the
    // file.
    for (int index = 0; index < NUMARRAYS; ++index)
    {
        const auto record = bankRecord (bytes, index);
        bank->arrays[index] = { reinterpret_cast<const float*> (bytes + record.offset), (std::size_t) record.length };
        bank->checksums[index] = record.checksum;
        // The damage sentences are built here so that damageIn can hand out pointers that live as
        // long as the bank.
        bank->damage[index] = "The spring bank " + path + " is damaged: " + arrayName (record)
                            + " does not match its checksum. Until ZE-RVB is installed again the reverb passes the signal dry.";
    }
    // Drops the pages that the header and table reads brought in, so a new bank holds nothing
    // resident.
    bank->releasePages();
    return bank;
}

SpringBankFile::~SpringBankFile()
{
    if (mapping != nullptr)
        ::munmap (mapping, mappedBytes);
}

bool SpringBankFile::isSound (int index) const
{
    // Acquire pairs with the release store below; two threads racing on an unchecked array both
    // compute the same verdict, so no lock is needed.
    auto check = checks[index].load (std::memory_order_acquire);
    if (check == unchecked)
    {
        const auto& a = arrays[index];
        const std::size_t bytes = a.length * sizeof (float);
        check = bankChecksum (a.data, bytes) == checksums[index] ? sound : damaged;
        checks[index].store (check, std::memory_order_release);
        // The pages stay in the system's cache for the next reader; the
        // process faults back only those it uses.
        const auto page = (std::size_t) ::sysconf (_SC_PAGESIZE);
        ::madvise (const_cast<float*> (a.data), (bytes + page - 1) / page * page, MADV_DONTNEED);
    }
    // Example of the page rounding above: 87381 floats are 349524 bytes, which round up to 86
    // pages of 4096; the array starts on a page because every offset is a multiple of
    // BANKALIGNMENT.
    return check == sound;
}

const char* SpringBankFile::damageIn (int family) const
{
    if (! isOpen())
        return nullptr;
    // Family index f covers table entries bankIndex (f, 0, 0) up to bankIndex (f + 1, 0, 0), that
    // is 0..35 or 36..71; a family not in FAMILIES reports no damage.
    for (int f = 0; f < NUMFAMILIES; ++f)
        if (FAMILIES[f] == family)
            for (int index = bankIndex (f, 0, 0); index < bankIndex (f + 1, 0, 0); ++index)
                if (! isSound (index))
                    return damage[index].c_str();
    return nullptr;
}

SpringIr SpringBankFile::array (int group, int sizeIndex, int family) const
{
    // The range test comes first, so bankIndex never points outside the table.
    if (! isOpen() || group < 0 || group >= NUMGROUPS || sizeIndex < 0 || sizeIndex >= NUMSTOREDSIZES)
        return {};
    for (int f = 0; f < NUMFAMILIES; ++f)
        if (FAMILIES[f] == family)
        {
            const int index = bankIndex (f, group, sizeIndex);
            return isSound (index) ? arrays[index] : SpringIr {};
        }
    return {};
}

SpringIr SpringBankFile::arrayOfSpring (int springIndex, int sizeIndex, int family) const
{
    // groupOfSpring gives -1 for an unknown springIndex, which array's group test turns into an
    // empty result.
    return array (groupOfSpring (springIndex), sizeIndex, family);
}
void SpringBankFile::releasePages() const
{
    if (mapping != nullptr)
        ::madvise (mapping, mappedBytes, MADV_DONTNEED);
}

} // namespace VEN::IR
