/*
 * Finds the installed manual by testing fixed paths around the binary in order, and builds the
 * online manual's URL from product constants.
 */
#include "ManualLocation.h"

#include "ProductInfo.h"

namespace VEN::ManualLocation
{

juce::File findInstalledManual (const juce::File& binary)
{
    const auto folder = binary.getParentDirectory();
    const juce::File candidates[] = {
        folder.getChildFile (ProductInfo::manualFileName),
        folder.getSiblingFile ("Resources").getChildFile (ProductInfo::manualFileName),
        folder.getSiblingFile ("share").getChildFile ("doc").getChildFile ("ze-rvb").getChildFile (ProductInfo::manualFileName),
    };

    // The first existing file wins; the default juce::File returned otherwise does not exist,
    // which callers test for.
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    return {};
}

juce::URL onlineManual()
{
    return juce::URL (juce::String (ProductInfo::manualUrlPrefix) + ProductInfo::displayName + ProductInfo::manualUrlSuffix);
}

} // namespace VEN::ManualLocation
