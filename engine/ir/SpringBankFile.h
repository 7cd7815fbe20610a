// A spring bank file mapped read-only and checked, or why it could not be.
#pragma once

#include "SpringBankLayout.h"

#include <cstddef>
#include <memory>
#include <string>

namespace VEN::IR
{
struct SpringIr
{
    const float* data = nullptr;
    std::size_t length = 0;
};

class SpringBankFile
{
public:
    // Maps and checks the file at `path`: its layout, every checksum, and
    // that this build wrote it. The check reads every array once; their
    // pages are then handed back, so the process keeps resident only what
    // it later reads.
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

    // Group 0..5, size index 0..5 (size "2" is not stored), family 22050 or
    // 24000; anything else, or a bank that is not open, gives an empty result.
    SpringIr array (int group, int sizeIndex, int family) const;
    // The same by springIndex (0 = "Spring A").
    SpringIr arrayOfSpring (int springIndex, int sizeIndex, int family) const;

private:
    SpringBankFile() = default;

    void* mapping = nullptr;
    std::size_t mappedBytes = 0;
    std::string filePath;
    std::string why;
    SpringIr arrays[NUMARRAYS] {};
};
} // namespace VEN::IR
