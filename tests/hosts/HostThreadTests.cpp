// The built VST3 and LV2, loaded through JUCE's own hosting, driven from
// several threads at once as a DAW drives them.

#include "HostThreads.h"
#include "HostedPlugin.h"

namespace
{

using namespace VEN::test::threads;
using VEN::test::HostedPlugin;
using Format = HostedPlugin::Format;

// The values the plug-in itself holds, read from the session state it
// saves: a VST3 host's own parameter cache does not follow the changes a
// plug-in reports from its audio thread. JUCE's VST3 hosting stores the
// component's state in base64 under "IComponent", its LV2 wrapper under
// "StateString".
float savedValue (juce::AudioProcessor& plugin, const juce::String& name)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    juce::String encoded;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
            encoded = component->getAllSubText();
    }
    else
    {
        encoded = hostState.toString()
                      .fromFirstOccurrenceOf ("StateString", false, false)
                      .fromFirstOccurrenceOf ("\"", false, false)
                      .upToFirstOccurrenceOf ("\"", false, false);
    }

    juce::MemoryBlock ours;
    if (! ours.fromBase64Encoding (encoded))
        return -1.0f;

    if (auto document = juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize()))
        for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == name)
                return (float) param->getDoubleAttribute ("value", -1.0);

    return -1.0f;
}

Host hostedHost (Format format)
{
    Host host;
    host.create = [format]() -> std::unique_ptr<juce::AudioProcessor> {
        juce::String error;
        auto plugin = HostedPlugin::load (format, rate, 512, error);
        if (plugin == nullptr)
            ADD_FAILURE() << error;
        return plugin;
    };
    host.createsAnywhere = false;
    host.prepare = prepareAsJuceHostsDo;
    // A hosted parameter's value travels to the plug-in with the next block
    // (and, for VST3, to its controller through the message thread).
    host.automate = [] (juce::AudioProcessorParameter& p, float v) { p.setValue (v); };
    host.move = host.automate;
    host.idle = [] { VEN::test::pumpMessages (2); };
    host.valueOf = savedValue;
    return host;
}

class HostedThreads : public testing::TestWithParam<Format>
{
};

TEST_P (HostedThreads, InstancesOnSeveralThreadsRenderAlike)
{
    instancesOnSeveralThreads (hostedHost (GetParam()), 3, 2);
}

TEST_P (HostedThreads, DestroyedRightAfterPreparationAndDuringASpringLoad)
{
    destructionWhileBusy (hostedHost (GetParam()), 2, 1);
}

TEST_P (HostedThreads, RestoresWhileTheAudioThreadAutomatesKeepThePairsTogether)
{
    restoreWhileAutomating (hostedHost (GetParam()), 3000, 500);
}

TEST_P (HostedThreads, ParametersMovedFromThreeThreadsWhileOneProcesses)
{
    parametersFromSeveralThreads (hostedHost (GetParam()), 2000, 5000);
}

TEST_P (HostedThreads, ADozenInstancesInOneProcess)
{
    aDozenInstances (hostedHost (GetParam()));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedThreads, testing::Values (Format::vst3, Format::lv2),
                          [] (const testing::TestParamInfo<Format>& param) { return std::string (HostedPlugin::name (param.param)); });

} // namespace
