// What a Shader XML file says about its own drawing, in comments the
// translator never reads:
//
//   <!-- set NAME v0 v1 ... -->      the values of the constant NAME (a
//                                    matrix row by row, an array element
//                                    after element); the rest stay 0
//   <!-- expect [output ID] [at X Y] [TARGETS:] R G B A -->
//                                    what a pixel output draws. With
//                                    `output`, the pixel output of that id;
//                                    without, in a file of one pixel output,
//                                    that output (every such mark); in a
//                                    file of several, the outputs in order,
//                                    the first such mark for the first
//                                    output, wherever they stand. With
//                                    `at`, the pixel in column X from the
//                                    left and row Y from the top (both from
//                                    0); without, every pixel. With a target
//                                    list (ESSL20,GLSL21 or ~HLSL), for
//                                    those targets only, in place of the
//                                    general marks of the same output and
//                                    pixel (a list's marks without `output`
//                                    count among the marks naming the
//                                    target). A pixel meets every mark that
//                                    covers it.
//   // ERROR "text"                  on a line of code: each target refuses
//   // ERROR TARGETS "text"          the file with a message at this line
//                                    that holds the text
//   <!-- ERROR "text" -->            a refusal with a message that names no
//                                    line (or any line)
//   <!-- define NAME=value -->       every translation of the file is given
//                                    the definition `zk-shader-tool
//                                    -dNAME=value` gives (`define NAME`
//                                    alone: -dNAME, the value 1), after
//                                    those of the marks above it; the
//                                    value is the rest of the comment, the
//                                    blanks at its ends left out
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ShaderTool {
namespace draw {

// Every file is drawn to a target of this many pixels; the marks name
// its pixels. At 12 by 8 no pixel centre lies on a diagonal of the quad
// (where a cube map's faces meet, and the driver may take either) nor on a
// texel edge of the 4-texel textures (where a point filter may take
// either).
constexpr int kTargetWidth = 12;
constexpr int kTargetHeight = 8;

struct Colour {
    double channel[4] = {};
};

// An `expect` mark as written.
struct Expectation {
    int line = 0;        // of the mark in the file
    std::string output;  // empty: the only output, or the outputs in order
    int x = -1, y = -1;  // -1: every pixel
    int targets = 0;     // 0: every target without a mark of its own
    Colour colour;
};

// What one target must draw: an expectation with its output found.
struct PixelExpectation {
    int line = 0;
    int output = 0;      // the index in the file's pixel outputs
    int x = -1, y = -1;  // -1: every pixel
    Colour colour;

    bool Covers(int output_index, int px, int py) const {
        return output == output_index && (x < 0 || (x == px && y == py));
    }
};

struct ErrorMark {
    int line = 0;     // 0: a message without a place
    int targets = 0;  // 0: every target
    std::string pattern;
};

// A `define` mark: the name and the value, as the command line's -d
// hands them to the translation.
struct Definition {
    std::string name, value;
};

struct Marks {
    std::map<std::string, std::vector<double>> values;
    std::vector<Definition> definitions;
    std::vector<Expectation> expectations;
    std::vector<ErrorMark> errors;
};

// False with a message naming the line of the first mark that cannot be
// read, or that names a pixel outside the target.
bool ReadMarks(const std::string& xml, Marks* marks, std::string* error);

// What `target` must draw, given the ids of the file's pixel outputs in
// order: the marks that name the target, and the general marks of every
// output and pixel (or every pixel) for which the target has none. False
// with a message naming the line of the first mark for an output the file
// does not have (an unknown id, or more marks without `output` than
// outputs).
bool ExpectationsFor(const Marks& marks, const std::vector<std::string>& outputs, int target,
                     std::vector<PixelExpectation>* expectations, std::string* error);

// The error marks that concern `target`.
std::vector<ErrorMark> ErrorsFor(const Marks& marks, int target);

}  // namespace draw
}  // namespace ShaderTool
