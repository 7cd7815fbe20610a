#pragma once

#include "ArtFonts.h"

namespace VEN::ArtGen
{

// The about page: identity, a drawn spring, credits and licence.
juce::Image drawAboutPage (const Fonts& fonts, int widthPixels, int heightPixels);

} // namespace VEN::ArtGen
