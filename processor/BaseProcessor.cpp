/*
 * Implements a stereo audio effect base that holds its parameters in an
 * AudioProcessorValueTreeState, addresses them by index once registered, and forwards them to the
 * engine in dsp. Each block first applies pending link moves, then sends the values that moved by
 * at least sendThreshold (or every value after a reconfiguration) through dsp->parameterChanged,
 * then delivers button presses, and then lets the engine process the buffer in place. Programs and
 * restored sessions set their values inside a MomentaryParameter::StoredValues scope, so they
 * press no button, and they settle the parameter links after each value. Registration must follow
 * the layout order, because each index must equal the number registered so far.
 */
#include "BaseProcessor.h"

#include "ParameterLink.h"
#include "ParameterText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace VEN
{

// Both buses default to stereo. The value-tree state is built here with the full layout and no
// undo manager, so every parameter exists before any registration.
BaseProcessor::BaseProcessor (const juce::String& name, const juce::Identifier& stateType,
                              juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      productName (name),
      parameters (*this, nullptr, stateType, std::move (parameterLayout))
{
}

BaseProcessor::~BaseProcessor() = default;

//==============================================================================
void BaseProcessor::registerParameter (int index, const juce::String& id, float defaultValue)
{
    // Indices are handed out strictly in order (0, then 1, and so on), each with an ID the layout
    // already holds. The check fires only in debug builds.
    jassert (index == numParameters && index < maxParameters && parameters.getParameter (id) != nullptr);

    parameterIds[(size_t) index] = id;
    // The raw atomic pointer lets updateParameters read the value on the audio thread without a
    // lookup by ID.
    rawValues[(size_t) index] = parameters.getRawParameterValue (id);
    // Seeding with the default means a value still at its default is not sent by the first block
    // unless an update is forced.
    lastSentValues[(size_t) index] = defaultValue;
    ++numParameters;
}

void BaseProcessor::makeMomentary (int index)
{
    jassert (numMomentary < maxMomentary && parameterAt (index) != nullptr);

    // In release builds, a full table or an unknown index is skipped quietly instead of being
    // written past the array.
    if (numMomentary < maxMomentary)
        if (auto* parameter = parameterAt (index))
            momentary[(size_t) numMomentary++] = std::make_unique<MomentaryParameter> (*parameter, index);
}

void BaseProcessor::passPresses (bool toEngine)
{
    for (int m = 0; m < numMomentary; ++m)
    {
        // Presses are taken even when they are not passed on, so presses made while bypassed are
        // consumed and never reach the engine later.
        const int presses = momentary[(size_t) m]->takePresses();

        // A burst is capped. For example, 7 presses between two blocks reach the engine as 4
        // calls.
        for (int k = 0; toEngine && k < std::min (presses, maxPressesPerBlock); ++k)
            dsp->pressed (momentary[(size_t) m]->index());
    }
}

namespace
{
    // Every float parameter runs from 0 to 1, with version hint 1, and its name doubles as its ID.
    std::unique_ptr<juce::RangedAudioParameter> floatParameter (const juce::String& name, float defaultValue,
                                                                const juce::AudioParameterFloatAttributes& attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (name, 1), name,
                                                            juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
                                                            attributes);
    }
}

std::unique_ptr<juce::RangedAudioParameter> BaseProcessor::makeFloatParameter (const juce::String& name, float defaultValue,
                                                                               const juce::String& unit, bool isMeta)
{
    // The text shows and parses the value as a percentage through ParameterText with the given
    // unit, and isMeta is passed on as the parameter's meta flag.
    return floatParameter (name, defaultValue,
                           juce::AudioParameterFloatAttributes()
                               .withStringFromValueFunction ([unit] (float v, int) { return ParameterText::percentText (v, unit); })
                               .withValueFromStringFunction ([] (const juce::String& t) { return ParameterText::percentValue (t); })
                               .withMeta (isMeta));
}

std::unique_ptr<juce::RangedAudioParameter> BaseProcessor::makeFloatParameter (const juce::String& name, float defaultValue,
                                                                               std::function<juce::String (float, int)> valueToText,
                                                                               std::function<float (const juce::String&)> textToValue)
{
    return floatParameter (name, defaultValue,
                           juce::AudioParameterFloatAttributes()
                               .withStringFromValueFunction (std::move (valueToText))
                               .withValueFromStringFunction (std::move (textToValue)));
}

std::unique_ptr<juce::RangedAudioParameter> BaseProcessor::makeChoiceParameter (const juce::String& name,
                                                                                const juce::StringArray& choices,
                                                                                int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID (name, 1), name, choices, defaultIndex);
}

std::unique_ptr<ParameterLink> BaseProcessor::createParameterLink (int indexA, int indexB)
{
    jassert (numLinks < maxLinks);
    // Both indices are looked up in parameterIds, so both parameters must be registered first.
    auto link = std::make_unique<ParameterLink> (parameters, parameterIds[(size_t) indexA], parameterIds[(size_t) indexB]);
    // Only a raw pointer is kept here for settling and per-block moves. The caller owns the
    // returned link and must keep it alive while blocks can run.
    links[(size_t) numLinks++] = link.get();
    return link;
}

void BaseProcessor::settleParameterLinks()
{
    for (int i = 0; i < numLinks; ++i)
        links[(size_t) i]->settle();
}

void BaseProcessor::applyPendingLinkMoves()
{
    // This runs on the audio thread. Each link skips its pass when another pass is under way
    // instead of waiting.
    for (int i = 0; i < numLinks; ++i)
        links[(size_t) i]->applyPendingMoves();
}

juce::RangedAudioParameter* BaseProcessor::parameterAt (int index) const
{
    // An index outside the registered range gives nullptr, which every caller here treats as
    // nothing to do.
    if (index < 0 || index >= numParameters)
        return nullptr;

    return parameters.getParameter (parameterIds[(size_t) index]);
}

void BaseProcessor::createPresets() {}

void BaseProcessor::setParameterValue (int index, float value)
{
    if (auto* parameter = parameterAt (index))
    {
        // The gesture brackets the change so the host records it as one edit. Listeners are then
        // told the value the parameter actually holds.
        parameter->beginChangeGesture();
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        parameter->endChangeGesture();
        // Settling afterwards makes a linked partner follow before this call returns.
        settleParameterLinks();
    }
}

void BaseProcessor::setParameterOnAudioThread (int index, float value)
{
    if (auto* parameter = parameterAt (index))
    {
        // No change gesture is opened on the audio thread. The links then apply their moves
        // without waiting.
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        applyPendingLinkMoves();
    }
}

void BaseProcessor::startAtCurrentValues()
{
    const double sampleRate = preparedSampleRate.load();
    // The block is the prepared size, kept between 1 and 4096 samples. Nothing happens before a
    // first preparation, while the rate is still 0.
    const int block = juce::jmax (1, juce::jmin (preparedBlockSize.load(), 4096));

    if (sampleRate <= 0.0)
        return;

    // At least one channel is used, so a processor with no channels still gets a buffer.
    juce::AudioBuffer<float> silence (juce::jmax (1, juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels())),
                                      block);
    juce::MidiBuffer noMidi;
    // Holding the callback lock keeps the host's own blocks from running alongside these.
    const juce::ScopedLock lock (getCallbackLock());

    // One block hands the values to the engine (a new spring starts
    // loading); preparing again with the same configuration finishes the load
    // and sets every smoothed value at its target.
    silence.clear();
    processBlock (silence, noMidi);
    // The rate, block size and channel counts are unchanged, so this preparation forces no full
    // parameter update; it does drop any presses left untaken.
    prepareToPlay (sampleRate, preparedBlockSize.load());

    // For example, at 48000 Hz with 512-sample blocks, 2 settling seconds give 96000 samples, so
    // 188 blocks run and the last one overshoots by 256 samples.
    for (int done = 0; done < (int) std::ceil (settlingSeconds * sampleRate); done += block)
    {
        silence.clear();
        processBlock (silence, noMidi);
    }
}

//==============================================================================
const juce::String BaseProcessor::getName() const { return productName; }

void BaseProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int totalInputs = getTotalNumInputChannels();
    const int totalOutputs = getTotalNumOutputChannels();

    // The first preparation sets ignoreNextProgramChange, so a host's program change before any
    // block leaves the current values alone. A later preparation with a new rate, block size or
    // channel count makes the next block send every value.
    if (preparedSampleRate.load() == 0.0)
    {
        ignoreNextProgramChange = true;
    }
    else if (! juce::approximatelyEqual (sampleRate, preparedSampleRate.load())
             || samplesPerBlock != preparedBlockSize.load()
             || totalInputs != preparedNumInputs.load()
             || totalOutputs != preparedNumOutputs.load())
    {
        forceParameterUpdate = true;
    }

    // These are stored after the comparison, so the next preparation is compared against this one.
    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;
    preparedNumInputs = totalInputs;
    preparedNumOutputs = totalOutputs;

    // Presses counted before or between preparations are discarded.
    for (int m = 0; m < numMomentary; ++m)
        momentary[(size_t) m]->dropPresses();

    dsp->prepareToPlay (sampleRate, samplesPerBlock, totalInputs, totalOutputs);

    // Latency is reported to the host only when the engine's value differs from the current one.
    if (dsp->latency != getLatencySamples())
        setLatencySamples (dsp->latency);
}

void BaseProcessor::releaseResources() {}

void BaseProcessor::updateParameters()
{
    for (int i = 0; i < numParameters; ++i)
    {
        // For example, with 0.5 last sent, a value of 0.50005 is below sendThreshold away, so
        // nothing is sent and 0.5 stays. At 0.50015 the difference exceeds the threshold, and that
        // value is sent and stored.
        const float value = rawValues[(size_t) i]->load();

        if (std::abs (lastSentValues[(size_t) i] - value) >= sendThreshold || forceParameterUpdate)
        {
            lastSentValues[(size_t) i] = value;
            dsp->parameterChanged (i, value);
        }
    }

    // The force flag lasts for one pass only.
    forceParameterUpdate = false;
}

template <typename Sample>
void BaseProcessor::processBlockInternal (juce::AudioBuffer<Sample>& buffer)
{
    // A block has now run, so a later program change comes from the host and is applied.
    ignoreNextProgramChange = false;
    // Link moves land first, so updateParameters sends both sides of a pair in the same block.
    // Presses are delivered after the block's values.
    applyPendingLinkMoves();
    updateParameters();
    passPresses (true);

    // The engine works in place: the same channel pointers serve as its input and output.
    auto* const* channels = buffer.getArrayOfWritePointers();

    if constexpr (std::is_same_v<Sample, float>)
        dsp->processFloat (buffer.getNumSamples(), channels, channels);
    else
        dsp->processDouble (buffer.getNumSamples(), channels, channels);
}

template <typename Sample>
void BaseProcessor::processBlockBypassedInternal (juce::AudioBuffer<Sample>& buffer)
{
    // A bypassed plug-in's pairs still move together, so that they agree
    // when it comes back; its buttons press nothing, then or later.
    applyPendingLinkMoves();
    passPresses (false);

    // With nonzero latency, the bypassed buffer goes to the engine's bypass path instead of being
    // passed through unchanged.
    if (getLatencySamples() != 0)
    {
        auto* const* channels = buffer.getArrayOfWritePointers();

        if constexpr (std::is_same_v<Sample, float>)
            dsp->processBypassedFloat (buffer.getNumSamples(), channels, channels);
        else
            dsp->processBypassedDouble (buffer.getNumSamples(), channels, channels);

        return;
    }

    // A cleared buffer is already silent, so there is nothing to clear.
    if (buffer.hasBeenCleared())
        return;

    // Outputs beyond the main inputs are silenced. With the supported layouts, where main input
    // and output match, the loop usually runs zero times.
    const int mainInputs = getMainBusNumInputChannels();
    const int outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int ch = mainInputs; ch < outputs; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void BaseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { processBlockInternal (buffer); }
void BaseProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) { processBlockInternal (buffer); }
void BaseProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { processBlockBypassedInternal (buffer); }
void BaseProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) { processBlockBypassedInternal (buffer); }

bool BaseProcessor::supportsDoublePrecisionProcessing() const { return true; }
double BaseProcessor::getTailLengthSeconds() const { return 0.0; }
bool BaseProcessor::acceptsMidi() const { return false; }
bool BaseProcessor::producesMidi() const { return false; }
bool BaseProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* BaseProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
bool BaseProcessor::hasEditor() const { return true; }

//==============================================================================
int BaseProcessor::getNumPrograms() { return numPrograms; }

int BaseProcessor::getCurrentProgram() { return currentProgram; }

void BaseProcessor::setCurrentProgram (int index)
{
    // The first program change after construction, or after the first preparation but before any
    // block, is skipped. The flag is cleared either way.
    if (! ignoreNextProgramChange && numPrograms > 0)
    {
        // While this scope lives, the values set here are stored values, so a program with a
        // button On presses nothing.
        const MomentaryParameter::StoredValues programValues;
        // An out-of-range index is clamped. With 5 programs, 9 selects program 4 and -2 selects
        // program 0.
        const int p = index >= numPrograms ? numPrograms - 1 : (index < 1 ? 0 : index);
        currentProgram = p;
        const auto& program = programs[(size_t) p];

        for (int i = 0; i < program.numValues; ++i)
        {
            // A NaN value (Program::leftAsItIs) leaves its parameter as it is.
            if (std::isnan (program.values[(size_t) i]))
                continue;

            // Values beyond the registered parameters are skipped.
            if (auto* parameter = parameterAt (i))
            {
                parameter->setValue (program.values[(size_t) i]);
                // Hosts must only ever see normalised values (a stored value
                // may lie outside 0 to 1), so report what the parameter took.
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
                // Settling after each value makes a linked partner follow before the next value is
                // set, so a later value in the program can still override that partner.
                settleParameterLinks();
            }
        }

        // A host that changed the program itself is not sent the parameters'
        // individual changes (VST3 suppresses them inside its own call), so
        // tell it to read them all again, or its controls stay stale.
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    }

    ignoreNextProgramChange = false;
}

const juce::String BaseProcessor::getProgramName (int index)
{
    // Without programs the name is empty. Otherwise the index is clamped to the valid range.
    if (numPrograms == 0)
        return {};

    return programs[(size_t) juce::jlimit (0, numPrograms - 1, index)].name;
}

void BaseProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void BaseProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The block is cleared first, so a state that gives no XML leaves it empty.
    destData.reset();
    const auto state = parameters.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
    // A session's "value" as a number, or nothing when it is not a plain
    // finite decimal ("nan", "inf", "1e309", "", "abc", "0.5x"): such a value
    // is treated as absent, since any guess would change the user's sound.
    std::optional<float> readStoredValue (const juce::String& text)
    {
        // The whole trimmed text must be an optional sign, digits, an optional fraction and an
        // optional exponent with digits. For example, "-.5e2" passes, while "." and "1e" do not.
        const auto t = text.trim();
        const auto* p = t.toRawUTF8();
        const auto digitsFrom = [] (const char*& q) {
            const char* start = q;
            while (*q >= '0' && *q <= '9')
                ++q;
            return q != start;
        };

        if (*p == '+' || *p == '-')
            ++p;

        bool hasDigits = digitsFrom (p);

        if (*p == '.')
        {
            ++p;
            // digitsFrom is called before the || so the fractional digits are consumed even when
            // the whole part had digits. This way both "5." and ".5" pass.
            hasDigits = digitsFrom (p) || hasDigits;
        }

        if (! hasDigits)
            return {};

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (! digitsFrom (p))
                return {};
        }

        // Anything left over, as in "0.5x", rejects the text.
        if (*p != 0)
            return {};

        // The text is converted only after the syntax check. A value too large for float, such as
        // 1e309, becomes infinite and is rejected.
        const auto value = (float) t.getDoubleValue();
        return std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
    }
}

void BaseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Whether the data was recognised is not reported to the host.
    restoreState (data, sizeInBytes);
}

bool BaseProcessor::restoreState (const void* data, int sizeInBytes)
{
    // getXmlFromBinary ignores short blobs, a wrong magic, a non-positive
    // length and text that is not XML, and cuts a length beyond the data.
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // The root tag must match the state's type, compared case-insensitively. Otherwise nothing
    // changes.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    auto restored = juce::ValueTree::fromXml (*xml);

    if (! restored.isValid())
        return false;

    // Values applied from the session press no button while this scope lives.
    const MomentaryParameter::StoredValues storedValues;
    applyStoredValues (restored);
    // The swap comes after applyStoredValues, which first makes the tree hold the live values.
    parameters.replaceState (restored);
    return true;
}

// The values go through the parameters in document order, with host and
// listener notification (so the links act), before the tree is swapped in:
// JUCE's own swap would set every parameter the document does not name to its
// default and would pass any text through as a number. Afterwards every
// PARAM element of a known parameter, and one appended for each parameter the
// document lacks, holds the live value, so the swap itself changes nothing.
void BaseProcessor::applyStoredValues (juce::ValueTree& restored)
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");

    for (const auto& child : restored)
    {
        if (! child.hasType (paramType))
            continue;

        // Elements naming no parameter of the layout are left as they are and kept in the tree.
        auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());

        if (parameter == nullptr)
            continue;

        // An element without a value restores the parameter's default in plain units. One whose
        // text fails readStoredValue gives nothing, so the parameter keeps its current value.
        const auto stored = child.hasProperty (valueKey)
                              ? readStoredValue (child.getProperty (valueKey).toString())
                              : std::optional<float> (parameter->convertFrom0to1 (parameter->getDefaultValue()));

        // The comparison is made in plain units. An equal value is skipped, so it causes no
        // notification and no settling.
        if (stored.has_value() && *stored != parameter->convertFrom0to1 (parameter->getValue()))
        {
            // Notifying the host and listeners lets the links record the movement, and the settle
            // that follows moves the partners.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (*stored));
            settleParameterLinks();
        }
    }

    // Appended elements come in code-point order of their IDs, as JUCE's own
    // swap appends them.
    juce::StringArray ids;
    for (int i = 0; i < numParameters; ++i)
        ids.add (parameterIds[(size_t) i]);
    // IDs are compared by code point, so "Tone" sorts before "drive" because uppercase letters
    // come first.
    std::sort (ids.begin(), ids.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& id : ids)
    {
        // Every registered ID was checked against the layout at registration, so the lookup finds
        // a parameter.
        auto* parameter = parameters.getParameter (id);
        const juce::var live (parameter->convertFrom0to1 (parameter->getValue()));
        bool named = false;

        // Every matching element is updated, duplicates included, so none keeps a stale value.
        for (auto child : restored)
        {
            if (child.hasType (paramType) && child.getProperty (idKey).toString() == id)
            {
                child.setProperty (valueKey, live, nullptr);
                named = true;
            }
        }

        if (! named)
            restored.appendChild (juce::ValueTree (paramType, { { idKey, id }, { valueKey, live } }), nullptr);
    }
}

//==============================================================================
bool BaseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    // Only main buses of one or two channels are accepted, and input and output must be the same
    // set, so mono in with stereo out is refused.
    return ! in.isDisabled() && ! out.isDisabled() && in.size() <= 2 && out.size() <= 2 && in == out;
}

} // namespace VEN
