/*
 * Wraps one processor as an LV2 instance. The constructor creates the processor, binds each
 * parameter, seeds hostValues from the parameters' current values, maps the two state URIDs and
 * prepares the processor. connect records the host's port pointers. activate and run first pass
 * the control ports through takeHostValues, and run then processes the audio in place in the
 * output buffers. store and retrieve keep the processor's whole state as one base64 string under
 * one key. A successful retrieve sets portsFollowState, so the next takeHostValues only records
 * the ports instead of applying them.
 */
#include "Lv2Instance.h"

#include "ParameterRanges.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VEN::lv2
{

namespace
{
    // As JUCE's own format wrappers create it, so that the processor (and
    // its information box) knows it runs as LV2.
    std::unique_ptr<VEN::ZERVBProcessor> createProcessor()
    {
        using juce::AudioProcessor;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_LV2;
        // Tags only the processor made on the next line, and resets the type right after so that
        // any other processor made later in this process is not taken for LV2.
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_LV2);
        auto processor = std::make_unique<VEN::ZERVBProcessor>();
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    // Looks up a parameter's entry in the parameter table; every caller here passes an index below
    // the size of the parameters array.
    const VEN::ZERVBParameterInfo& info (size_t index) { return VEN::zervbParameters()[index]; }
}

Lv2Instance::Lv2Instance (double sampleRate, int maxBlockSize, const LV2_URID_Map* map)
    : processor (createProcessor())
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = processor->getParameters().getParameter (processor->getParameterId ((int) i));
        // Seeds each host value with the plain form of the parameter's current value. A port that
        // still holds that value at the first block then counts as unchanged and is not applied.
        hostValues[i] = (float) VEN::toPlain (info (i), parameters[i]->getValue());
    }

    // Without a map both URIDs stay 0, and store and retrieve then return
    // LV2_STATE_ERR_NO_FEATURE.
    if (map != nullptr)
    {
        const auto key = stateKey (ZERVB_LV2_URI);
        stateKeyUrid = map->map (map->handle, key.c_str());
        stringUrid = map->map (map->handle, LV2_ATOM__String);
    }

    processor->setPlayConfigDetails ((int) numAudioChannels, (int) numAudioChannels, sampleRate, maxBlockSize);
    processor->prepareToPlay (sampleRate, maxBlockSize);
}

Lv2Instance::~Lv2Instance()
{
    processor->releaseResources();
}

void Lv2Instance::connect (std::uint32_t port, void* data)
{
    // Relies on the port order: audio ins, then audio outs, then parameter and host ports. Port 3,
    // for example, is not below audioOutFirst (2) but is below firstParameter (4), so it becomes
    // audioOut[1]. A port number that fits none of the branches is ignored.
    if (port < audioOutFirst)
        audioIn[port - audioInFirst] = static_cast<const float*> (data);
    else if (port < firstParameter)
        audioOut[port - audioOutFirst] = static_cast<float*> (data);
    else if (const int parameter = parameterOfPort (port); parameter >= 0)
        parameterPorts[(size_t) parameter] = static_cast<const float*> (data);
    else if (port == Port::latency)
        latencyPort = static_cast<float*> (data);
    else if (port == Port::enabled)
        enabledPort = static_cast<const float*> (data);
    else if (port == Port::freeWheeling)
        freeWheelingPort = static_cast<const float*> (data);
}

void Lv2Instance::applyChangedPorts()
{
    for (size_t i = 0; i < parameterPorts.size(); ++i)
    {
        const float* port = parameterPorts[i];

        if (port == nullptr)
            continue;

        const float value = *port;

        // Compares against the value the host wrote last time, not against the processor's value,
        // so a change made inside the plug-in stands until the host moves the control. A NaN or
        // infinite value is neither applied nor recorded.
        if (value == hostValues[i].load (std::memory_order_relaxed) || ! std::isfinite (value))
            continue;

        hostValues[i].store (value, std::memory_order_relaxed);
        const float normalised = VEN::fromPlain (info (i), value);

        // A port value whose normalised form equals the current value is recorded as the host's
        // value but not set again.
        if (normalised != parameters[i]->getValue())
            processor->setParameterOnAudioThread ((int) i, normalised);
    }
}

void Lv2Instance::takePortsAsTheyAre()
{
    for (size_t i = 0; i < parameterPorts.size(); ++i)
        if (parameterPorts[i] != nullptr && std::isfinite (*parameterPorts[i]))
            hostValues[i].store (*parameterPorts[i], std::memory_order_relaxed);
}

void Lv2Instance::takeHostValues()
{
    // exchange clears the flag, so only the first call after a successful retrieve takes the ports
    // as they are.
    if (portsFollowState.exchange (false))
        takePortsAsTheyAre();
    else
        applyChangedPorts();
}

void Lv2Instance::activate()
{
    // The ports hold the session's values (a host sets them before it
    // activates): a button among them that is On was not pressed now.
    {
        const MomentaryParameter::StoredValues sessionValues;
        takeHostValues();
    }
    // Runs after the ports' values have been taken, so the processor starts from the session's
    // settings.
    processor->startAtCurrentValues();
}

void Lv2Instance::run (std::uint32_t numSamples)
{
    takeHostValues();

    // A missing free-wheeling port means real-time.
    processor->setNonRealtime (freeWheelingPort != nullptr && *freeWheelingPort > 0.5f);

    // Reported on every block, before the output check below, so a block that is skipped still
    // reports the latency.
    if (latencyPort != nullptr)
        *latencyPort = (float) processor->getLatencySamples();

    // If any output is not connected, nothing is processed and the outputs are left as they are.
    if (std::any_of (audioOut.begin(), audioOut.end(), [] (float* p) { return p == nullptr; }))
        return;

    // Processed in place in the output buffers; a host may hand the same
    // buffer for input and output, or none for an input it has not connected.
    const int n = (int) numSamples;
    for (size_t ch = 0; ch < numAudioChannels; ++ch)
    {
        // memmove, because an input and an output may be the same buffer or overlap.
        if (audioIn[ch] == nullptr)
            std::fill (audioOut[ch], audioOut[ch] + n, 0.0f);
        else if (audioIn[ch] != audioOut[ch])
            std::memmove (audioOut[ch], audioIn[ch], sizeof (float) * (size_t) n);
    }

    // The buffer refers to the host's output pointers, so processBlock writes straight into them.
    juce::AudioBuffer<float> buffer (audioOut.data(), (int) numAudioChannels, n);
    const juce::ScopedLock lock (processor->getCallbackLock());

    // A suspended processor gives silence. A missing enabled port counts as enabled, and a value
    // above 0.5 means on.
    if (processor->isSuspended())
        buffer.clear();
    else if (enabledPort == nullptr || *enabledPort > 0.5f)
        processor->processBlock (buffer, noMidi);
    else
        processor->processBlockBypassed (buffer, noMidi);
}

LV2_State_Status Lv2Instance::store (LV2_State_Store_Function storeValue, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto text = state.toBase64Encoding();

    // The size counts the terminating null byte as well as the text.
    return storeValue (handle, stateKeyUrid, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringUrid,
                       LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Instance::retrieve (LV2_State_Retrieve_Function retrieveValue, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    // The size, type and flags are filled in by the host; a null result means no value was stored
    // under the key.
    const auto* data = static_cast<const char*> (retrieveValue (handle, stateKeyUrid, &size, &type, &flags));

    // A preset of port values only: the host sets the ports, nothing else
    // to restore.
    if (data == nullptr)
        return LV2_STATE_SUCCESS;

    if (type != stringUrid)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock state;
    // strnlen keeps the read within the size the host gave, even when the value has no terminating
    // null.
    if (! state.fromBase64Encoding (juce::String::fromUTF8 (data, (int) strnlen (data, size))))
        return LV2_STATE_ERR_UNKNOWN;

    // The ports are left to be applied as usual when restoreState fails.
    if (processor->restoreState (state.getData(), (int) state.getSize()))
        portsFollowState = true;

    return LV2_STATE_SUCCESS;
}

} // namespace VEN::lv2
