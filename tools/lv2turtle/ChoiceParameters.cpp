/*
 * Rewrites the wrapper's Turtle so that each choice parameter's scale points carry plain values
 * and matching port properties. placeChoiceScalePoints splits the text at blank lines into
 * statements. It passes each statement that starts with "plug:", declares an lv2:Parameter and has
 * scale points to placeInStatement, and copies every other statement unchanged. placeInStatement
 * reads the minimum, maximum and default through number, checks that the range has one unit per
 * label, replaces each rdf:value and swaps the first port-property line. Every failed check throws
 * through fail, with the offending statement attached.
 */
#include "ChoiceParameters.h"

#include <cmath>
#include <regex>
#include <stdexcept>
#include <vector>

namespace zervb::lv2turtle
{

namespace
{
    // The statement layout JUCE's wrapper writes: one parameter per
    // statement, statements separated by a blank line.
    const std::string statementBreak = "\n\n";
    // The wrapper's parameter statement, written on its own line, just after the subject line.
    const std::string parameterMark = "\n\ta lv2:Parameter ;\n";
    const std::string scalePointMark = "\tlv2:scalePoint ";

    // Captures the label text and the value token, with the value expected on the next line after
    // two tabs and ending before whitespace or ';'.
    const std::regex scalePoint (R"re(rdfs:label "([^"]*)" ;\n\t\trdf:value ([^\s;]+) ;)re");
    // Matches a whole port-property line through its final ';' and newline, so that the
    // replacement swaps exactly one line.
    const std::regex portProperties (R"re(\tlv2:portProperty [^\n]*;\n)re");

    // [[noreturn]] lets number's catch block end without a return statement.
    [[noreturn]] void fail (const std::string& statement, const std::string& why)
    {
        throw std::runtime_error (why + " in:\n" + statement);
    }

    double number (const std::string& statement, const char* predicate)
    {
        std::smatch match;
        // Matches a tab, the predicate, a space, and then the value up to whitespace or ';'; for
        // example "\tlv2:minimum 0 ;" gives "0". Only the first match is used.
        const std::regex pattern (std::string ("\\t") + predicate + R"re( ([^\s;]+))re");

        if (! std::regex_search (statement, match, pattern))
            fail (statement, std::string ("no ") + predicate);

        try
        {
            // Any exception from stod, whether for unreadable text or a value out of range,
            // becomes a fail that names the predicate.
            return std::stod (match[1].str());
        }
        catch (const std::exception&)
        {
            fail (statement, std::string ("unreadable ") + predicate);
        }
    }

    // NaN and the infinities are never whole.
    bool isWhole (double value) { return std::isfinite (value) && value == std::round (value); }

    std::string wholeNumber (double value) { return std::to_string ((long long) std::llround (value)); }

    std::string placeInStatement (const std::string& statement)
    {
        const double minimum = number (statement, "lv2:minimum");
        const double maximum = number (statement, "lv2:maximum");
        const double fallback = number (statement, "lv2:default");

        std::vector<std::smatch> points;
        for (std::sregex_iterator it (statement.begin(), statement.end(), scalePoint), end; it != end; ++it)
            points.push_back (*it);

        const auto count = points.size();

        // Six labels require maximum − minimum = 5, for example 0 to 5, with a whole minimum.
        // Fewer than two labels always fails.
        if (count < 2 || ! isWhole (minimum) || maximum - minimum != (double) (count - 1))
            fail (statement, "not a choice of one plain unit per label");

        if (! isWhole (fallback) || fallback < minimum || fallback > maximum)
            fail (statement, "a default that is none of the choices");

        // JUCE writes the labels in choice order at i / (count - 1); our own
        // output has them at minimum + i already.
        std::string result;
        // Marks how far the original statement has been copied into result.
        auto copied = statement.cbegin();

        for (std::size_t i = 0; i < count; ++i)
        {
            const auto& valueText = points[i][2];
            const double written = std::stod (valueText.str());
            const double normalised = (double) i / (double) (count - 1);
            const double plain = minimum + (double) i;

            // Accepts either the normalised value, within 1e-4, or the plain value already in
            // place. For example, with six labels and a minimum of 0, label 5 may read 1 or 5,
            // which lets text that was already rewritten pass through unchanged.
            if (std::abs (written - normalised) > 1.0e-4 && written != plain)
                fail (statement, "scale points out of choice order");

            // Copies the text up to this value, writes the plain whole number in its place, and
            // resumes copying after the old token.
            result.append (copied, valueText.first);
            result += wholeNumber (plain);
            copied = valueText.second;
        }

        result.append (copied, statement.cend());

        // Both labels must read exactly "Off" and "On" for the port to count as a toggle.
        const bool isSwitch = count == 2 && points[0][1] == "Off" && points[1][1] == "On";
        const auto properties = isSwitch ? "\tlv2:portProperty lv2:integer , lv2:toggled ;\n"
                                         : "\tlv2:portProperty lv2:integer , lv2:enumeration ;\n";

        if (! std::regex_search (result, portProperties))
            fail (statement, "no port properties");

        // Only the first port-property line is replaced. The replacement text contains no '$', so
        // no back-references are expanded.
        return std::regex_replace (result, portProperties, properties, std::regex_constants::format_first_only);
    }
}

std::string placeChoiceScalePoints (const std::string& turtle)
{
    std::string result;
    result.reserve (turtle.size() + 256);
    int choices = 0;

    for (std::size_t start = 0; start < turtle.size();)
    {
        // Each statement keeps its trailing blank line, so statements that are not choices
        // concatenate back into the input unchanged. The last statement, if it has no break, runs
        // to the end of the text.
        const auto found = turtle.find (statementBreak, start);
        const auto end = found == std::string::npos ? turtle.size() : found + statementBreak.size();
        const auto statement = turtle.substr (start, end - start);

        // The rfind at position 0 works as a starts-with test.
        const bool isChoice = statement.rfind ("plug:", 0) == 0
                           && statement.find (parameterMark) != std::string::npos
                           && statement.find (scalePointMark) != std::string::npos;

        result += isChoice ? placeInStatement (statement) : statement;
        choices += isChoice ? 1 : 0;
        start = end;
    }

    // Text with no choice parameter at all is treated as an error rather than returned unchanged.
    if (choices == 0)
        throw std::runtime_error ("no parameter with scale points found");

    return result;
}

} // namespace zervb::lv2turtle
