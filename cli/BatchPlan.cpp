/*
 * Turns input names into render jobs, each input resolved against a base folder and given an
 * output in the -d folder, then checks the whole plan before anything runs. The check walks the
 * jobs in order, mapping each output path to the first job that claims it, and stops at the first
 * clash or at an output that reaches any input through sameFile; the jobs built so far stay in the
 * plan beside the error.
 */
#include "BatchPlan.h"

#include "AudioFiles.h"

#include <algorithm>
#include <map>

namespace VEN::cli
{

juce::File batchOutputFile (const juce::File& input, const juce::File& folder)
{
    const auto extension = input.getFileExtension().toLowerCase();
    const bool writable = extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".flac";
    // "take.ogg" becomes "take.wav" in the folder; "Take.WAV" keeps its name, since the test
    // lowercases only for the comparison.
    return folder.getChildFile (writable ? input.getFileName() : input.getFileNameWithoutExtension() + ".wav");
}

BatchPlan planBatch (const juce::StringArray& inputNames, const juce::File& folder, const juce::File& base)
{
    BatchPlan plan;
    for (const auto& name : inputNames)
    {
        const auto input = base.getChildFile (name);
        plan.jobs.push_back ({ name, input, batchOutputFile (input, folder) });
    }

    // The pointers stay valid because the jobs vector is not changed after the first loop.
    std::map<juce::String, const BatchJob*> writing; // output path -> the job that writes it
    for (const auto& job : plan.jobs)
    {
        const auto output = job.output.getFullPathName();

        if (const auto earlier = writing.find (output); earlier != writing.end())
        {
            // Comparing the resolved Files tells a repeated input from two different inputs of the
            // same name in other folders.
            plan.error = earlier->second->input == job.input
                           ? job.inputName + " is given twice"
                           : earlier->second->inputName + " and " + job.inputName + " would both be written to " + output;
            return plan;
        }

        // Every input is checked, the job's own included, so a -d folder that holds the inputs is
        // refused for any writable extension.
        const auto replaced = std::find_if (plan.jobs.begin(), plan.jobs.end(),
                                            [&job] (const BatchJob& other) { return sameFile (job.output, other.input); });
        if (replaced != plan.jobs.end())
        {
            plan.error = "the output for " + job.inputName + " would replace the input " + replaced->inputName
                       + "; choose another -d folder";
            return plan;
        }

        writing.emplace (output, &job);
    }

    return plan;
}

} // namespace VEN::cli
