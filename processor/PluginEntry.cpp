/*
 * Entry point that JUCE's plug-in wrappers call to make each new processor instance.
 */
#include "ZERVBProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VEN::ZERVBProcessor();
}
