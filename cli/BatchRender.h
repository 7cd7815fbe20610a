#pragma once

#include "BatchPlan.h"
#include "RenderOptions.h"

namespace VEN::cli
{

// Renders every job, several at once on the machine's cores (one processor
// per file), and reports each file on its own line on stderr as it ends,
// then a summary. A file that fails is reported and the rest go on.
// Returns the number of files that failed.
int renderBatch (const std::vector<BatchJob>& jobs, const RenderOptions& options, bool liveStatus);

} // namespace VEN::cli
