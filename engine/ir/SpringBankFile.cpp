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
    const auto failed = [&path] (const std::string& what) {
        auto bank = unavailable ("The spring bank " + path + " cannot be used: " + what + ".");
        bank->filePath = path;
        return bank;
    };

    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed (std::strerror (errno));

    struct stat status {};
    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (fd);
        return failed ("it is not a regular file");
    }

    const auto size = (std::size_t) status.st_size;
    // Filled at once: the check reads every page anyway, and one pass of
    // read-ahead is quicker than a fault per page.
    void* mapping = size > 0 ? ::mmap (nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
    const int mapError = errno;
    ::close (fd);
    if (size == 0)
        return failed ("it is empty");
    if (mapping == MAP_FAILED)
        return failed (std::string ("it cannot be mapped (") + std::strerror (mapError) + ")");

    const auto* bytes = static_cast<const unsigned char*> (mapping);
    auto problem = bankFileProblem (bytes, size);
    BankHeader header {};
    std::memcpy (&header, bytes, std::min (size, sizeof (header)));
    if (problem.empty() && header.tableChecksum != ZERVB_BANK_IDENTITY)
        problem = "another build of ZE-RVB wrote it, whose springs differ from this one's";
    // The pages stay in the system's cache for the next reader; the process
    // faults back only those it uses.
    ::madvise (mapping, size, MADV_DONTNEED);

    if (! problem.empty())
    {
        ::munmap (mapping, size);
        return failed (problem);
    }

    std::unique_ptr<SpringBankFile> bank (new SpringBankFile);
    bank->mapping = mapping;
    bank->mappedBytes = size;
    bank->filePath = path;
    for (int index = 0; index < NUMARRAYS; ++index)
    {
        BankRecord record {};
        std::memcpy (&record, bytes + BANKTABLEOFFSET + (std::size_t) index * sizeof (record), sizeof (record));
        bank->arrays[index] = { reinterpret_cast<const float*> (bytes + record.offset), (std::size_t) record.length };
    }
    return bank;
}

SpringBankFile::~SpringBankFile()
{
    if (mapping != nullptr)
        ::munmap (mapping, mappedBytes);
}

SpringIr SpringBankFile::array (int group, int sizeIndex, int family) const
{
    if (group < 0 || group >= NUMGROUPS || sizeIndex < 0 || sizeIndex >= NUMSTOREDSIZES)
        return {};
    for (int f = 0; f < NUMFAMILIES; ++f)
        if (FAMILIES[f] == family)
            return arrays[bankIndex (f, group, sizeIndex)];
    return {};
}

SpringIr SpringBankFile::arrayOfSpring (int springIndex, int sizeIndex, int family) const
{
    return array (groupOfSpring (springIndex), sizeIndex, family);
}
} // namespace VEN::IR
