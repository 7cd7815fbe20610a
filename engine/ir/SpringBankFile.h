// A spring bank file mapped read-only, or why it could not be.
#pragma once

#include "SpringBankLayout.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace VEN::IR
{
struct SpringIr
{
    const float* data = nullptr;
    std::size_t length = 0;
};

// Opening checks the header and the table; each array's checksum is checked
// when the array is first asked for, once per process, so that an engine
// checks only its family's half and can do so while size "2" is stretched
// (reading all 64 MB first would add 8 to 25 ms to a first preparation).
// The pages are then handed back: the process keeps resident only what it
// reads. A damaged array is never handed out.
class SpringBankFile
{
public:
    // Maps the file at `path` and checks its header, its table and that this
    // build wrote it.
    static std::unique_ptr<SpringBankFile> open (const std::string& path);
    // A bank that holds nothing, and says why.
    static std::unique_ptr<SpringBankFile> unavailable (std::string problem);

    ~SpringBankFile();
    SpringBankFile (const SpringBankFile&) = delete;
    SpringBankFile& operator= (const SpringBankFile&) = delete;

    bool isOpen() const { return mapping != nullptr; }
    const std::string& path() const { return filePath; }
    // A sentence for the user when the bank is not open, else "".
    const std::string& problem() const { return why; }

    // Checks every array of `family` not checked yet: null when all are
    // sound (or the bank is not open), else a sentence naming the file and
    // the first damaged array. Safe from several threads at once.
    const char* damageIn (int family) const;

    // Group 0..5, size index 0..5 (size "2" is not stored), family 22050 or
    // 24000, checked on first use; anything else, a damaged array or a bank
    // that is not open gives an empty result. Not for the audio thread.
    SpringIr array (int group, int sizeIndex, int family) const;
    // The same by springIndex (0 = "Spring A").
    SpringIr arrayOfSpring (int springIndex, int sizeIndex, int family) const;

    // Hands back to the system every page of the file this process has read,
    // so that it holds none once what it read is copied: any thread, at any
    // time (a reader then simply faults its pages back from the cache).
    void releasePages() const;

private:
    SpringBankFile() = default;
    bool isSound (int index) const;

    enum Check : unsigned char
    {
        unchecked,
        sound,
        damaged
    };

    void* mapping = nullptr;
    std::size_t mappedBytes = 0;
    std::string filePath;
    std::string why;
    SpringIr arrays[NUMARRAYS] {};
    std::uint64_t checksums[NUMARRAYS] {};
    std::string damage[NUMARRAYS];
    // Two threads may check the same array at once; both find the same.
    mutable std::atomic<Check> checks[NUMARRAYS] {};
};
} // namespace VEN::IR
