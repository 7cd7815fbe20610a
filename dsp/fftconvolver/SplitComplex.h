// A spectrum in split form: real parts and imaginary parts in two arrays.
#pragma once

#include "fftconvolver/Buffer.h"

namespace VEN::fftconvolver
{

class SplitComplex
{
public:
    SplitComplex() = default;
    explicit SplitComplex (size_t n) { resize (n); }

    void resize (size_t n)
    {
        re.resize (n);
        im.resize (n);
        size = n;
    }

    // A view of storage owned elsewhere (see SpectrumStore).
    void attach (float* realParts, float* imaginaryParts, size_t n)
    {
        re.attach (realParts, n);
        im.attach (imaginaryParts, n);
        size = n;
    }

    void clear()
    {
        re.clear();
        im.clear();
        size = 0;
    }

    void setZero()
    {
        re.setZero();
        im.setZero();
    }

    void copyFrom (const SplitComplex& other)
    {
        re.copyFrom (other.re);
        im.copyFrom (other.im);
    }

    size_t size = 0;
    Buffer<float> re;
    Buffer<float> im;
};

} // namespace VEN::fftconvolver
