// The parts of shader_draw that need no driver: the marks a file carries,
// the steps that make an HLSL-family text drawable, the list of results the
// drawing cannot check, the judging of targets that draw nothing (a
// refusal is never a pass), the random expressions' reach, and the random
// programs' reach and what their checks and interpreter hold them to. The
// drawing itself is checked by the corpus.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "shadertool/builtins/builtin_tables.h"
#include "shadertool/shader_xml/shader_xml_words.h"
#include "shadertool/frontend/shader_info.h"
#include "shadertool/frontend/types.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/draw/draw_marks.h"
#include "shadertool/translate/tests/draw/hlsl_to_glsl.h"
#include "shadertool/translate/tests/draw/random_expressions.h"
#include "shadertool/translate/tests/draw/random_interfaces.h"
#include "shadertool/translate/tests/draw/random_program_checks.h"
#include "shadertool/translate/tests/draw/random_program_writer.h"
#include "shadertool/translate/tests/draw/random_programs.h"
#include "shadertool/translate/tests/draw/unchecked_results.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/tests/hlsl_glslang.h"

namespace ShaderTool {
namespace draw {
namespace {

TEST(DrawMarks, ReadsValuesAndErrors) {
    const char* xml =
        "<root>\n"
        "<!-- set tint 0.5 -1 2e-1 -->\n"
        "<!-- a comment of the file's own -->\n"
        "<!-- ERROR ~HLSL \"no place\" -->\n"
        "    int a = 3 & 1; // ERROR GLSL21 \"bit-wise\"\n"
        "</root>\n";
    Marks marks;
    std::string error;
    ASSERT_TRUE(ReadMarks(xml, &marks, &error)) << error;
    EXPECT_EQ(marks.values["tint"], (std::vector<double>{0.5, -1, 0.2}));
    ASSERT_EQ(marks.errors.size(), 2u);
    EXPECT_EQ(marks.errors[0].line, 0);
    EXPECT_EQ(marks.errors[0].targets, ALL_TARGETS & ~HLSL);
    EXPECT_EQ(marks.errors[0].pattern, "no place");
    EXPECT_EQ(marks.errors[1].line, 5);
    EXPECT_EQ(marks.errors[1].targets, GLSL21);
    EXPECT_EQ(marks.errors[1].pattern, "bit-wise");
    EXPECT_EQ(ErrorsFor(marks, GLSL21).size(), 2u);
    EXPECT_EQ(ErrorsFor(marks, HLSL9).size(), 0u);
    EXPECT_TRUE(marks.expectations.empty());
}

// Each part of an expect mark is optional, and they come in one order:
// output, pixel, targets, colour.
TEST(DrawMarks, ReadsTheOptionalPartsOfAnExpectation) {
    struct Case {
        const char* mark;
        const char* output;
        int x, y, targets;
        double red;
    } cases[] = {
        {"expect 1 0 0 1", "", -1, -1, 0, 1},
        {"expect ESSL20,GLSL21: 2 0 0 1", "", -1, -1, ESSL20 | GLSL21, 2},
        {"expect output albedo 0.5 0 0 1", "albedo", -1, -1, 0, 0.5},
        {"expect at 3 2 0.25 0 0 1", "", 3, 2, 0, 0.25},
        {"expect at 11 7 ~HLSL: -1 0 0 1", "", 11, 7, ALL_TARGETS & ~HLSL, -1},
        {"expect output albedo at 3 2 GLSL21,ESSL20: 0.5 0.25 0 1", "albedo", 3, 2, GLSL21 | ESSL20, 0.5},
        {"expect output at at 0 0 1e1 0 0 1", "at", 0, 0, 0, 10},
    };
    for (const Case& c : cases) {
        Marks marks;
        std::string error;
        ASSERT_TRUE(ReadMarks(std::string("<root>\n<!-- ") + c.mark + " -->\n", &marks, &error)) << c.mark << ": "
                                                                                                  << error;
        ASSERT_EQ(marks.expectations.size(), 1u) << c.mark;
        const Expectation& e = marks.expectations[0];
        EXPECT_EQ(e.line, 2) << c.mark;
        EXPECT_EQ(e.output, c.output) << c.mark;
        EXPECT_EQ(e.x, c.x) << c.mark;
        EXPECT_EQ(e.y, c.y) << c.mark;
        EXPECT_EQ(e.targets, c.targets) << c.mark;
        EXPECT_EQ(e.colour.channel[0], c.red) << c.mark;
    }
}

// A define mark hands the translation what the command line's -d would:
// the name, and the value after '=' (blanks and all), or 1 without one.
TEST(DrawMarks, ReadsDefinitionsAsTheCommandLineGivesThem) {
    const char* xml =
        "<root>\n"
        "<!-- define HEX=0x10 -->\n"
        "<!-- define FLAG -->\n"
        "<!--define  SUM = 1.0 + 2.0  -->\n"
        "<!-- define NEGATIVE=-0.5 -->\n"
        "<!-- define EMPTY= -->\n"
        "<!-- defined elsewhere, a comment of the file's own -->\n"
        "</root>\n";
    Marks marks;
    std::string error;
    ASSERT_TRUE(ReadMarks(xml, &marks, &error)) << error;
    std::vector<std::string> given;
    for (const Definition& d : marks.definitions) given.push_back(d.name + "=" + d.value);
    EXPECT_EQ(given, (std::vector<std::string>{"HEX=0x10", "FLAG=1", "SUM=1.0 + 2.0", "NEGATIVE=-0.5", "EMPTY="}));
    for (const char* unreadable : {"<!-- define -->", "<!-- define =1 -->", "<!-- define TWO WORDS=1 -->"}) {
        Marks none;
        EXPECT_FALSE(ReadMarks(unreadable, &none, &error)) << unreadable;
        EXPECT_NE(error.find("define takes a name"), std::string::npos) << unreadable << ": " << error;
    }
}

// A mark that cannot be read is refused with its line, never passed over
// as one that checks nothing.
TEST(DrawMarks, RefusesMarksItCannotRead) {
    struct {
        const char* xml;
        const char* says;
    } cases[] = {
        {"<!-- expect 1 0 0 -->", "line 1: expect takes four values"},
        {"<!-- expect 1 0 0 x -->", "line 1: 'x' is not a number"},
        {"<!-- expect GLSL22: 1 0 0 1 -->", "line 1: 'GLSL22:' is not a target list"},
        {"\n\n<!-- expect at 12 0 1 0 0 1 -->", "line 3: pixel (12, 0) is not one of the 12 by 8 target's"},
        {"<!-- expect at 0 8 1 0 0 1 -->", "line 1: pixel (0, 8) is not one of the 12 by 8 target's"},
        {"<!-- expect at -1 0 1 0 0 1 -->", "pixel (-1, 0) is not one of"},
        {"<!-- expect at 1.5 0 1 0 0 1 -->", "pixel (1.5, 0) is not one of"},
        {"<!-- expect at 3 -->", "at takes a column and a row"},
        {"<!-- expect output -->", "output takes the id of a pixel output"},
        {"<!-- expect at 3 2 output c 1 0 0 1 -->", "expect takes four values, R G B A, after its output, pixel"},
        {"<!-- expect GLSL21: at 3 2 1 0 0 1 -->", "expect takes four values"},
        {"<!-- expect output c at 3 2 GLSL21 1 0 0 1 -->", "expect takes four values"},
        {"<!-- set tint -->", "at least one value"},
        {"<!-- set tint 1 -->\n<!-- set tint 2 -->", "line 2: the values of 'tint' are set twice"},
        {"x\n  y; // ERROR no quotes", "line 2: ERROR takes a pattern in double quotes"},
        {"<!-- ERROR ESSL20 GLSL21 \"two lists\" -->", "one target list"},
    };
    for (const auto& c : cases) {
        Marks marks;
        std::string error;
        EXPECT_FALSE(ReadMarks(c.xml, &marks, &error)) << c.xml;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.xml << ": " << error;
        EXPECT_EQ(error.compare(0, 5, "line "), 0) << error;
    }
}

// The lines of the marks that hold for a pixel of an output on a target.
std::vector<int> Covering(const std::vector<PixelExpectation>& expectations, int output, int x, int y) {
    std::vector<int> lines;
    for (const PixelExpectation& e : expectations)
        if (e.Covers(output, x, y)) lines.push_back(e.line);
    return lines;
}

// A pixel meets every mark that covers it; a target's own mark stands in
// place of the general ones of the same output and pixel only.
TEST(DrawMarks, EachTargetGetsTheMarksThatCoverAPixel) {
    const char* xml =
        "<root>\n"
        "<!-- expect 1 0 0 1 -->\n"                              // 2: output a, every pixel
        "<!-- expect output b 0 1 0 1 -->\n"                     // 3: b, every pixel
        "<!-- expect output b at 3 2 0 0 1 1 -->\n"              // 4: b at (3, 2)
        "<!-- expect output b at 3 2 HLSL: 1 1 1 1 -->\n"        // 5: in place of 4 on HLSL9 and HLSL11
        "<!-- expect ESSL20: 0.5 0 0 1 -->\n"                    // 6: in place of 2 on ESSL20
        "<!-- expect at 0 0 0 0 0 0 -->\n"                       // 7: the second without output: b at (0, 0)
        "<!-- expect output a at 0 0 GLSL31: 0.5 0.5 0 1 -->\n"  // 8: beside 2, another pixel
        "</root>\n";
    Marks marks;
    std::string error;
    ASSERT_TRUE(ReadMarks(xml, &marks, &error)) << error;
    const int a = 0, b = 1;
    struct Case {
        int target, output, x, y;
        std::vector<int> lines;
    } cases[] = {
        {GLSL21, a, 0, 0, {2}},
        {GLSL21, a, 11, 7, {2}},
        {ESSL20, a, 5, 5, {6}},
        {ESSL30, a, 5, 5, {2}},
        {GLSL31, a, 0, 0, {2, 8}},
        {GLSL31, a, 1, 0, {2}},
        {HLSL9, b, 3, 2, {3, 5}},
        {HLSL11, b, 3, 2, {3, 5}},
        {PSSL, b, 3, 2, {3, 4}},
        {GLSL21, b, 3, 2, {3, 4}},
        {GLSL21, b, 0, 0, {3, 7}},
        {HLSL11, b, 2, 3, {3}},
    };
    for (const Case& c : cases) {
        std::vector<PixelExpectation> expectations;
        ASSERT_TRUE(ExpectationsFor(marks, {"a", "b"}, c.target, &expectations, &error)) << error;
        EXPECT_EQ(Covering(expectations, c.output, c.x, c.y), c.lines)
            << GetTargetName(c.target) << " output " << c.output << " (" << c.x << ", " << c.y << ")";
    }
}

// In a file of one pixel output there is no order to follow: every mark
// without `output` is for that output, general or a target's own.
TEST(DrawMarks, InAFileOfOneOutputEveryMarkWithoutOutputIsForIt) {
    const char* xml =
        "<root>\n"
        "<!-- expect at 0 0 1 0 0 1 -->\n"                // 2
        "<!-- expect at 5 3 0 1 0 1 -->\n"                // 3
        "<!-- expect 0 0 1 1 -->\n"                       // 4: every pixel
        "<!-- expect at 5 3 HLSL: 1 1 0 1 -->\n"          // 5: in place of 3 on HLSL9 and HLSL11
        "<!-- expect at 1 1 HLSL: 1 1 1 1 -->\n"          // 6
        "<!-- expect ESSL20: 0.5 0 0 1 -->\n"             // 7: in place of 4 on ESSL20
        "<!-- expect output color at 0 0 0 0 0 1 -->\n"   // 8
        "</root>\n";
    Marks marks;
    std::string error;
    ASSERT_TRUE(ReadMarks(xml, &marks, &error)) << error;
    struct Case {
        int target, x, y;
        std::vector<int> lines;
    } cases[] = {
        {GLSL21, 0, 0, {2, 4, 8}}, {GLSL21, 5, 3, {3, 4}}, {GLSL21, 1, 1, {4}}, {GLSL21, 11, 7, {4}},
        {HLSL11, 5, 3, {4, 5}},    {HLSL9, 1, 1, {4, 6}},  {PSSL, 5, 3, {3, 4}}, {ESSL20, 5, 3, {3, 7}},
        {ESSL20, 0, 0, {2, 7, 8}},
    };
    for (const Case& c : cases) {
        std::vector<PixelExpectation> expectations;
        ASSERT_TRUE(ExpectationsFor(marks, {"color"}, c.target, &expectations, &error))
            << GetTargetName(c.target) << ": " << error;
        std::vector<int> lines = Covering(expectations, 0, c.x, c.y);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, c.lines) << GetTargetName(c.target) << " (" << c.x << ", " << c.y << ")";
    }
    // A file of several outputs keeps the order, and refuses the mark past
    // its last output.
    std::vector<PixelExpectation> expectations;
    EXPECT_FALSE(ExpectationsFor(marks, {"color", "depth"}, GLSL21, &expectations, &error));
    EXPECT_NE(error.find("line 4: a mark without 'output' for pixel output 3 in order, the file has 2"),
              std::string::npos)
        << error;
}

// A mark for an output the file does not have is refused with its line, on
// the targets it concerns.
TEST(DrawMarks, RefusesAMarkForAnOutputTheFileLacks) {
    struct Case {
        const char* xml;
        int target;
        const char* says;  // empty when the target's marks hold
    } cases[] = {
        {"<root>\n<!-- expect output albedo 1 0 0 1 -->\n", GLSL21, "line 2: the file has no pixel output 'albedo'"},
        {"<root>\n<!-- expect output Color 1 0 0 1 -->\n", GLSL21, "no pixel output 'Color'"},
        {"<!-- expect 1 0 0 1 -->\n<!-- expect 1 0 0 1 -->\n<!-- expect 1 0 0 1 -->\n", PSSL,
         "line 3: a mark without 'output' for pixel output 3 in order, the file has 2"},
        {"<!-- expect ESSL20: 1 0 0 1 -->\n<!-- expect ESSL20: 1 0 0 1 -->\n<!-- expect GLSL21: 1 0 0 1 -->\n"
         "<!-- expect ESSL20: 1 0 0 1 -->\n",
         ESSL20, "line 4: a mark without 'output' for pixel output 3"},
        {"<!-- expect ESSL20: 1 0 0 1 -->\n<!-- expect ESSL20: 1 0 0 1 -->\n<!-- expect GLSL21: 1 0 0 1 -->\n"
         "<!-- expect ESSL20: 1 0 0 1 -->\n",
         GLSL21, ""},
        {"<!-- expect output GLSL21: 1 0 0 1 -->\n", GLSL21, "line 1: the file has no pixel output 'GLSL21:'"},
    };
    for (const Case& c : cases) {
        Marks marks;
        std::string error;
        ASSERT_TRUE(ReadMarks(c.xml, &marks, &error)) << c.xml << ": " << error;
        std::vector<PixelExpectation> expectations;
        bool read = ExpectationsFor(marks, {"color", "depth"}, c.target, &expectations, &error);
        EXPECT_EQ(read, *c.says == 0) << c.xml;
        if (*c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.xml << "\n" << error;
        }
    }
}

TEST(HLSLToGLSL, PSSLNamesBecomeHLSLs) {
    std::string pssl =
        "ConstantBuffer Constants\n{\n};\nstruct PixelOutput { float4 c : S_TARGET_OUTPUT1; };\n"
        "float4 p : S_POSITION; uint i : S_INSTANCE_ID; uint v : S_VERTEX_ID;\n"
        "x = _tex_a.SampleLOD(_smp_a, uv, 0.0f) + _tex_a.SampleGradient(_smp_a, uv, d, d);\n"
        "y = _const_ConstantBuffer[1] + input.S_POSITION_uv;\n";
    std::string hlsl = RenamePSSLToHLSL(pssl);
    // The file's own names that hold one keep it.
    for (const char* name : {"cbuffer Constants", "SV_Target1", "SV_Position;", "SV_InstanceID", "SV_VertexID",
                             ".SampleLevel(", ".SampleGrad(", "_const_ConstantBuffer[1]", "input.S_POSITION_uv;"})
        EXPECT_NE(hlsl.find(name), std::string::npos) << name << " in\n" << hlsl;
    for (const char* name :
         {"ConstantBuffer Constants", "S_TARGET_OUTPUT", " S_POSITION;", "SampleLOD", "SampleGradient"})
        EXPECT_EQ(hlsl.find(name), std::string::npos) << name << " in\n" << hlsl;
}

TEST(HLSLToGLSL, OnlyTheVertexOutputsPositionBecomesSVPosition) {
    std::string text =
        "struct VertexInput\n{\n\tfloat4 position : POSITION;\n};\n"
        "struct VertexOutput\n{\n\tfloat4 uv : TEXCOORD0;\n\tfloat4 position : POSITION;\n};\n";
    std::string read = ReadSM3VertexPositionAsSVPosition(text);
    EXPECT_NE(read.find("struct VertexInput\n{\n\tfloat4 position : POSITION;"), std::string::npos) << read;
    EXPECT_NE(read.find("\tfloat4 position : SV_Position;\n};"), std::string::npos) << read;
}

TEST(HLSLToGLSL, TheFaceIsReadFromTheFrontFace) {
    std::string text =
        "struct PixelInput\n{\n\tfloat _facing : VFACE;\n};\n"
        "x = input._facing * 2.0f; y = (input._facing > 0.0f);\n";
    std::string read = ReadFacingAsFrontFace(text, "float _facing : VFACE;");
    EXPECT_NE(read.find("bool _facing_front : SV_IsFrontFace;"), std::string::npos) << read;
    EXPECT_NE(read.find("x = (input._facing_front ? 1.0f : -1.0f) * 2.0f;"), std::string::npos) << read;
    EXPECT_EQ(read.find("input._facing "), std::string::npos) << read;
    // A text without the declaration is left as it is.
    EXPECT_EQ(ReadFacingAsFrontFace("x = input._facing;", "float _facing : VFACE;"), "x = input._facing;");
}

TEST(HLSLToGLSL, SM3SamplersTakeTheirTexturesType) {
    std::string text =
        "sampler _tex_a : register(s0);\nsampler _tex_b : register(s1);\nsampler _tex_ab : register(s2);\n";
    std::string typed = TypeSM3Samplers(text, {{"a", TEXTURE_2D}, {"b", TEXTURE_CUBE}, {"ab", TEXTURE_3D}});
    EXPECT_EQ(typed,
              "sampler2D _tex_a : register(s0);\nsamplerCUBE _tex_b : register(s1);\nsampler3D _tex_ab : register(s2);\n");
}

// Direct3D links a pixel input to the vertex output of its semantic, and a
// matrix takes a register per row; GL links by location.
TEST(HLSLToGLSL, VaryingsArePlacedByTheirSemantics) {
    const char* vertex_hlsl =
        "struct VertexOutput\n{\n\tfloat4 position : SV_POSITION;\n\tfloat3x3 frame : TEXCOORD0;\n"
        "\tfloat4 shade : COLOR0;\n\tint2 cell : TEXCOORD3;\n\tfloat2x2 tint : COLOR1;\n\tfloat2 uv : TEXCOORD4;\n};\n";
    // HLSL9's keeps the position, which no vertex output feeds.
    const char* pixel_hlsl =
        "struct PixelInput\n{\n\tfloat4 position : POSITION;\n\tfloat3x3 frame : TEXCOORD0;\n"
        "\tfloat4 shade : COLOR0;\n\tint2 cell : TEXCOORD3;\n\tfloat2x2 tint : COLOR1;\n\tfloat2 uv : TEXCOORD4;\n"
        "\tbool _facing_front : SV_IsFrontFace;\n};\n";
    VaryingLocations locations = LocateVaryings(vertex_hlsl, pixel_hlsl);
    // The colours come past the last coordinate's row (uv, at 4).
    const std::map<std::string, int> placed = {{"frame", 0}, {"cell", 3}, {"uv", 4}, {"shade", 5}, {"tint", 6}};
    EXPECT_EQ(locations.vertex_outputs, placed);
    EXPECT_EQ(locations.pixel_inputs, placed);
    EXPECT_EQ(locations.first_free, 8);

    // As spirv-cross writes them: numbered by each structure's order.
    std::string vertex =
        "layout(binding = 0, std140) uniform Constants\n{\n    vec4 _const_a;\n} _20;\n"
        "layout(location = 0) in vec4 input_position;\n"
        "layout(location = 0) out mat3 _entryPointOutput_frame;\n"
        "layout(location = 3) out vec4 _entryPointOutput_shade;\n"
        "layout(location = 4) flat out ivec2 _entryPointOutput_cell;\n"
        "layout(location = 5) out mat2 _entryPointOutput_tint;\n"
        "layout(location = 7) out vec2 _entryPointOutput_uv;\n";
    std::string pixel =
        "uniform sampler2D _tex_image;\n"
        "layout(location = 0) in vec4 input_position;\n"
        "layout(location = 1) in mat3 input_frame;\n"
        "layout(location = 4) in vec4 input_shade;\n"
        "layout(location = 5) flat in ivec2 input_cell;\n"
        "layout(location = 6) in mat2 input_tint;\n"
        "layout(location = 8) in vec2 input_uv;\n"
        "layout(location = 0) out vec4 _entryPointOutput_color;\n";
    std::string v = MatchInterface(vertex, true, locations, "_vertex");
    std::string p = MatchInterface(pixel, false, locations, "_pixel");
    EXPECT_NE(v.find("uniform Constants_vertex\n"), std::string::npos) << v;
    for (const char* line :
         {"layout(location = 0) in vec4 input_position;", "layout(location = 0) out mat3 _entryPointOutput_frame;",
          "layout(location = 5) out vec4 _entryPointOutput_shade;",
          "layout(location = 3) flat out ivec2 _entryPointOutput_cell;",
          "layout(location = 6) out mat2 _entryPointOutput_tint;", "layout(location = 4) out vec2 _entryPointOutput_uv;"})
        EXPECT_NE(v.find(line), std::string::npos) << line << "\n" << v;
    for (const char* line :
         {"layout(location = 0) in mat3 input_frame;", "layout(location = 5) in vec4 input_shade;",
          "layout(location = 3) flat in ivec2 input_cell;", "layout(location = 6) in mat2 input_tint;",
          "layout(location = 4) in vec2 input_uv;",
          // An input of no linked semantic gets a place past them all.
          "layout(location = 8) in vec4 input_position;",
          "layout(location = 0) out vec4 _entryPointOutput_color;", "uniform sampler2D _tex_image;"})
        EXPECT_NE(p.find(line), std::string::npos) << line << "\n" << p;
}

// Registers that overlap give two varyings one location, which the driver
// refuses as a Direct3D compiler refuses the text.
TEST(HLSLToGLSL, OverlappingRegistersShareALocation) {
    VaryingLocations locations = LocateVaryings(
        "struct VertexOutput\n{\n\tfloat3x3 frame : TEXCOORD0;\n\tfloat2 uv : TEXCOORD1;\n};\n", "");
    const std::map<std::string, int> placed = {{"frame", 0}, {"uv", 1}};
    EXPECT_EQ(locations.vertex_outputs, placed);
    EXPECT_TRUE(locations.pixel_inputs.empty());
}

// No HLSL compiler defines GLSL's macros, which glslang's HLSL front end
// does: a text's names of their form are undefined in front of it, and a
// text without one stays as it is.
TEST(HLSLToGLSL, GLSLMacroNamesAreUndefinedForTheHLSLFrontEnd) {
    EXPECT_EQ(testing::UndefineGLSLMacros("float GL_ES = GL_ARB_texture_rectangle + GL_ES + my_GL_ES;"),
              "#undef GL_ES\n#undef GL_ARB_texture_rectangle\nfloat GL_ES = GL_ARB_texture_rectangle + GL_ES + my_GL_ES;");
    EXPECT_EQ(testing::UndefineGLSLMacros("float gl_x = GLES;"), "float gl_x = GLES;");
    std::string messages;
    EXPECT_TRUE(testing::CompilesAsHLSL(HLSL11, PIXEL_SHADER,
                                        "float4 main() : SV_TARGET\n{\n\tfloat GL_FRAGMENT_PRECISION_HIGH = 0.5;\n"
                                        "\treturn float4(GL_FRAGMENT_PRECISION_HIGH, 0.0, 0.0, 1.0);\n}\n",
                                        &messages))
        << messages;
}

TEST(HLSLToGLSL, NamesMesaReservesGetAnUnderscore) {
    EXPECT_EQ(RenameNamesMesaReserves("float image2DShadow = image2DShadowed + image2DShadow;\nimage1DArrayShadow;"),
              "float image2DShadow_ = image2DShadowed + image2DShadow_;\nimage1DArrayShadow_;");
    EXPECT_EQ(RenameNamesMesaReserves("float my_image1DShadow;"), "float my_image1DShadow;");
    // Names Mesa may define as macros, but not on the directive lines.
    EXPECT_EQ(RenameNamesMesaReserves("#version 450\n#extension GL_ARB_x : require\nfloat GL_EXT_gpu_shader4 = "
                                      "GL_ES + my_GL_ES;\nGL_x;"),
              "#version 450\n#extension GL_ARB_x : require\nfloat GL_EXT_gpu_shader4_ = GL_ES_ + my_GL_ES;\nGL_x_;");
}

// Each line names a file and a target and gives a reason; a line that does
// not is refused with its number, rather than passed over as a line that
// never matches.
TEST(UncheckedResults, EveryLineNamesAFileATargetAndAReason) {
    struct Case {
        const char* text;
        const char* error;  // empty when the list reads
    };
    const Case cases[] = {
        {"# a comment\n\na.xml ESSL30: undefined\nfolder/b c.xml PSSL: converted\n", ""},
        {"a.xml ESSL30: undefined\na.xml GLSL31\n", "line 2 \"a.xml GLSL31\" gives no reason"},
        {"a.xml GLSL31:   \n", "line 1 \"a.xml GLSL31:   \" gives no reason"},
        {"a.xml HLSL12: undefined\n", "line 1 \"a.xml HLSL12: undefined\" does not begin with a file and a target"},
        {"ESSL30: undefined\n", "does not begin with a file and a target"},
        {" ESSL30: undefined\n", "does not begin with a file and a target"},
        {"a.xml GLSL21: refused \"two outputs\": GLSL21 writes one\n", ""},
        {"a.xml GLSL21: refused \"\": none\n",
         "line 1 \"a.xml GLSL21: refused \"\": none\" gives no text in double quotes"},
        {"a.xml GLSL21: refused \"two outputs: GLSL21 writes one\n", "gives no text in double quotes after refused"},
        {"a.xml GLSL21: refused \"two outputs\"\n", "gives no reason after the refusal's text"},
        {"a.xml GLSL21: refused \"two outputs\":  \n", "gives no reason after the refusal's text"},
    };
    for (const Case& c : cases) {
        UncheckedResults list;
        std::string error;
        EXPECT_EQ(list.Read(c.text, &error), *c.error == 0) << c.text;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n" << error;
        }
    }
}

// Only a listed target drawn otherwise than expected, or whose text the
// drawing's own converter refuses, passes; a listed one drawn as expected
// fails, and one that fails in another way fails as it did. Unlisted
// targets and files keep their lines.
TEST(UncheckedResults, ExcuseOnlyADrawnResultThatDiffersOrATextTheConverterRefuses) {
    struct Case {
        const char* path;
        int target;
        const char* verdict;
        bool failed, differs, unconverted;
        const char* now;  // the verdict after the list
        bool fails;
    };
    const char* got = "got (0, 7, 0, -7) at (0, 0) of output 'color', expected (-1, 1, -1, -1)";
    const char* refused = "does not draw: the pixel text is refused by glslang's HLSL front end: 'all' : ambiguous";
    const Case cases[] = {
        {"m.xml", ESSL30, got, true, true, false,
         "unchecked (undefined): got (0, 7, 0, -7) at (0, 0) of output 'color', expected (-1, 1, -1, -1)", false},
        {"m.xml", GLSL31, "ok", false, false, false, "passes, but is listed as a result the drawing cannot check: ok",
         true},
        {"m.xml", HLSL11, "does not draw: the two texts do not link", true, false, false,
         "does not draw: the two texts do not link", true},
        {"m.xml", HLSL9, refused, true, false, true, "unchecked (converted): does not draw: the pixel text is refused by "
                                                     "glslang's HLSL front end: 'all' : ambiguous",
         false},
        {"m.xml", PSSL, "refused: Error: x", true, false, false, "refused: Error: x", true},
        {"m.xml", ESSL20, got, true, true, false, got, true},
        {"m.xml", GLSL21, refused, true, false, true, refused, true},
        {"other.xml", ESSL30, got, true, true, false, got, true},
    };
    UncheckedResults list;
    std::string error;
    ASSERT_TRUE(list.Read("m.xml ESSL30: undefined\nm.xml GLSL31: undefined\nm.xml HLSL11: converted\n"
                          "m.xml HLSL9: converted\nm.xml PSSL: converted\n",
                          &error))
        << error;
    for (const Case& c : cases) {
        FileReport report;
        report.path = c.path;
        TargetLine line;
        line.target = c.target;
        line.verdict = c.verdict;
        line.failed = c.failed;
        line.differs = c.differs;
        line.unconverted = c.unconverted;
        report.targets.push_back(line);
        list.Apply(&report);
        EXPECT_EQ(report.targets[0].verdict, c.now) << c.path << " " << GetTargetName(c.target);
        EXPECT_EQ(report.Passed(), !c.fails) << c.path << " " << GetTargetName(c.target);
    }
}

// A listed refusal passes only where the target refuses the file with a
// message that holds its text; one refused otherwise, or no longer refused
// (translated, drawn as expected or not, or left out), fails.
TEST(UncheckedResults, ExcuseOnlyTheRefusalTheyName) {
    struct Case {
        int target;
        const char* verdict;
        bool refused, differs;
        std::vector<std::string> refusal;
        const char* now;
        bool fails;
    };
    const Case cases[] = {
        {ESSL20, "refused: Error: target 'ESSL20' does not support multiple pixel outputs.", true, false,
         {"target 'ESSL20' does not support multiple pixel outputs."},
         "refused as listed (two outputs): Error: target 'ESSL20' does not support multiple pixel outputs.", false},
        {ESSL20, "refused: a.xml(3:1) error: syntax error", true, false, {"syntax error"},
         "refused with no error matching \"does not support multiple pixel outputs\" as listed: a.xml(3:1) error: "
         "syntax error",
         true},
        {ESSL20, "ok", false, false, {}, "listed as refused (\"does not support multiple pixel outputs\"), but: ok",
         true},
        {ESSL20, "got (0, 0, 0, 0) at (0, 0) of output 'c', expected (1, 1, 1, 1)", false, true, {},
         "listed as refused (\"does not support multiple pixel outputs\"), but: got (0, 0, 0, 0) at (0, 0) of output "
         "'c', expected (1, 1, 1, 1)",
         true},
        {ESSL20, "left out", false, false, {},
         "listed as refused (\"does not support multiple pixel outputs\"), but: left out", true},
    };
    UncheckedResults list;
    std::string error;
    ASSERT_TRUE(list.Read("a.xml ESSL20: refused \"does not support multiple pixel outputs\": two outputs\n", &error))
        << error;
    for (const Case& c : cases) {
        FileReport report;
        report.path = "a.xml";
        TargetLine line;
        line.target = c.target;
        line.verdict = c.verdict;
        line.failed = c.refused || c.differs;
        line.differs = c.differs;
        line.refused = c.refused;
        line.refusal = c.refusal;
        report.targets.push_back(line);
        list.Apply(&report);
        EXPECT_EQ(report.targets[0].verdict, c.now) << c.verdict;
        EXPECT_EQ(report.Passed(), !c.fails) << c.verdict;
    }
}

// A file whose targets draw nothing, written to a scratch folder and
// judged on every target as shader_draw judges it, with a list's entries.
FileReport JudgeFile(const std::string& xml, const std::string& list_text = "") {
    testing::SetUpEngineForDriverTests();
    char folder[] = "/tmp/zk-draw-refusals-XXXXXX";
    FileReport report;
    if (!mkdtemp(folder)) return report;
    report.path = std::string(folder) + "/file.xml";
    FILE* file = fopen(report.path.c_str(), "w");
    if (!file) return report;
    fputs(xml.c_str(), file);
    fclose(file);
    Marks marks;
    if (!ReadMarks(xml, &marks, &report.problem)) return report;
    for (const TargetDescription& description : kTargets) {
        Translation t = Translate(report.path, description.bit, marks.definitions);
        report.targets.push_back(JudgeUndrawn(t, marks, description.bit, DrawOptions()));
        // A target the test means to draw stands out.
        if (report.targets.back().verdict.empty()) report.targets.back().verdict = "to be drawn";
    }
    UncheckedResults list;
    std::string error;
    std::string path_list = list_text;
    for (size_t at; (at = path_list.find("FILE")) != std::string::npos;) path_list.replace(at, 4, report.path);
    if (!list.Read(path_list, &error)) report.problem = error;
    list.Apply(&report);
    remove(report.path.c_str());
    rmdir(folder);
    return report;
}

std::string ShaderXml(const std::string& info, const std::string& marks, const std::string& vertex_code,
                      const std::string& pixel_outputs = "<node id=\"color\"/>") {
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n" + marks +
           "<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/>" + info +
           "</array>\n<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/></array>\n"
           "<array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/></array>\n"
           "<array id=\"pixel_output\">" +
           pixel_outputs +
           "</array>\n<array id=\"sources\">\n<node type=\"vertex\"><![CDATA[\n" + vertex_code +
           "]]></node>\n<node type=\"pixel\"><![CDATA[\nvoid main() { output.color = float4(1.0, 0.0, 0.0, 1.0); }\n"
           "]]></node>\n</array>\n</root>\n";
}

// A refusal is never a pass: a target that refuses the file fails it, and
// prints the refusal, unless an ERROR mark or a listed entry expects it
// there. A target the file leaves out passes.
TEST(DrawRefusals, FailUnlessAMarkOrTheListExpectsThem) {
    const std::string plain = "void main() { output.position = input.position; }\n";
    const std::string bitwise = "void main() { int i = 3 & 1; output.position = input.position; }\n";
    const std::string two_outputs = "<node id=\"a\"/><node id=\"b\"/>";
    const std::string listed = "FILE ESSL20: refused \"multiple pixel outputs\": two outputs\n";
    struct Case {
        const char* what;
        std::string xml;
        std::string list;
        bool passes;
        const char* says;  // a line of the report holds it
    } cases[] = {
        {"a file every target refuses", ShaderXml("", "", "void main() { output.position = input.nowhere; }\n"), "",
         false, "PSSL: refused: "},
        {"a missing include", ShaderXml("", "", "#include \"missing.zksl\"\n" + plain), "", false,
         "ESSL20: refused: /tmp/"},
        {"refusals ERROR marks expect, the other targets left out",
         ShaderXml("<node id=\"target\" value=\"ESSL20,GLSL21,HLSL9\"/>", "<!-- ERROR \"bit-wise\" -->\n", bitwise), "",
         true, "GLSL31: left out"},
        {"a refusal no mark expects",
         ShaderXml("<node id=\"target\" value=\"ESSL20,GLSL21,HLSL9\"/>", "<!-- ERROR ESSL20,GLSL21 \"bit-wise\" -->\n",
                   bitwise),
         "", false, "HLSL9: refused: Error: bit-wise operations are not supported."},
        {"listed refusals, the other targets left out",
         ShaderXml("<node id=\"target\" value=\"ESSL20,GLSL21\"/>", "", plain, two_outputs),
         listed + "FILE GLSL21: refused \"multiple pixel outputs\": two outputs\n", true,
         "GLSL21: refused as listed (two outputs): Error: target 'GLSL21' does not support multiple pixel outputs."},
        {"a refusal not listed beside a listed one",
         ShaderXml("<node id=\"target\" value=\"ESSL20,GLSL21\"/>", "", plain, two_outputs), listed, false,
         "GLSL21: refused: Error: target 'GLSL21' does not support multiple pixel outputs."},
        {"a definition a define mark gives, which every target refuses as a mark expects",
         ShaderXml("", "<!-- define _GIVEN=1 -->\n<!-- ERROR \"definition '_GIVEN=1' specified.\" -->\n", plain), "",
         true, "PSSL: ok"},
        {"a listed refusal of other words", ShaderXml("<node id=\"target\" value=\"ESSL20\"/>", "", plain, two_outputs),
         "FILE ESSL20: refused \"3D textures\": none\n", false,
         "ESSL20: refused with no error matching \"3D textures\""},
    };
    for (const Case& c : cases) {
        FileReport report = JudgeFile(c.xml, c.list);
        ASSERT_TRUE(report.problem.empty()) << c.what << ": " << report.problem;
        std::string lines;
        for (const std::string& line : report.Lines()) lines += line + "\n";
        EXPECT_EQ(lines.find("to be drawn"), std::string::npos) << c.what << "\n" << lines;
        EXPECT_EQ(report.Passed(), c.passes) << c.what << "\n" << lines;
        EXPECT_NE(lines.find(c.says), std::string::npos) << c.what << "\n" << lines;
    }
}

// The converter says when it is the text it refuses, which the list may
// excuse, rather than the scratch files it writes.
TEST(HLSLToGLSL, SaysWhenGlslangRefusesAText) {
    std::string missing = FindHLSLConverters();
    if (!missing.empty()) GTEST_SKIP() << missing;
    const std::string vertex = "float4 main(float4 p : POSITION) : SV_Position { return p; }\n";
    const std::string pixel =
        "float4 main() : SV_Target { float4x4 m = (float4x4)0; return all(m == m) ? 1.0f : 0.0f; }\n";
    GLSLPair pair;
    std::string error;
    bool text_refused = false;
    EXPECT_TRUE(ConvertHLSLPair(HLSL11, vertex, "float4 main() : SV_Target { return 1.0f; }\n", {}, &pair, &error,
                                &text_refused))
        << error;
    EXPECT_FALSE(text_refused);
    EXPECT_FALSE(ConvertHLSLPair(HLSL11, vertex, pixel, {}, &pair, &error, &text_refused));
    EXPECT_TRUE(text_refused);
    EXPECT_NE(error.find("'all' : ambiguous best function"), std::string::npos) << error;
}

// A listed target of a file that was drawn, but that no report held, is
// named; targets of files not drawn in the run are passed over.
TEST(UncheckedResults, NameListedTargetsOfDrawnFilesThatWereNotDrawn) {
    UncheckedResults list;
    std::string error;
    ASSERT_TRUE(list.Read("m.xml ESSL30: undefined\nm.xml GLSL31: undefined\nn.xml PSSL: converted\n", &error))
        << error;
    FileReport report;
    report.path = "m.xml";
    TargetLine line;
    line.target = ESSL30;
    line.verdict = "ok";
    report.targets.push_back(line);
    list.Apply(&report);
    std::vector<std::string> missing = list.ListedButNotDrawn({"m.xml"});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "m.xml GLSL31: listed as a result the drawing cannot check, but not drawn");
}

TEST(RandomExpressions, CallEveryBuiltInFunctionOfTheTable) {
    std::vector<std::string> generated = ExpressionGenerator::FunctionNames();
    std::set<std::string> missing;
    for (int i = 0; i < kBuiltInOverloadCount; ++i) {
        const BuiltInOverloadRow& row = kBuiltInOverloads[i];
        std::string name = row.name;
        // Textures and matrices have probe files of their own.
        if (row.id < kFirstBuiltInFunction || row.id > kLastBuiltInFunction) continue;  // constructors
        if (name.compare(0, 13, "sampleTexture") == 0 || name == "transpose") continue;
        if (std::find(generated.begin(), generated.end(), name) == generated.end()) missing.insert(name);
    }
    EXPECT_TRUE(missing.empty()) << "no random expression calls " << *missing.begin();
}

TEST(RandomExpressions, TheSameSeedGivesTheSameExpressions) {
    ExpressionGenerator a(7), b(7), c(8);
    RandomConstants ca = a.NewConstants(), cb = b.NewConstants(), cc = c.NewConstants();
    std::string ta, tb, tc;
    for (int i = 0; i < 20; ++i) {
        ta += a.Next(ca).text + "\n";
        tb += b.Next(cb).text + "\n";
        tc += c.Next(cc).text + "\n";
    }
    EXPECT_EQ(ta, tb);
    EXPECT_NE(ta, tc);
}

// ---- random programs ----

// A program built by hand: one entry whose statements the test gives.
struct HandProgram {
    Program program;

    int Local(const std::string& name, Scalar scalar, int count = 0) {
        Variable v;
        v.name = name;
        v.type = ValueType{scalar, 1, false};
        v.count = count;
        v.owner = 0;
        v.observed = true;
        program.variables.push_back(v);
        return static_cast<int>(program.variables.size()) - 1;
    }
    static std::unique_ptr<Expr> Node(ExprKind kind, Scalar scalar, const std::string& text,
                                      std::vector<std::unique_ptr<Expr>> operands = {}) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->type = ValueType{scalar, 1, false};
        e->text = text;
        e->operands = std::move(operands);
        return e;
    }
    static std::unique_ptr<Expr> Int(int value) {
        auto e = Node(ExprKind::LITERAL, Scalar::INT, std::to_string(value));
        e->value = {static_cast<double>(value)};
        return e;
    }
    static std::unique_ptr<Expr> Bool(bool value) {
        auto e = Node(ExprKind::LITERAL, Scalar::BOOL, value ? "true" : "false");
        e->value = {value ? 1.0 : 0.0};
        return e;
    }
    std::unique_ptr<Expr> Use(int variable) {
        auto e = Node(ExprKind::VARIABLE, program.variables[static_cast<size_t>(variable)].type.scalar, "");
        e->variable = variable;
        return e;
    }
    std::unique_ptr<Expr> Increment(int variable) {
        std::vector<std::unique_ptr<Expr>> operands;
        operands.push_back(Use(variable));
        return Node(ExprKind::POSTFIX, Scalar::INT, "++", std::move(operands));
    }
    static std::unique_ptr<Expr> Binary(Scalar scalar, const std::string& op, std::unique_ptr<Expr> a,
                                        std::unique_ptr<Expr> b) {
        std::vector<std::unique_ptr<Expr>> operands;
        operands.push_back(std::move(a));
        operands.push_back(std::move(b));
        return Node(ExprKind::BINARY, scalar, op, std::move(operands));
    }
    void Declare(int variable, std::unique_ptr<Expr> value) {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::DECLARE;
        s->variable = variable;
        s->expr = std::move(value);
        Entry().body.push_back(std::move(s));
    }
    Function& Entry() {
        if (program.functions.empty()) program.functions.emplace_back();
        return program.functions.back();
    }
    // Runs it; the observed values, one a variable's element.
    std::vector<double> Run(Fault* fault) {
        auto end = std::make_unique<Stmt>();
        end->kind = StmtKind::RETURN;
        end->checksum = true;
        Entry().body.push_back(std::move(end));
        std::vector<ObservedValue> observed;
        std::vector<double> values;
        RandomConstants constants;
        constants.floats.assign(16, 0.5);
        constants.ints.assign(16, 3);
        if (!RunProgram(program, constants, fault, &observed)) return values;
        for (const ObservedValue& o : observed)
            for (const auto& element : o.elements) values.push_back(element[0]);
        return values;
    }
};

TEST(RandomPrograms, TheInterpreterSkipsWhatTheGLFamilySkips) {
    // int i = 0; bool b = false && i++ > 0; int j = b || i++ > 5 ? 10 : i++;
    // int k = true ? 1 : i++;
    HandProgram p;
    int i = p.Local("i", Scalar::INT), b = p.Local("b", Scalar::BOOL), j = p.Local("j", Scalar::INT),
        k = p.Local("k", Scalar::INT);
    p.Declare(i, HandProgram::Int(0));
    p.Declare(b, HandProgram::Binary(Scalar::BOOL, "&&", HandProgram::Bool(false),
                                     HandProgram::Binary(Scalar::BOOL, ">", p.Increment(i), HandProgram::Int(0))));
    std::vector<std::unique_ptr<Expr>> choice;
    choice.push_back(HandProgram::Binary(Scalar::BOOL, "||", p.Use(b),
                                         HandProgram::Binary(Scalar::BOOL, ">", p.Increment(i), HandProgram::Int(5))));
    choice.push_back(HandProgram::Int(10));
    choice.push_back(p.Increment(i));
    p.Declare(j, HandProgram::Node(ExprKind::CONDITIONAL, Scalar::INT, "", std::move(choice)));
    std::vector<std::unique_ptr<Expr>> first;
    first.push_back(HandProgram::Bool(true));
    first.push_back(HandProgram::Int(1));
    first.push_back(p.Increment(i));
    p.Declare(k, HandProgram::Node(ExprKind::CONDITIONAL, Scalar::INT, "", std::move(first)));
    Fault fault;
    EXPECT_EQ(p.Run(&fault), (std::vector<double>{2, 0, 1, 1})) << fault.why;
}

TEST(RandomPrograms, TheInterpreterSetsEveryNameOfADeclarationInOrder) {
    // int i = 5; int a[2] = {1, i++}, b = a[1] + 4, c = b * 2;
    HandProgram p;
    int i = p.Local("i", Scalar::INT), a = p.Local("a", Scalar::INT, 2), b = p.Local("b", Scalar::INT),
        c = p.Local("c", Scalar::INT);
    p.Declare(i, HandProgram::Int(5));
    auto declaration = [](int variable, std::unique_ptr<Expr> value) {
        auto s = std::make_unique<Stmt>();
        s->kind = StmtKind::DECLARE;
        s->variable = variable;
        s->expr = std::move(value);
        return s;
    };
    auto list = declaration(a, nullptr);
    list->items.push_back(HandProgram::Int(1));
    list->items.push_back(p.Increment(i));
    std::vector<std::unique_ptr<Expr>> element;
    element.push_back(p.Use(a));
    element.push_back(HandProgram::Int(1));
    list->more.push_back(declaration(
        b, HandProgram::Binary(Scalar::INT, "+", HandProgram::Node(ExprKind::INDEX, Scalar::INT, "", std::move(element)),
                               HandProgram::Int(4))));
    list->more.push_back(declaration(c, HandProgram::Binary(Scalar::INT, "*", p.Use(b), HandProgram::Int(2))));
    p.Entry().body.push_back(std::move(list));
    Fault fault;
    EXPECT_EQ(p.Run(&fault), (std::vector<double>{6, 1, 5, 9, 18})) << fault.why;
}

TEST(RandomPrograms, TheChecksNameWhatNoTargetHoldsTo) {
    struct Case {
        const char* what;
        std::function<void(HandProgram&)> build;
        std::function<bool(const Program&, Fault*)> find;  // null: the interpreter
    };
    const Case cases[] = {
        // i++ + i: the order of the operands is open.
        {"order",
         [](HandProgram& p) {
             int i = p.Local("i", Scalar::INT), j = p.Local("j", Scalar::INT);
             p.Declare(i, HandProgram::Int(0));
             p.Declare(j, HandProgram::Binary(Scalar::INT, "+", p.Increment(i), p.Use(i)));
         },
         FindOrderFault},
        // a[true ? 4 : i], which a compiler works out as a[4], never run.
        {"folded index",
         [](HandProgram& p) {
             int i = p.Local("i", Scalar::INT), a = p.Local("a", Scalar::INT, 2), j = p.Local("j", Scalar::INT);
             p.Declare(i, HandProgram::Int(1));
             p.Declare(a, nullptr);
             std::vector<std::unique_ptr<Expr>> choice;
             choice.push_back(HandProgram::Bool(true));
             choice.push_back(HandProgram::Int(4));
             choice.push_back(p.Use(i));
             std::vector<std::unique_ptr<Expr>> index;
             index.push_back(p.Use(a));
             index.push_back(HandProgram::Node(ExprKind::CONDITIONAL, Scalar::INT, "", std::move(choice)));
             p.Declare(j, HandProgram::Binary(Scalar::INT, "&&", HandProgram::Bool(false),
                                              HandProgram::Node(ExprKind::INDEX, Scalar::INT, "", std::move(index))));
         },
         FindLiteralFault},
        // v[i] of a vector v: Mesa drops a constant buffer's swizzle there.
        {"variable index into a vector",
         [](HandProgram& p) {
             int i = p.Local("i", Scalar::INT), v = p.Local("v", Scalar::INT), j = p.Local("j", Scalar::INT);
             p.program.variables[static_cast<size_t>(v)].type.size = 2;
             p.Declare(i, HandProgram::Int(0));
             std::vector<std::unique_ptr<Expr>> index;
             index.push_back(p.Use(v));
             index.push_back(p.Use(i));
             p.Declare(j, HandProgram::Node(ExprKind::INDEX, Scalar::INT, "", std::move(index)));
         },
         FindLiteralFault},
        // min(-1, saturate(x)): Mesa takes it for saturate(min(...)).
        {"min of saturate and a constant",
         [](HandProgram& p) {
             int x = p.Local("x", Scalar::FLOAT), y = p.Local("y", Scalar::FLOAT);
             p.Declare(x, HandProgram::Int(0));
             std::vector<std::unique_ptr<Expr>> saturate;
             saturate.push_back(p.Use(x));
             std::vector<std::unique_ptr<Expr>> min;
             min.push_back(HandProgram::Int(-1));
             min.push_back(HandProgram::Node(ExprKind::BUILTIN, Scalar::FLOAT, "saturate", std::move(saturate)));
             p.Declare(y, HandProgram::Node(ExprKind::BUILTIN, Scalar::FLOAT, "min", std::move(min)));
         },
         nullptr},
        // a[i++] = 1: Mesa writes the element after the increment.
        {"postfix in a target",
         [](HandProgram& p) {
             int i = p.Local("i", Scalar::INT), a = p.Local("a", Scalar::INT, 2);
             p.Declare(i, HandProgram::Int(0));
             p.Declare(a, nullptr);
             std::vector<std::unique_ptr<Expr>> index;
             index.push_back(p.Use(a));
             index.push_back(p.Increment(i));
             std::vector<std::unique_ptr<Expr>> assign;
             assign.push_back(HandProgram::Node(ExprKind::INDEX, Scalar::INT, "", std::move(index)));
             assign.push_back(HandProgram::Int(1));
             auto s = std::make_unique<Stmt>();
             s->expr = HandProgram::Node(ExprKind::ASSIGN, Scalar::INT, "=", std::move(assign));
             p.Entry().body.push_back(std::move(s));
         },
         FindPostfixInTargetFault},
        // false && 7 / (i - 2) > 0 with i = 2: the HLSL family divides by zero.
        {"division by zero where the HLSL family runs it",
         [](HandProgram& p) {
             int i = p.Local("i", Scalar::INT), b = p.Local("b", Scalar::BOOL);
             p.Declare(i, HandProgram::Int(2));
             auto quotient = HandProgram::Binary(Scalar::INT, "/", HandProgram::Int(7),
                                                 HandProgram::Binary(Scalar::INT, "-", p.Use(i), HandProgram::Int(2)));
             p.Declare(b, HandProgram::Binary(Scalar::BOOL, "&&", HandProgram::Bool(false),
                                              HandProgram::Binary(Scalar::BOOL, ">", std::move(quotient),
                                                                  HandProgram::Int(0))));
         },
         nullptr},
        // i * i * i * i from 20: an int past 2^16.
        {"int out of range",
         [](HandProgram& p) {
             int i = p.Local("i", Scalar::INT), j = p.Local("j", Scalar::INT);
             p.Declare(i, HandProgram::Int(20));
             auto square = HandProgram::Binary(Scalar::INT, "*", p.Use(i), p.Use(i));
             p.Declare(j, HandProgram::Binary(Scalar::INT, "*", std::move(square),
                                              HandProgram::Binary(Scalar::INT, "*", p.Use(i), p.Use(i))));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        HandProgram p;
        c.build(p);
        Fault fault;
        bool found = c.find ? c.find(p.program, &fault) : (p.Run(&fault).empty() && fault.node);
        EXPECT_TRUE(found) << c.what;
    }
}

// The programs of a seed, as their files' text.
std::string ProgramFiles(uint32_t seed, int count, std::vector<std::unique_ptr<Program>>* programs) {
    ProgramGenerator generator(seed);
    RandomConstants constants = generator.NewConstants();
    std::vector<const Program*> written;
    for (int i = 0; i < count; ++i) {
        ProgramGenerator::Kind kind;
        kind.stage = i % 3 == 2 ? ProgramStage::VERTEX : ProgramStage::PIXEL;
        kind.initializers = i % 8 == 6;
        programs->push_back(generator.Next("p" + std::to_string(i), kind, constants));
        if (programs->back()) written.push_back(programs->back().get());
    }
    char path[] = "/tmp/zk-random-programs-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    close(fd);
    std::string text;
    if (WriteProgramFile(path, "ESSL30", constants, written, nullptr, {})) testing::ReadWholeFile(path, &text);
    remove(path);
    return text;
}

TEST(RandomPrograms, TheSameSeedGivesTheSameFiles) {
    std::vector<std::unique_ptr<Program>> a, b, c;
    std::string ta = ProgramFiles(7, 8, &a), tb = ProgramFiles(7, 8, &b), tc = ProgramFiles(8, 8, &c);
    EXPECT_FALSE(ta.empty());
    EXPECT_EQ(ta, tb);
    EXPECT_NE(ta, tc);
}

// What the test of the drawing stands on: programs that hold the forms
// the targets rewrite, and every statement and type, each program kept
// whole by its own checks.
TEST(RandomPrograms, HoldWhatTheTargetsRewrite) {
    std::vector<std::unique_ptr<Program>> programs;
    std::string text = ProgramFiles(1, 128, &programs);
    FormCounts counts;
    int initializers = 0;
    for (const auto& p : programs) {
        ASSERT_TRUE(p);
        Fault fault;
        EXPECT_FALSE(FindLiteralFault(*p, &fault) || FindPostfixInTargetFault(*p, &fault) ||
                     FindOrderFault(*p, &fault))
            << fault.why;
        EXPECT_TRUE(RunProgram(*p, ProgramGenerator(1).NewConstants(), &fault, nullptr)) << fault.why;
        counts.Add(*p);
        initializers += !p->initializers.empty();
    }
    // About two in five, one in six, one in three and one in eight.
    EXPECT_GE(counts.skippable_side_effect, 16);
    EXPECT_GE(counts.matrix_product_target, 4);
    EXPECT_GE(counts.remainder_target, 4);
    EXPECT_GE(initializers, 4);
    // The side effects the HLSL family must find to write a skipped
    // operand as statements, and the declarations and statements that
    // targets write otherwise than they stand: about one in eight, one in
    // four, one in four, two in five, one in six, one in three and three
    // in ten.
    EXPECT_GE(counts.deep_call, 4);
    EXPECT_GE(counts.element_call, 6);
    EXPECT_GE(counts.shared_callee, 6);
    EXPECT_GE(counts.array_first_declaration, 12);
    EXPECT_GE(counts.array_in_for_header, 4);
    EXPECT_GE(counts.leading_constructor, 8);
    EXPECT_GE(counts.skipped_constructor, 8);
    for (const char* word : {"for (", "while (", "do", "break;", "continue;", "else if (", "return ", "++", "--", "+=",
                             "*=", "%=", " && ", " || ", " ? ", "constants.f[", "constants.n[", "bool ", "int ",
                             "int2 ", "int3 ", "int4 ", "float ", "float2 ", "float3 ", "float4 ", "float2x2 ",
                             "float3x3 ", "float4x4 ", "] = {"})
        EXPECT_NE(text.find(word), std::string::npos) << "no program writes " << word;
}

// Literals written through the preprocessor, in every way it takes a value
// and every form of an int and a float, the sign and a minus before the
// name among them.
TEST(RandomPrograms, WriteLiteralsThroughEveryDefinition) {
    std::vector<std::unique_ptr<Program>> programs;
    std::string text = ProgramFiles(1, 128, &programs);
    const char* const forms[] = {
        "<node id=\"K[0-9]+\" value=\"[1-9][0-9]*\"/>",  // a general constant, decimal
        "<node id=\"K[0-9]+\" value=\"-0x[0-9a-f]+\"/>",  // a negative one, hexadecimal
        "<node id=\"K[0-9]+\" value=\"[0-9]+\\.[0-9]+f\"/>",
        "<!-- define K[0-9]+=0X[0-9A-F]+ -->",  // a -d
        "<!-- define K[0-9]+=-[0-9]+e-3 -->",
        "<!-- define K[0-9]+=K[0-9]+ -->",  // a -d of another name
        "\n#define K[0-9]+ 0[0-7]+\n",         // octal
        "\n#define K[0-9]+ -[0-9]+\\.[0-9]+E0F\n",
        "\n#define K[0-9]+ [0-9]+e-3f\n",
        "\n#define K[0-9]+ [0-9]+\\.[0-9]+e-1\n",
        "\n#define K[0-9]+ K[0-9]+\n",  // of another definition
        "\n#define K[0-9]+ \\(K[0-9]+ \\+ 0\\)\n",
        "\n#define K[0-9]+ \\(K[0-9]+ \\+ 0\\.0\\)\n",
        "[^ (]-K[0-9]+",  // after a minus without a blank
    };
    for (const char* form : forms)
        EXPECT_TRUE(std::regex_search(text, std::regex(form))) << "no file writes " << form;
    // Definitions below the code, after the last closing brace of a stage.
    EXPECT_TRUE(std::regex_search(text, std::regex("\n}\n(#define K[0-9]+ [^\n]+\n)+]]>")));
}

// ---- random interfaces ----

// A file written to a scratch folder; its path, or "" when it cannot be.
std::string WriteScratchInterface(const RandomInterface& file, const std::string& folder, int index) {
    std::string path = folder + "/interface" + std::to_string(index) + ".xml";
    return WriteInterfaceFile(path, file) ? path : "";
}

std::string InterfaceTexts(uint32_t seed, int count) {
    char folder[] = "/tmp/zk-random-interfaces-XXXXXX";
    if (!mkdtemp(folder)) return "";
    InterfaceGenerator generator(seed);
    std::string texts;
    for (int i = 0; i < count; ++i) {
        std::string path = WriteScratchInterface(generator.Next(), folder, i), text;
        if (path.empty() || !testing::ReadWholeFile(path, &text)) return "";
        texts += text;
        remove(path.c_str());
    }
    rmdir(folder);
    return texts;
}

TEST(RandomInterfaces, TheSameSeedGivesTheSameFiles) {
    std::string a = InterfaceTexts(7, 8), b = InterfaceTexts(7, 8), c = InterfaceTexts(8, 8);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// What the drawing of the random interfaces stands on, in the files of the
// seed it runs with: every vertex format, output type and output semantic
// (and outputs without one), matrices before other outputs of their
// semantic, positions of other types, one to ten pixel outputs, every type
// a constant may have, arrays and constants of both stages and transforms
// among them, every texture kind, ids of both kinds, every refusal the
// rules call for, and every target drawing some.
TEST(RandomInterfaces, ReachEveryPartOfAnInterfaceAndEveryRefusal) {
    InterfaceGenerator generator(1);
    InterfaceReach reach;
    std::vector<int> drawn(kTargetCount);
    std::string refusals;
    for (int i = 0; i < 200; ++i) {
        RandomInterface file = generator.Next();
        reach.Add(file);
        for (int t = 0; t < kTargetCount; ++t) {
            std::vector<std::string> expected = ExpectedRefusals(file, kTargets[t].bit);
            for (const std::string& words : expected) refusals += words + "\n";
            drawn[static_cast<size_t>(t)] += expected.empty() && (file.targets & kTargets[t].bit);
        }
    }
    auto none = [](const std::vector<int>& counts) { return std::count(counts.begin(), counts.end(), 0); };
    EXPECT_EQ(none(reach.formats), 0) << reach.Text();
    EXPECT_EQ(none(reach.output_types), 0) << reach.Text();
    EXPECT_EQ(none(reach.output_semantics), 0) << reach.Text();
    EXPECT_EQ(none(reach.pixel_outputs), 0) << reach.Text();
    EXPECT_EQ(none(reach.texture_kinds), 0) << reach.Text();
    for (int t = 0; t < kVariableTypeCount; ++t) {
        if (!IsConstantVariableType(GetVariableType(kVariableTypes[t].name, true, 1))) continue;
        EXPECT_GT(reach.constant_types[static_cast<size_t>(t)], 0) << kVariableTypes[t].name << "\n" << reach.Text();
    }
    EXPECT_GT(reach.constant_arrays, 0);
    EXPECT_GT(reach.constants_of_both_stages, 0);
    EXPECT_GT(reach.transform_constants, 0);
    EXPECT_GT(reach.word_ids, 0);
    EXPECT_GT(reach.plain_ids, 0);
    EXPECT_GT(reach.matrix_before_its_semantic, 0);
    EXPECT_GT(reach.positions_of_other_types, 0);
    for (const char* words : {"does not support multiple pixel outputs.", "supports at most 4 pixel outputs",
                              "supports at most 8 pixel outputs", "does not support 3D textures.", "of type 'int",
                              "of type 'bool' is not supported", "of semantic 'POSITION' is",
                              "id starts with an underscore.", "vertex input format is invalid.", "vertex input '",
                              "vertex output '", "pixel output '"})
        EXPECT_NE(refusals.find(words), std::string::npos) << "no file is refused with \"" << words << "\"";
    for (int t = 0; t < kTargetCount; ++t) EXPECT_GE(drawn[static_cast<size_t>(t)], 10) << kTargets[t].name;
}

// The refusals the files expect are the tool's own: each file, translated
// for each target as the tool does, is refused exactly where it expects,
// with the messages it expects and no other.
TEST(RandomInterfaces, TheToolRefusesExactlyWhatTheFilesExpect) {
    testing::SetUpEngineForDriverTests();
    char folder[] = "/tmp/zk-random-interfaces-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    InterfaceGenerator generator(1);
    for (int i = 0; i < 100; ++i) {
        RandomInterface file = generator.Next();
        std::string path = WriteScratchInterface(file, folder, i);
        ASSERT_FALSE(path.empty());
        for (const TargetDescription& target : kTargets) {
            std::vector<std::string> expected = ExpectedRefusals(file, target.bit);
            Translation t = Translate(path, target.bit);
            std::set<std::string> given;
            std::istringstream lines(t.log);
            for (std::string line; std::getline(lines, line);)
                if (line.compare(0, 7, "Error: ") == 0) given.insert(line.substr(7));
            std::set<std::string> wanted(expected.begin(), expected.end());
            bool left_out = expected.empty() && !(file.targets & target.bit);
            Translation::Outcome outcome = left_out           ? Translation::LEFT_OUT
                                           : expected.empty() ? Translation::TRANSLATED
                                                              : Translation::REFUSED;
            EXPECT_EQ(t.outcome, outcome) << path << " " << target.name << "\n" << t.log;
            EXPECT_EQ(given, wanted) << path << " " << target.name << "\n" << t.log;
        }
        remove(path.c_str());
    }
    rmdir(folder);
}

}  // namespace
}  // namespace draw
}  // namespace ShaderTool
