/*
 * Renders a list of jobs on a pool of threads and prints each outcome to stderr. renderBatch
 * starts up to one thread per core. Each thread takes the next job index from a shared atomic
 * counter, renders that file, and calls the local BatchReport when the file starts, on each
 * progress step and when it ends. BatchReport keeps all shared state behind one mutex: the per-job
 * percentages, the failure count and whether a status line is on screen. The summary and the
 * returned failure count are read only after every thread has joined.
 */
#include "BatchRender.h"

#include "FileRender.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace VEN::cli
{

namespace
{
    // Lines from every worker go through one lock, so they never interleave.
    // On a terminal a status line under them shows the files in progress.
    class BatchReport
    {
    public:
        // Holds a reference to the job list, so the list must outlive the report; every percent
        // starts at -1, meaning not running.
        BatchReport (const std::vector<BatchJob>& j, bool live) : jobs (j), liveStatus (live), percent (j.size(), -1) {}

        void started (std::size_t index) { progressed (index, 0.0); }

        // Rounds down to a whole percent and redraws only when that changes: fractions 0.431 and
        // 0.438 both give 43, so the second call returns without touching the terminal. Fractions
        // outside 0 to 1 are clamped.
        void progressed (std::size_t index, double fraction)
        {
            const int now = juce::jlimit (0, 100, (int) (fraction * 100.0));
            const std::lock_guard<std::mutex> lock (mutex);
            if (percent[index] == now)
                return;
            percent[index] = now;
            drawStatus();
        }

        void finished (std::size_t index, const FileResult& result)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Marked as not running before printing, so the redrawn status line no longer lists
            // this file.
            percent[index] = -1;
            const auto& job = jobs[index];
            // The position is one-based, so index 2 of 10 jobs reads "[3/10] ".
            const auto position = "[" + juce::String (index + 1) + "/" + juce::String (jobs.size()) + "] ";

            if (result.error.isEmpty())
            {
                printLine (position + job.inputName + " -> " + job.output.getFullPathName() + " ("
                           + juce::String (result.seconds, 2) + " s)");
                for (const auto& warning : result.warnings)
                    printLine (position + "warning: " + warning);
            }
            else
            {
                printLine (position + job.inputName + " failed: " + result.error);
                // Counted under the lock, since several workers may finish at the same moment.
                ++failures;
            }
        }

        int failed() const { return failures; }

        void summarise (const juce::String& folder)
        {
            const auto total = (int) jobs.size();
            auto line = juce::String (total - failures) + " of " + juce::String (total) + " files rendered into " + folder;
            if (failures > 0)
                line << ", " << failures << " failed";
            printLine (line);
        }

    private:
        void printLine (const juce::String& line)
        {
            // The status line has no newline, so it is erased first; the message then gets a line
            // of its own and the status is drawn again beneath it.
            clearStatus();
            std::fprintf (stderr, "zervb-render: %s\n", line.toRawUTF8());
            drawStatus();
        }

        void clearStatus()
        {
            // A carriage return followed by the ANSI erase-to-end-of-line sequence wipes the
            // status line in place.
            if (statusShown)
                std::fputs ("\r\033[K", stderr);
            statusShown = false;
        }

        void drawStatus()
        {
            // Without live status nothing is drawn, statusShown stays false, and clearStatus never
            // writes anything.
            if (! liveStatus)
                return;

            juce::StringArray running;
            for (std::size_t i = 0; i < jobs.size(); ++i)
                if (percent[i] >= 0)
                    running.add (jobs[i].input.getFileName() + " " + juce::String (percent[i]) + "%");

            clearStatus();
            if (running.isEmpty())
                return;

            // Written without a newline and then flushed, so the next clearStatus can overwrite
            // it.
            std::fprintf (stderr, "rendering %s", running.joinIntoString (", ").toRawUTF8());
            std::fflush (stderr);
            statusShown = true;
        }

        const std::vector<BatchJob>& jobs;
        const bool liveStatus;
        std::mutex mutex;
        std::vector<int> percent; // -1: not running
        bool statusShown = false;
        int failures = 0;
    };
}

int renderBatch (const std::vector<BatchJob>& jobs, const RenderOptions& options, bool liveStatus)
{
    BatchReport report (jobs, liveStatus);
    std::atomic<std::size_t> next { 0 };

    auto work = [&] {
        // Each post-increment of the atomic counter hands out a different index, so every job is
        // rendered once; a worker leaves the loop once its index passes the end.
        for (auto index = next++; index < jobs.size(); index = next++)
        {
            report.started (index);
            const auto result = renderFileToFile (jobs[index].input, jobs[index].output, options,
                                                  [&report, index] (double fraction) { report.progressed (index, fraction); });
            report.finished (index, result);
        }
    };

    // hardware_concurrency may return 0 when it is unknown, so at least one thread is used. No
    // more threads start than there are jobs; with no jobs none start and the summary reads "0 of
    // 0".
    const auto cores = (std::size_t) juce::jmax (1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < juce::jmin (cores, jobs.size()); ++i)
        workers.emplace_back (work);
    for (auto& worker : workers)
        worker.join();

    // Runs only after every join, so the failure count is complete when summarised and returned.
    report.summarise (options.outputFolder);
    return report.failed();
}

} // namespace VEN::cli
