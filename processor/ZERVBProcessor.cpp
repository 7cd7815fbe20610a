/*
 * Builds the ZE-RVB processor from the parameter and program tables. The layout and the registered
 * parameters each come from one loop over the parameter rows, and the factory programs come from
 * the program rows. Two links tie the A and B input levels and the A and B output levels under the
 * Link switch. The constructor fixes the order: the base gets the layout, then the DSP is made,
 * then the parameters, then the presets.
 */
#include "ZERVBProcessor.h"

#include "ParameterLink.h"
#include "ParameterText.h"
#include "ZERVBDsp.h"
#include "ZERVBParameters.h"
#include "ZERVBPrograms.h"

namespace VEN
{

juce::AudioProcessorValueTreeState::ParameterLayout ZERVBProcessor::createParameterLayout()
{
    using namespace ParameterText;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : zervbParameters())
    {
        switch (p.style)
        {
            case ParameterStyle::choice:
                // A choice row stores its default as an index, so the row's float is converted to
                // an int here.
                layout.add (makeChoiceParameter (p.name, *p.choices(), (int) p.defaultValue));
                break;
            case ParameterStyle::percent:
                // Passes the row's meta flag, which is set only for the four Input and Output
                // levels.
                layout.add (makeFloatParameter (p.name, p.defaultValue, p.unit, p.meta));
                break;
            case ParameterStyle::tenthPercent:
                // The lambdas drop the length argument JUCE passes. Tenth-percent texts are read
                // back with the percent parser, so a typed "12.5" gives 0.125.
                layout.add (makeFloatParameter (p.name, p.defaultValue, [] (float v, int) { return tenthPercentText (v); }, percentValue));
                break;
            case ParameterStyle::frequency:
                layout.add (makeFloatParameter (p.name, p.defaultValue, [] (float v, int) { return frequencyText (v); }, frequencyValue));
                break;
            case ParameterStyle::time:
                layout.add (makeFloatParameter (p.name, p.defaultValue, [] (float v, int) { return timeText (v); }, timeValue));
                break;
            case ParameterStyle::gain:
                layout.add (makeFloatParameter (p.name, p.defaultValue, [] (float v, int) { return gainText (v); }, gainValue));
                break;
        }
    }

    return layout;
}

ZERVBProcessor::ZERVBProcessor() : BaseProcessor ("ZE-RVB", "OK", createParameterLayout())
{
    dsp = std::make_unique<ZERVBDsp> (this);
    createParameters();
    createPresets();
}

void ZERVBProcessor::followLinkSwitch()
{
    linkSwitch->follow();
}

ZERVBProcessor::~ZERVBProcessor()
{
    // The switch refers to the links, so it goes first.
    linkSwitch.reset();
    inputLink.reset();
    outputLink.reset();
}

void ZERVBProcessor::createParameters()
{
    for (const auto& p : zervbParameters())
        registerParameter (p.id, p.name, p.defaultValue);

    // Momentary flags are applied only after every parameter is registered; in the table only
    // Knock has one.
    for (const auto& p : zervbParameters())
        if (p.momentary)
            makeMomentary (p.id);

    inputLink = createParameterLink (paramInputA, paramInputB);
    // Both links start enabled; the switch stores new flags into them whenever Link changes.
    inputLink->enabled = true;
    outputLink = createParameterLink (paramOutputA, paramOutputB);
    outputLink->enabled = true;
    // The switch keeps raw pointers to both links, which is why the destructor resets it before
    // them.
    linkSwitch = std::make_unique<ParameterLinkSwitch> (parameters, parameterIds[paramLink],
                                                        std::initializer_list<ParameterLink*> { inputLink.get(), outputLink.get() });
}

void ZERVBProcessor::createPresets()
{
    for (const auto& info : zervbPrograms())
    {
        // Each factory program takes the next slot, with numPrograms counting them. Link, Dry Mute
        // and Knock, which no program sets, get leftAsItIs.
        auto& program = programs[(size_t) numPrograms++];
        program.name = info.name;
        program.numValues = numZERVBParameters;
        for (int i = 0; i < numZERVBParameters; ++i)
            program.values[(size_t) i] = programValue (info, i).value_or (Program::leftAsItIs);
    }
}

bool ZERVBProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    if (in.isDisabled() || out.isDisabled())
        return false;

    const int ins = in.size();
    const int outs = out.size();
    // Accepted layouts are mono in to mono or stereo out, and stereo in to stereo out. Stereo in
    // to mono out and every other channel count are refused.
    return (ins == 1 && (outs == 1 || outs == 2)) || (ins == 2 && outs == 2);
}

// A reverb that reports no tail has it cut off by hosts that stop processing
// silent or finished tracks, so report the longest tail the effect can make.
double ZERVBProcessor::getTailLengthSeconds() const
{
    return ZERVBDsp::maxTailSeconds;
}

} // namespace VEN
