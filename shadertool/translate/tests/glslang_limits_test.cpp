// The glslang helpers take a text that a limit of glslang's own stands in
// the way of, and only such a text: a refusal whose first message is a
// limit's, but whose line holds no call the limit covers, is still a
// refusal, and so is a text of a target the limit does not cover.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/glsl_glslang.h"
#include "shadertool/translate/tests/glslang_limits.h"
#include "shadertool/translate/tests/hlsl_glslang.h"

namespace ShaderTool {
namespace testing {
namespace {

struct Case {
    const char* label;
    int target;
    ShaderType stage;
    std::string text;
    bool taken;
    const char* limit;  // words of the limit met, or null for none
};

// What the helper made of the case, in words: taken or refused, and the
// limit it named.
std::string Verdict(bool taken, int limit) {
    return std::string(taken ? "taken" : "refused") + ", limit: " + (limit >= 0 ? kGlslangLimits[limit].pattern : "none");
}

void ExpectVerdict(const Case& c, bool taken, int limit, const std::string& messages) {
    bool named = c.limit ? limit >= 0 && strstr(kGlslangLimits[limit].pattern, c.limit) != nullptr : limit < 0;
    EXPECT_TRUE(taken == c.taken && named)
        << c.label << " on " << GetTargetName(c.target) << ": " << Verdict(taken, limit) << "\n--- text:\n"
        << c.text << "--- glslangValidator:\n" << messages;
}

const char kLodSampling[] =
    "uniform sampler2D t;\nvoid main()\n{\n\tgl_FragColor = texture2DLod(t, vec2(0.5), 1.0);\n}\n";
const char kGpuShader4[] = "#extension GL_EXT_gpu_shader4 : require\n";
const char kGLVertex[] = "attribute vec4 p;\nvoid main()\n{\n\tgl_Position = p;\n}\n";

TEST(GlslangLimits, GLHelpersTakeATextOnlyWhereALimitStandsInTheWay) {
    const Case cases[] = {
        {"the extension", GLSL21, PIXEL_SHADER, kGpuShader4 + std::string(kLodSampling), true, "GL_EXT_gpu_shader4"},
        {"the extension on a target it does not cover", GLSL31, PIXEL_SHADER, kGpuShader4 + std::string(kLodSampling),
         false, nullptr},
        {"sampling a level without the extension", GLSL21, PIXEL_SHADER, kLodSampling, false, nullptr},
        {"a plain text", GLSL21, VERTEX_SHADER, kGLVertex, true, nullptr},
    };
    for (const Case& c : cases) {
        std::string messages;
        int limit = -2;
        bool taken = CompilesWithGlslang(c.target, c.stage, c.text.c_str(), &messages, &limit);
        ExpectVerdict(c, taken, limit, messages);
    }
}

TEST(GlslangLimits, APairOrABatchWithATextALimitCoversIsTakenForTheOthers) {
    std::string extension = kGpuShader4 + std::string(kLodSampling);
    std::string messages;
    int limit = -1;
    EXPECT_TRUE(LinksWithGlslang(GLSL21, kGLVertex, extension.c_str(), &messages, &limit)) << messages;
    ASSERT_GE(limit, 0);
    EXPECT_NE(strstr(kGlslangLimits[limit].pattern, "GL_EXT_gpu_shader4"), nullptr);
    EXPECT_TRUE(AllCompileWithGlslang(GLSL21, {{PIXEL_SHADER, extension}, {VERTEX_SHADER, kGLVertex}}, &messages))
        << messages;
    // The text the limit covers does not hide another's fault.
    EXPECT_FALSE(AllCompileWithGlslang(GLSL21, {{PIXEL_SHADER, extension}, {PIXEL_SHADER, kLodSampling}}, &messages));
    EXPECT_NE(messages.find("texture2DLod"), std::string::npos) << messages;
}

// A pixel stage with a matrix `m`, a vector `p` and the statements, which
// set `b`.
std::string HLSLPixel(const char* statements) {
    return std::string("struct S\n{\n\tfloat a;\n};\n\nfloat4 main(float4 p : TEXCOORD0) : COLOR0\n{\n"
                       "\tfloat4x4 m = float4x4(p, p, p, p);\n\tS s;\n\ts.a = p.x;\n") +
           statements + "\n\treturn b ? p : p * 2.0f;\n}\n";
}

// A vertex stage after the globals, as the HLSL family writes a function
// of the text: declared before the globals, defined after them.
std::string HLSLVertex(const char* globals) {
    return std::string("float twice(float x);\n\n") + globals +
           "\n\nfloat twice(float x)\n{\n\treturn x * 2.0f;\n}\n\n"
           "float4 main(float4 p : POSITION) : POSITION\n{\n\treturn p * g;\n}\n";
}

TEST(GlslangLimits, HLSLHelperTakesATextOnlyWhereALimitStandsInTheWay) {
    const Case cases[] = {
        {"all() of matrices", HLSL11, PIXEL_SHADER, HLSLPixel("\tbool b = all(m == m);"), true, "all()"},
        {"all() of matrices", HLSL9, PIXEL_SHADER, HLSLPixel("\tbool b = all(m == m);"), true, "all()"},
        // After PSSL's macros, and names undefined in front: the line
        // glslang names is found in the text all the same.
        {"any() of matrices", PSSL, PIXEL_SHADER, HLSLPixel("\tbool b = any(m != m);"), true, "any()"},
        {"all() of matrices after a GL name", HLSL11, PIXEL_SHADER,
         HLSLPixel("\tfloat GL_EXT_x = 1.0f;\n\tfloat GL_EXT_y = GL_EXT_x;\n\tbool b = all(m == m);"), true, "all()"},
        {"all() of vectors", HLSL11, PIXEL_SHADER, HLSLPixel("\tbool b = all(p == p);"), true, nullptr},
        // glslang's message names all(), for another fault.
        {"all() of a structure", PSSL, PIXEL_SHADER, HLSLPixel("\tbool b = all(s);"), false, nullptr},
        // The limit's message, at a line that holds no all() of a
        // comparison (the call stands in a macro).
        {"all() of matrices in a macro", HLSL11, PIXEL_SHADER,
         "#define SAME(a) all(a == a)\n" + HLSLPixel("\tbool ok = all(p == p);\n\tbool b = SAME(m) && ok;"), false,
         nullptr},
        // The first error is the text's own.
        {"a fault before all() of matrices", HLSL11, PIXEL_SHADER,
         HLSLPixel("\tfloat f = undeclared;\n\tbool b = all(m == m);"), false, nullptr},
        {"a global set from a function of the text", HLSL11, VERTEX_SHADER,
         HLSLVertex("static float g = twice(0.25f);"), true, "static global"},
        {"a constant global set from a function of the text", PSSL, VERTEX_SHADER,
         HLSLVertex("static const float g = 1.0f + twice(0.25f);"), true, "static global"},
        {"a global set from a built-in function", HLSL11, VERTEX_SHADER, HLSLVertex("static float g = sin(0.25f);"),
         true, nullptr},
        // glslang reads a statement that begins with `layout` as a layout
        // qualifier, and takes the name wherever else it stands.
        {"an assignment to layout", HLSL11, PIXEL_SHADER, HLSLPixel("\tint layout = 1;\n\tlayout = 2;\n\tbool b = layout > 1;"),
         true, "layout"},
        {"an element of layout set", HLSL9, PIXEL_SHADER,
         HLSLPixel("\tint layout[2];\n\tlayout[0] = 2;\n\tbool b = layout[0] > 1;"), true, "layout"},
        {"layout set in a for loop's initializer", PSSL, PIXEL_SHADER,
         HLSLPixel("\tint layout = 1;\n\tfor (layout = 0; layout < 2; layout++)\n\t{\n\t}\n\tbool b = layout > 1;"),
         true, "layout"},
        {"layout declared, incremented before, in a condition and a step", HLSL11, PIXEL_SHADER,
         HLSLPixel("\tint layout = 1;\n\t++layout;\n\tfor (int i = 0; layout < 4; layout++)\n\t{\n\t}\n"
                   "\tbool b = layout > 1;"),
         true, nullptr},
        {"a local uint64_t", HLSL11, PIXEL_SHADER, HLSLPixel("\tfloat uint64_t = 1.0f;\n\tbool b = uint64_t > 0.0f;"), true,
         "uint64_t"},
        {"a parameter SubpassInputMS", PSSL, PIXEL_SHADER,
         "float f(float SubpassInputMS)\n{\n\treturn SubpassInputMS;\n}\n\n" + HLSLPixel("\tbool b = f(p.x) > 0.0f;"), true,
         "SubpassInput"},
        {"names that hold those", HLSL11, PIXEL_SHADER,
         HLSLPixel("\tfloat uint64_t_a = 1.0f;\n\tfloat my_SubpassInput = 1.0f;\n\tbool b = uint64_t_a > my_SubpassInput;"),
         true, nullptr},
    };
    for (const Case& c : cases) {
        std::string messages;
        int limit = -2;
        bool taken = CompilesAsHLSL(c.target, c.stage, c.text.c_str(), &messages, false, &limit);
        ExpectVerdict(c, taken, limit, messages);
    }
}

// glslang's library makes no SPIR-V, and crashes on no such global.
TEST(GlslangLimits, AGlobalSetFromAFunctionIsALimitOnlyWhereSPIRVIsMade) {
    std::string text = HLSLVertex("static float g = twice(0.25f);");
    EXPECT_GE(FindGlslangLimitInText(HLSL11, text, true), 0);
    EXPECT_EQ(FindGlslangLimitInText(HLSL11, text, false), -1);
}

}  // namespace
}  // namespace testing
}  // namespace ShaderTool
