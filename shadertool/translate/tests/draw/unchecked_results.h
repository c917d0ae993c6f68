// Results the drawing cannot check, and refusals the tool makes by design:
// file and target pairs whose drawn result says nothing about the
// translation, because the target language leaves the result undefined or
// a converter on the way to the driver changes what the text computes or
// refuses a text the target takes; and pairs the tool refuses, as a file
// the ERROR marks of the drawing cannot be added to (a fixture of the
// translators' own tests) may be. A list holds them one a line,
//
//   <file> <TARGET>: why the drawing cannot check it
//   <file> <TARGET>: refused "text": why the target refuses it
//
// with blank lines and lines beginning with # between them.
// - A listed result drawn otherwise than expected, or whose text the
//   drawing's own converter (glslang's HLSL reader, spirv-cross) refuses,
//   passes as unchecked; one drawn as expected fails the run, so that the
//   list keeps only what still cannot be checked. One that fails in another
//   way (the driver does not draw it, or the translation is refused) fails
//   as any other.
// - A listed refusal passes when the target refuses the file with a message
//   that holds the text. A target that refuses it otherwise fails, and so
//   does one that no longer refuses it (translated, drawn or not, or left
//   out): the entry says what the tool does, and goes when it does no more.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shadertool/translate/tests/draw/draw_file.h"

namespace ShaderTool {
namespace draw {

class UncheckedResults {
public:
    // A line of the list, under its file and target.
    struct Entry {
        std::string why;
        bool refusal = false;
        std::string words;  // what the refusal's message holds
    };

    // Reads the list's text; false with the line and what is wrong with it
    // when a line is not of the form above (no reason, no known target).
    bool Read(const std::string& text, std::string* error);

    // Marks the listed targets of a drawn file, as said above.
    void Apply(FileReport* report);

    // One line for each listed target of a file among `drawn_files` that
    // no report held.
    std::vector<std::string> ListedButNotDrawn(const std::set<std::string>& drawn_files) const;

private:
    std::map<std::string, Entry> entries;  // by "<file> <TARGET>"
    std::set<std::string> seen;
};

}  // namespace draw
}  // namespace ShaderTool
