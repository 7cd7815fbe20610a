// The pages written from a usage file.
#pragma once

#include "UsageSource.h"

#include <string>

namespace VEN::UsageGen
{

// `--help`: usage forms, the sections that are not for the man page only,
// wrapped to fit an 80-column terminal.
std::string helpText (const Usage& usage);

// A C++ header with the help text and the table of options, for the program.
std::string helpHeader (const Usage& usage, const std::string& sourceName);

// A section-1 man page in roff.
std::string manPage (const Usage& usage, const std::string& version, const std::string& date,
                     const std::string& sourceName);

// A bash completion script for the options and their values.
std::string bashCompletion (const Usage& usage, const std::string& sourceName);

} // namespace VEN::UsageGen
