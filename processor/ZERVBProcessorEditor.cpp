// The one link from the processor to its editor, in a file of its own: a
// program that shows no window (zervb-render) defines createEditor itself,
// and then links neither the editor nor its 8.5 MB of artwork.
#include "ZERVBEditor.h"
#include "ZERVBProcessor.h"

namespace VEN
{

juce::AudioProcessorEditor* ZERVBProcessor::createEditor()
{
    return new ZERVBEditor (*this);
}

} // namespace VEN
