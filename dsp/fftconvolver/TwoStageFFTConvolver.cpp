#include "fftconvolver/TwoStageFFTConvolver.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver
{

namespace
{
size_t nextPowerOfTwo(size_t n)
{
    size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

void addInto(float* __restrict out, const float* __restrict in, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] += in[i];
}
} // namespace

TwoStageFFTConvolver::TwoStageFFTConvolver() = default;

TwoStageFFTConvolver::~TwoStageFFTConvolver() { reset(); }

void TwoStageFFTConvolver::reset()
{
    headBlockSize = 0;
    tailBlockSize = 0;
    headConvolver.reset();
    firstTailConvolver.reset();
    tailConvolver.reset();
    firstTailOutput.clear();
    firstTailReady.clear();
    tailOutput.clear();
    tailReady.clear();
    tailInput.clear();
    backgroundInput.clear();
    stretchInput.clear();
    stretchOutput.clear();
    headIrLength = 0;
    firstTailIrLength = 0;
    tailIrLength = 0;
    tailInputFill = 0;
    readyPosition = 0;
    hasFirstTail = false;
    hasTail = false;
}

bool TwoStageFFTConvolver::init(size_t headSize, size_t tailSize, const float* ir, size_t irLen)
{
    reset();
    if (headSize == 0 || tailSize == 0)
        return false;
    const size_t lo = std::min(headSize, tailSize);
    const size_t hi = std::max(headSize, tailSize);
    if (irLen == 0)
        return true;

    headBlockSize = nextPowerOfTwo(lo);
    tailBlockSize = nextPowerOfTwo(hi);
    const size_t t = tailBlockSize;

    headIrLength = std::min(t, irLen);
    headConvolver.init(headBlockSize, ir, headIrLength);

    if (irLen > t)
    {
        firstTailIrLength = std::min(irLen - t, t);
        firstTailConvolver.init(headBlockSize, ir + t, firstTailIrLength);
        firstTailOutput.resize(t);
        firstTailReady.resize(t);
        hasFirstTail = true;
    }

    if (irLen > 2 * t)
    {
        tailIrLength = irLen - 2 * t;
        tailConvolver.init(t, ir + 2 * t, tailIrLength);
        tailOutput.resize(t);
        tailReady.resize(t);
        backgroundInput.resize(t);
        hasTail = true;
    }

    if (firstTailReady.size() > 0 || tailReady.size() > 0)
        tailInput.resize(t);
    tailInputFill = 0;
    readyPosition = 0;
    return true;
}

bool TwoStageFFTConvolver::update(const float* ir, const float* fallbackIr, size_t irLen)
{
    if (irLen == 0)
        return true;
    const size_t t = tailBlockSize;

    headIrLength = std::min(t, irLen);
    headConvolver.update(ir, headIrLength);

    if (irLen > t)
    {
        firstTailIrLength = std::min(irLen - t, t);
        firstTailConvolver.update(ir + t, firstTailIrLength);
    }
    else if (hasFirstTail)
    {
        firstTailConvolver.update(fallbackIr + t, firstTailIrLength);
    }

    if (irLen > 2 * t)
    {
        tailIrLength = irLen - 2 * t;
        tailConvolver.update(ir + 2 * t, tailIrLength);
    }
    else if (hasTail)
    {
        tailConvolver.update(fallbackIr + 2 * t, tailIrLength);
    }
    return true;
}

void TwoStageFFTConvolver::process(const float* input, float* output, size_t len)
{
    headConvolver.process(input, output, len);
    if (tailInput.size() == 0 || len == 0)
        return;

    const size_t h = headBlockSize;
    const size_t t = tailBlockSize;
    size_t processed = 0;
    while (processed < len)
    {
        const size_t n = std::min(h - (tailInputFill % h), len - processed);

        if (firstTailReady.size() > 0)
            addInto(output + processed, firstTailReady.get() + readyPosition, n);
        if (tailReady.size() > 0)
            addInto(output + processed, tailReady.get() + readyPosition, n);
        readyPosition += n;

        std::memcpy(tailInput.get() + tailInputFill, input + processed, n * sizeof(float));
        tailInputFill += n;

        if (firstTailReady.size() > 0 && tailInputFill % h == 0)
        {
            const size_t start = tailInputFill - h;
            firstTailConvolver.process(tailInput.get() + start, firstTailOutput.get() + start, h);
            if (tailInputFill == t)
                firstTailReady.swap(firstTailOutput);
        }

        if (tailReady.size() > 0 && tailInputFill == t && backgroundInput.size() == t && tailOutput.size() == t)
        {
            waitForBackgroundProcessing();
            tailReady.swap(tailOutput);
            backgroundInput.copyFrom(tailInput);
            startBackgroundProcessing();
        }

        if (tailInputFill == t)
        {
            tailInputFill = 0;
            readyPosition = 0;
        }
        processed += n;
    }
}

void TwoStageFFTConvolver::startBackgroundProcessing() { doBackgroundProcessing(); }

void TwoStageFFTConvolver::waitForBackgroundProcessing() {}

void TwoStageFFTConvolver::doBackgroundProcessing()
{
    tailConvolver.process(backgroundInput.get(), tailOutput.get(), tailBlockSize);
}

} // namespace fftconvolver
