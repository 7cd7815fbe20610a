// Owned, zero-initialised, SIMD-aligned array with explicit resizing; the
// convolvers size these once and then only clear, copy or exchange them.
#pragma once

#include "memory/PageAllocation.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace VEN::fftconvolver
{

template <typename T>
class Buffer
{
public:
    Buffer() = default;
    explicit Buffer (size_t n) { resize (n); }
    virtual ~Buffer() { release(); }
    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    // Reallocates only when the length changes; the contents are zero after
    // every call.
    void resize (size_t n)
    {
        if (n == length && owned)
        {
            setZero();
            return;
        }
        release();
        if (n > 0)
            data = static_cast<T*> (allocateZeroed (n * sizeof (T), ALIGNMENT));
        length = n;
    }

    // Makes this buffer a view of n entries that something else owns (a
    // block holding many spectra); it neither clears nor frees them.
    void attach (T* storage, size_t n)
    {
        assert (storage != nullptr || n == 0);
        release();
        data = storage;
        length = n;
        owned = false;
    }

    void clear()
    {
        release();
    }

    void setZero()
    {
        if (length > 0)
            std::memset (data, 0, length * sizeof (T));
    }

    // Copies this buffer's length of entries from other, which must be at
    // least as long.
    void copyFrom (const Buffer& other)
    {
        assert (other.length >= length);
        if (length > 0 && other.data != data)
            std::memcpy (data, other.data, length * sizeof (T));
    }

    void swap (Buffer& other) noexcept
    {
        T* d = data;
        data = other.data;
        other.data = d;
        const size_t l = length;
        length = other.length;
        other.length = l;
        const bool o = owned;
        owned = other.owned;
        other.owned = o;
    }

    T* get() { return data; }
    const T* get() const { return data; }
    size_t size() const { return length; }
    T& operator[] (size_t i)
    {
        assert (i < length);
        return data[i];
    }
    const T& operator[] (size_t i) const
    {
        assert (i < length);
        return data[i];
    }

private:
    static constexpr size_t ALIGNMENT = 64;

    void release()
    {
        if (owned)
            releaseZeroed (data, length * sizeof (T), ALIGNMENT);
        data = nullptr;
        length = 0;
        owned = true;
    }

    T* data = nullptr;
    size_t length = 0;
    bool owned = true;
};

} // namespace VEN::fftconvolver
