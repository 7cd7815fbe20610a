/*
 * Parses usage-file text line by line into a Usage: `key: value` header lines until the first `==`
 * line, then sections holding items. Two flags carry state from one line to the next:
 * `paragraphOpen` says the last nonblank line belongs to an item that can still grow, and
 * `lastWasIndented` says whether that line was indented. Together they decide whether an
 * unindented line starts an item or extends a paragraph, and whether indented lines turn the line
 * above into a term. `Usage::options` later splits the OPTIONS section's terms into option names
 * and a value.
 */
#include "UsageSource.h"

#include <sstream>

namespace VEN::UsageGen
{

namespace
{
    bool startsWith (const std::string& text, const std::string& prefix)
    {
        return text.compare (0, prefix.size(), prefix) == 0;
    }

    std::string trimmed (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t");
        if (first == std::string::npos)
            return {};
        // Keeps the span from the first to the last non-blank character inclusive; for "  ab "
        // first is 2 and last is 3, giving length 2.
        return text.substr (first, text.find_last_not_of (" \t") - first + 1);
    }

    void append (std::string& text, const std::string& line)
    {
        // A space goes only between pieces, so the first line joined adds none.
        text += (text.empty() ? "" : " ") + trimmed (line);
    }
}

std::vector<Option> Usage::options() const
{
    std::vector<Option> result;
    for (const auto& section : sections)
    {
        // Only a section titled exactly OPTIONS contributes.
        if (section.title != "OPTIONS")
            continue;

        for (const auto& item : section.items)
        {
            // "-o, --output FILE": names end at the first word without a dash.
            Option option;
            std::istringstream words (item.term);
            std::string word;
            while (words >> word)
            {
                // Once the value has begun, later words join it even if they start with a dash.
                // "-o, --output FILE" gives names -o and --output and value FILE. A plain
                // paragraph here has an empty term and yields an Option with no names and no
                // value.
                if (option.value.empty() && word[0] == '-')
                    option.names.push_back (word.back() == ',' ? word.substr (0, word.size() - 1) : word);
                else
                    option.value += (option.value.empty() ? "" : " ") + word;
            }
            result.push_back (option);
        }
    }
    return result;
}

bool parseUsage (const std::string& text, Usage& usage, std::string& error)
{
    std::istringstream lines (text);
    std::string line;
    int number = 0;
    bool lastWasIndented = false;
    bool paragraphOpen = false;

    while (std::getline (lines, line))
    {
        ++number;
        const bool indented = ! line.empty() && (line[0] == ' ' || line[0] == '\t');
        const auto content = trimmed (line);

        // Only a `#` in the first column marks a comment; an indented `#` line counts as text.
        if (startsWith (line, "#"))
            continue;

        // A blank line closes the paragraph, so the next unindented line starts a new item.
        if (content.empty())
        {
            paragraphOpen = false;
            lastWasIndented = false;
            continue;
        }

        // Header phase: it lasts until the first section. A line without a colon makes the whole
        // line the key with an empty value.
        if (usage.sections.empty() && ! startsWith (line, "=="))
        {
            const auto colon = line.find (':');
            const auto key = line.substr (0, colon);
            const auto value = colon == std::string::npos ? std::string() : trimmed (line.substr (colon + 1));
            if (key == "name")
                usage.name = value;
            else if (key == "summary")
                usage.summary = value;
            else if (key == "usage")
                usage.forms.push_back (value);
            else if (key == "files")
                usage.fileExtensions = value;
            else if (key == "ask")
            {
                std::istringstream words (value);
                // `ask:` names are split on whitespace, one option per word.
                for (std::string word; words >> word;)
                    usage.askedOptions.push_back (word);
            }
            else
            {
                error = "line " + std::to_string (number) + ": expected name:, summary:, usage:, files:, ask: or == SECTION";
                return false;
            }
            continue;
        }

        if (startsWith (line, "=="))
        {
            Section section;
            section.title = trimmed (line.substr (2));
            const std::string manMark = "[man]";
            // The `>` test means a title of just "[man]" is not marked. "EXAMPLES [man]" becomes
            // title EXAMPLES with manOnly set.
            if (section.title.size() > manMark.size()
                && section.title.compare (section.title.size() - manMark.size(), manMark.size(), manMark) == 0)
            {
                section.manOnly = true;
                section.title = trimmed (section.title.substr (0, section.title.size() - manMark.size()));
            }
            usage.sections.push_back (section);
            paragraphOpen = false;
            lastWasIndented = false;
            continue;
        }

        // A section exists here, because with no sections every non-`==` line took the header
        // branch above.
        auto& items = usage.sections.back().items;
        if (indented)
        {
            // An indented line needs an item above it in the same paragraph to attach to.
            if (! paragraphOpen)
            {
                error = "line " + std::to_string (number) + ": indented text belongs under a term";
                return false;
            }
            auto& item = items.back();
            // The first indented line after an unindented one turns that line's text into the
            // term. The following indented lines then form the term's text.
            if (! lastWasIndented)
            {
                // The unindented line above was a term, not a paragraph.
                item.term = item.text;
                item.text.clear();
            }
            append (item.text, line);
        }
        else if (paragraphOpen && ! lastWasIndented)
        {
            // Consecutive unindented lines are joined into one paragraph.
            append (items.back().text, line);
        }
        else
        {
            // A new item with an empty term. This is also the case for an unindented line that
            // follows indented text, so it starts the next term or paragraph.
            items.push_back ({ {}, trimmed (line) });
        }

        paragraphOpen = true;
        lastWasIndented = indented;
    }

    // Checked only at the end, so header keys may appear in any order before the first section.
    if (usage.name.empty() || usage.summary.empty() || usage.sections.empty())
    {
        error = "a usage file needs name:, summary: and at least one section";
        return false;
    }
    return true;
}

} // namespace VEN::UsageGen
