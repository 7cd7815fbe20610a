/*
 * Each AudioFFT owns one OouraFFT, created in the constructor and deleted in the destructor, and
 * forwards every call to it unchanged, including the stepwise transforms. So the rules on sizes
 * and step numbers are OouraFFT's.
 */
#include "audiofft/AudioFFT.h"

#include "audiofft/OouraFFT.h"

namespace audiofft
{

AudioFFT::AudioFFT() : impl (new OouraFFT()) {}

AudioFFT::~AudioFFT() { delete impl; }

void AudioFFT::init (size_t size) { impl->init (size); }

void AudioFFT::fft (const float* data, float* re, float* im) { impl->fft (data, re, im); }

void AudioFFT::ifft (float* data, const float* re, const float* im) { impl->ifft (data, re, im); }

size_t AudioFFT::stepCount() const { return impl->stepCount(); }

void AudioFFT::fftStep (size_t step, const float* data, float* re, float* im) { impl->fftStep (step, data, re, im); }

void AudioFFT::ifftStep (size_t step, float* data, const float* re, const float* im)
{
    impl->ifftStep (step, data, re, im);
}

} // namespace audiofft
