/*
 * Reads the test marks a Shader XML carries and selects those that apply to one target. ReadMarks
 * makes two passes over the text: each `<!-- ... -->` comment is split into words and dispatched
 * on its first word to the `set`, `define`, `expect` or `ERROR` reader, then each line holding `//
 * ERROR` is read as an error mark with that line's number. Every reader appends to the shared
 * Marks and stops at the first malformed mark with a reason, which ReadMarks prefixes with the
 * line. ExpectationsFor and ErrorsFor later filter the collected marks by a target mask, resolving
 * each expectation to a pixel output index.
 */
#include "shadertool/translate/tests/draw/draw_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "shadertool/frontend/shader_info.h"

namespace ShaderTool {
namespace draw {

namespace {

bool ReadNumber(const std::string& word, double* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    *value = strtod(word.c_str(), &end);
    // The whole word must be a number: "1.0," or "1x" leave characters after the parse and are
    // refused.
    return end && *end == '\0';
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

int LineAt(const std::string& text, size_t at) {
    // Lines count from 1, one more for each newline before `at`.
    int line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// "TARGETS:" or "TARGETS" before what follows, as a target mask; 0 for a
// list the Shader XML's own reader refuses.
int ReadTargets(std::string list) {
    // One trailing colon is dropped, so "X:" and "X" read alike; an empty list gives 0 without
    // asking the reader.
    if (!list.empty() && list.back() == ':') list.pop_back();
    return list.empty() ? 0 : GetSourceTargetIds(list.c_str());
}

bool ReadSet(const std::vector<std::string>& words, Marks* marks, std::string* why) {
    if (words.size() < 3) {
        *why = "set takes a name and at least one value";
        return false;
    }
    // Indexing creates the entry even when reading then fails. A successful set always holds at
    // least one value, since three words are required, so a non-empty entry means the name was set
    // before.
    std::vector<double>& values = marks->values[words[1]];
    if (!values.empty()) {
        *why = "the values of '" + words[1] + "' are set twice";
        return false;
    }
    for (size_t i = 2; i < words.size(); ++i) {
        double value;
        if (!ReadNumber(words[i], &value)) {
            *why = "'" + words[i] + "' is not a number";
            return false;
        }
        values.push_back(value);
    }
    return true;
}

bool ReadColour(const std::vector<std::string>& words, size_t first, Colour* colour, std::string* why) {
    // The colour must be exactly the last four words: a stray word before or after it fails here.
    if (words.size() != first + 4) {
        *why = "expect takes four values, R G B A, after its output, pixel and targets, in that order";
        return false;
    }
    for (size_t c = 0; c < 4; ++c)
        if (!ReadNumber(words[first + c], &colour->channel[c])) {
            *why = "'" + words[first + c] + "' is not a number";
            return false;
        }
    return true;
}

// A column or row of the target: a whole number from 0 below `size`.
bool ReadPixelPlace(const std::string& word, int size, int* place) {
    double value;
    // "3.0" is accepted as 3, "2.5" and "-1" are refused, and `size` itself lies outside.
    if (!ReadNumber(word, &value) || value != std::floor(value) || value < 0 || value >= size) return false;
    *place = static_cast<int>(value);
    return true;
}

// expect [output ID] [at X Y] [TARGETS:] R G B A
bool ReadExpect(const std::vector<std::string>& words, int line, Marks* marks, std::string* why) {
    Expectation expectation;
    expectation.line = line;
    size_t next = 1;
    // The parts come in the fixed order output, at, targets, colour; each is optional, but one out
    // of order is left for ReadColour and fails its count of four.
    if (next < words.size() && words[next] == "output") {
        if (next + 1 >= words.size()) {
            *why = "output takes the id of a pixel output";
            return false;
        }
        expectation.output = words[next + 1];
        next += 2;
    }
    if (next < words.size() && words[next] == "at") {
        if (next + 2 >= words.size()) {
            *why = "at takes a column and a row";
            return false;
        }
        if (!ReadPixelPlace(words[next + 1], kTargetWidth, &expectation.x) ||
            !ReadPixelPlace(words[next + 2], kTargetHeight, &expectation.y)) {
            *why = "pixel (" + words[next + 1] + ", " + words[next + 2] + ") is not one of the " +
                   std::to_string(kTargetWidth) + " by " + std::to_string(kTargetHeight) +
                   " target's: columns and rows are counted from 0";
            return false;
        }
        next += 3;
    }
    // A target list is recognised only by its trailing colon here; a bare list word falls through
    // to the colour and fails there. Words from the stream are never empty, so back() is defined.
    if (next < words.size() && words[next].back() == ':') {
        expectation.targets = ReadTargets(words[next]);
        if (expectation.targets == 0) {
            *why = "'" + words[next] + "' is not a target list";
            return false;
        }
        ++next;
    }
    if (!ReadColour(words, next, &expectation.colour, why)) return false;
    marks->expectations.push_back(expectation);
    return true;
}

// `text` follows the word ERROR: an optional target list, then the pattern
// in double quotes.
bool ReadError(const std::string& text, int line, Marks* marks, std::string* why) {
    size_t open = text.find('"');
    // Taking the first and the last quote lets the pattern itself hold quotes: `"a "b" c"` gives
    // `a "b" c`. A lone quote makes both finds meet and is refused; `""` gives an empty pattern.
    size_t close = text.rfind('"');
    if (open == std::string::npos || close == open) {
        *why = "ERROR takes a pattern in double quotes";
        return false;
    }
    ErrorMark mark;
    mark.line = line;
    mark.pattern = text.substr(open + 1, close - open - 1);
    std::vector<std::string> before = Words(text.substr(0, open));
    if (before.size() > 1) {
        *why = "ERROR takes one target list before its pattern";
        return false;
    }
    // Unlike expect, this target list needs no colon, since ReadTargets drops one if present.
    if (before.size() == 1) {
        mark.targets = ReadTargets(before[0]);
        if (mark.targets == 0) {
            *why = "'" + before[0] + "' is not a target list";
            return false;
        }
    }
    marks->errors.push_back(mark);
    return true;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// `text` follows the word define: NAME=value, or NAME alone, as -d takes
// them. The value may hold blanks, as a value the tool refuses may.
bool ReadDefinition(const std::string& text, Marks* marks, std::string* why) {
    std::string definition = Trimmed(text);
    size_t equals = definition.find('=');
    Definition d;
    d.name = Trimmed(definition.substr(0, equals));
    // Without '=' the whole text is the name and the value is "1", as with -d NAME; "NAME=" gives
    // an empty value.
    d.value = equals == std::string::npos ? "1" : Trimmed(definition.substr(equals + 1));
    // A blank inside the name, as in "A B=1", is refused.
    if (d.name.empty() || d.name.find_first_of(" \t\r\n") != std::string::npos) {
        *why = "define takes a name, then '=' and a value or nothing";
        return false;
    }
    marks->definitions.push_back(d);
    return true;
}

bool ReadComment(const std::string& body, int line, Marks* marks, std::string* why) {
    std::vector<std::string> words = Words(body);
    // A comment whose first word is none of the four keywords is ignored.
    if (words.empty()) return true;
    if (words[0] == "set") return ReadSet(words, marks, why);
    // The keyword is the body's first word, so find lands on that very occurrence and the text
    // after it is passed on unsplit.
    if (words[0] == "define") return ReadDefinition(body.substr(body.find("define") + 6), marks, why);
    if (words[0] == "expect") return ReadExpect(words, line, marks, why);
    if (words[0] == "ERROR") return ReadError(body.substr(body.find("ERROR") + 5), 0, marks, why);
    return true;
}

}  // namespace

bool ReadMarks(const std::string& xml, Marks* marks, std::string* error) {
    std::string why;
    for (size_t open = xml.find("<!--"); open != std::string::npos; open = xml.find("<!--", open + 4)) {
        size_t close = xml.find("-->", open + 4);
        // Without a closing `-->` no later comment can close either, so the scan ends there
        // without an error.
        if (close == std::string::npos) break;
        int line = LineAt(xml, open);
        if (!ReadComment(xml.substr(open + 4, close - open - 4), line, marks, &why)) {
            *error = "line " + std::to_string(line) + ": " + why;
            return false;
        }
    }
    std::istringstream lines(xml);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Only the first `// ERROR` on a line is read. An XML comment whose body starts with `//`
        // has `//` as its first word, so the first pass skips it and this pass alone reads its
        // mark.
        size_t mark = line.find("// ERROR");
        if (mark == std::string::npos) continue;
        if (!ReadError(line.substr(mark + 8), number, marks, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool ExpectationsFor(const Marks& marks, const std::vector<std::string>& outputs, int target,
                     std::vector<PixelExpectation>* expectations, std::string* error) {
    std::vector<PixelExpectation> general, own;
    // Marks without `output` are counted apart: the general ones among
    // themselves, the target's own among themselves. A file with one pixel
    // output has no order to follow: each such mark is for that output, so
    // that several may check several of its pixels.
    bool one_output = outputs.size() == 1;
    // With two outputs and no `output` words, general marks A and B and a mark C for this target
    // give A output 0, B output 1 and C output 0; a third general mark asks for output 3 of 2 and
    // fails. Marks for other targets are skipped before counting, so they take no rank.
    int general_rank = 0, own_rank = 0;
    for (const Expectation& e : marks.expectations) {
        bool general_mark = e.targets == 0;
        if (!general_mark && !(e.targets & target)) continue;
        PixelExpectation p;
        p.line = e.line, p.x = e.x, p.y = e.y, p.colour = e.colour;
        if (e.output.empty()) {
            p.output = one_output ? 0 : general_mark ? general_rank++ : own_rank++;
            if (p.output >= static_cast<int>(outputs.size())) {
                *error = "line " + std::to_string(e.line) + ": a mark without 'output' for pixel output " +
                         std::to_string(p.output + 1) + " in order, the file has " + std::to_string(outputs.size());
                return false;
            }
        } else {
            auto found = std::find(outputs.begin(), outputs.end(), e.output);
            if (found == outputs.end()) {
                *error = "line " + std::to_string(e.line) + ": the file has no pixel output '" + e.output + "'";
                return false;
            }
            p.output = static_cast<int>(found - outputs.begin());
        }
        (general_mark ? general : own).push_back(p);
    }
    expectations->clear();
    // A target's own mark for the same output and pixel replaces a general one; surviving general
    // marks come first, then every own mark. Two general marks for one pixel are both kept.
    for (const PixelExpectation& g : general) {
        bool replaced = std::any_of(own.begin(), own.end(), [&](const PixelExpectation& o) {
            return o.output == g.output && o.x == g.x && o.y == g.y;
        });
        if (!replaced) expectations->push_back(g);
    }
    expectations->insert(expectations->end(), own.begin(), own.end());
    return true;
}

std::vector<ErrorMark> ErrorsFor(const Marks& marks, int target) {
    std::vector<ErrorMark> errors;
    for (const ErrorMark& e : marks.errors)
        if (e.targets == 0 || (e.targets & target)) errors.push_back(e);
    return errors;
}

}  // namespace draw
}  // namespace ShaderTool
