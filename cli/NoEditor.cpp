// The renderer shows no window: this takes the place of the processor's
// createEditor (processor/ZERVBProcessorEditor.cpp), so the editor and its
// artwork stay out of the program.
#include "ZERVBProcessor.h"

namespace VEN
{

juce::AudioProcessorEditor* ZERVBProcessor::createEditor()
{
    return nullptr;
}

} // namespace VEN
