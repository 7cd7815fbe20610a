// The real FFT the convolvers use: real samples in, split-complex spectrum
// out, and back. One backend, the project's own (OouraFFT.h).
#pragma once

#include "audiofft/OouraFFT.h"

namespace audiofft
{

using AudioFFT = OouraFFT;

} // namespace audiofft
