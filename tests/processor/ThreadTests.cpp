// The processor as hosts drive it from several threads at once (the same
// cases run against the built plug-in in tests/hosts).

#include "HostThreads.h"
#include "RecordingProcessor.h"

namespace
{

using namespace VEN::test::threads;

Host processorHost()
{
    Host host;
    host.create = [] { return std::make_unique<VEN::ZERVBProcessor>(); };
    host.createsAnywhere = true;
    host.prepare = prepare;
    // JUCE's format wrappers set an automated value and announce it on the
    // audio thread before the block; so does any thread that moves one.
    host.automate = [] (juce::AudioProcessorParameter& p, float v) { p.setValueNotifyingHost (v); };
    host.move = host.automate;
    host.idle = [] {
        VEN::test::deliverMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    host.valueOf = [] (juce::AudioProcessor& p, const juce::String& name) { return parameterNamed (p, name)->getValue(); };
    return host;
}

TEST (ProcessorThreads, InstancesOnSeveralThreadsRenderAlike)
{
    instancesOnSeveralThreads (processorHost(), 3, 2);
}

TEST (ProcessorThreads, DestroyedRightAfterPreparationAndDuringASpringLoad)
{
    destructionWhileBusy (processorHost(), 2, 2);
}

TEST (ProcessorThreads, RestoresWhileTheAudioThreadAutomatesKeepThePairsTogether)
{
    restoreWhileAutomating (processorHost(), 4000, 2000);
}

TEST (ProcessorThreads, ParametersMovedFromThreeThreadsWhileOneProcesses)
{
    parametersFromSeveralThreads (processorHost(), 3000, 20000);
}

TEST (ProcessorThreads, ADozenInstancesInOneProcess)
{
    aDozenInstances (processorHost());
}

} // namespace
