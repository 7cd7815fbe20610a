// A program's command line as written in its usage file:
//
//   # a comment
//   name: zervb-render
//   summary: one line for the man page's NAME
//   usage: [options] INPUT...       (one line per form; may be empty)
//   files: wav|flac                 (optional: extensions plain arguments complete to)
//   ask: --program --set            (optional: options whose values the program
//                                    lists itself, one a line, for
//                                    `PROGRAM --complete OPTION`)
//
//   == SECTION                      (== SECTION [man]: the man page only)
//   A paragraph of plain text; blank lines separate paragraphs.
//   -o, --output FILE               an unindented line followed by
//       Indented lines describe it.  indented ones is a term and its text
//
// Every generated page (--help text, man page, bash completion) is written
// from this one description, so they cannot disagree.
#pragma once

#include <string>
#include <vector>

namespace VEN::UsageGen
{

struct Item
{
    std::string term; // empty for a plain paragraph
    std::string text; // its lines joined by single spaces
};

struct Section
{
    std::string title; // upper case, as in a man page
    bool manOnly = false;
    std::vector<Item> items;
};

struct Option
{
    std::vector<std::string> names; // "-o", "--output"
    std::string value;              // "FILE", "16|24|32" or empty
};

struct Usage
{
    std::string name;
    std::string summary;
    std::vector<std::string> forms;
    std::string fileExtensions; // "wav|flac"; empty: any file
    std::vector<std::string> askedOptions; // values listed by the program itself
    std::vector<Section> sections;

    // The terms of the OPTIONS section, split into names and value.
    std::vector<Option> options() const;
};

// Returns false with `error` set when the text is not in the format above.
bool parseUsage (const std::string& text, Usage& usage, std::string& error);

} // namespace VEN::UsageGen
