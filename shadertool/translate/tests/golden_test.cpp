// Each fixture's translation for each target and stage equals its expected
// file byte for byte. GL-family texts also compile with glslangValidator,
// and each vertex and pixel pair links; HLSL-family texts compile with its
// HLSL front end (PSSL with its names mapped to HLSL's). Where a limit of
// glslang's own stands in the way, the helpers take the text
// (glslang_limits.h).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/glsl_glslang.h"
#include "shadertool/translate/tests/goldens.h"
#include "shadertool/translate/tests/hlsl_glslang.h"

namespace ShaderTool {
namespace testing {
namespace {

bool IsGLFamily(const GoldenCase& c) { return (c.target & (ESSL | GLSL)) != 0; }

// The fixtures are translated once for all the tests of a run.
const std::vector<GoldenCase>& Cases() {
    static std::vector<GoldenCase> cases;
    static bool translated = false;
    if (!translated) {
        translated = true;
        std::string messages;
        EXPECT_TRUE(TranslateGoldens(&cases, &messages)) << messages;
    }
    EXPECT_FALSE(cases.empty());
    return cases;
}

TEST(Goldens, TranslationsEqualTheExpectedFiles) {
    for (const GoldenCase& c : Cases()) {
        EXPECT_TRUE(c.ok) << GoldenLabel(c) << "\n" << c.log;
        std::ifstream file(ExpectedPath(c), std::ios::binary);
        ASSERT_TRUE(file.good()) << GoldenLabel(c) << ": no expected file " << ExpectedPath(c);
        std::stringstream expected;
        expected << file.rdbuf();
        EXPECT_EQ(c.text, expected.str()) << GoldenLabel(c);
    }
}

TEST(Goldens, GLTranslationsCompileWithGlslang) {
    for (const GoldenCase& c : Cases()) {
        if (!IsGLFamily(c)) continue;
        ASSERT_TRUE(c.ok) << GoldenLabel(c) << "\n" << c.log;
        std::string messages;
        EXPECT_TRUE(CompilesWithGlslang(c.target, c.stage, c.text.c_str(), &messages))
            << GoldenLabel(c) << "\n--- text:\n" << c.text << "--- glslangValidator:\n" << messages;
    }
}

// What the vertex stage passes on must be what the pixel stage reads: each
// vertex and pixel pair also links.
TEST(Goldens, EachGLVertexAndPixelPairLinks) {
    const std::vector<GoldenCase>& cases = Cases();
    int linked = 0;
    for (const GoldenCase& vertex : cases) {
        if (!IsGLFamily(vertex) || vertex.stage != VERTEX_SHADER) continue;
        const GoldenCase* pixel = nullptr;
        for (const GoldenCase& c : cases)
            if (c.folder == vertex.folder && c.fixture == vertex.fixture && c.target == vertex.target &&
                c.stage == PIXEL_SHADER)
                pixel = &c;
        ASSERT_NE(pixel, nullptr) << GoldenLabel(vertex);
        ASSERT_TRUE(vertex.ok && pixel->ok) << GoldenLabel(vertex) << "\n" << vertex.log;
        std::string messages;
        EXPECT_TRUE(LinksWithGlslang(vertex.target, vertex.text.c_str(), pixel->text.c_str(), &messages))
            << GoldenLabel(vertex) << "\n--- vertex:\n" << vertex.text << "--- pixel:\n" << pixel->text
            << "--- glslangValidator:\n" << messages;
        ++linked;
    }
    EXPECT_GT(linked, 0);
}

// A device without high precision in the pixel stage leaves out the
// GL_FRAGMENT_PRECISION_HIGH branches: "#if" lines naming it are made false.
std::string WithoutPixelHighPrecision(std::string text) {
    const std::string branch = "#if defined(GL_FRAGMENT_PRECISION_HIGH)";
    for (size_t at = text.find(branch); at != std::string::npos; at = text.find(branch, at))
        text.replace(at, branch.size(), "#if 0");
    return text;
}

// The names of the constants a GL text declares.
std::set<std::string> DeclaredConstants(const std::string& text) {
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find(" _const_");
        if (line.rfind("uniform ", 0) != 0 || at == std::string::npos) continue;
        size_t end = line.find_first_of("[;", at);
        names.insert(line.substr(at + 1, end - at - 1));
    }
    return names;
}

// There the pixel stage's floats and ints are mediump and the vertex
// stage's highp, yet a constant that both stages declare must link.
TEST(Goldens, ESSL20PairsLinkWithoutPixelHighPrecision) {
    const std::vector<GoldenCase>& cases = Cases();
    int shared = 0;
    for (const GoldenCase& vertex : cases) {
        if (vertex.target != ESSL20 || vertex.stage != VERTEX_SHADER) continue;
        for (const GoldenCase& pixel : cases) {
            if (pixel.folder != vertex.folder || pixel.fixture != vertex.fixture || pixel.target != ESSL20 ||
                pixel.stage != PIXEL_SHADER)
                continue;
            ASSERT_TRUE(vertex.ok && pixel.ok) << GoldenLabel(vertex) << "\n" << vertex.log;
            std::string vertexText = WithoutPixelHighPrecision(vertex.text);
            std::string pixelText = WithoutPixelHighPrecision(pixel.text);
            ASSERT_NE(pixelText, pixel.text) << GoldenLabel(pixel) << ": no high precision branch";
            std::set<std::string> inVertex = DeclaredConstants(vertex.text);
            for (const std::string& name : DeclaredConstants(pixel.text)) shared += inVertex.count(name);
            std::string messages;
            EXPECT_TRUE(LinksWithGlslang(ESSL20, vertexText.c_str(), pixelText.c_str(), &messages))
                << GoldenLabel(vertex) << "\n--- vertex:\n" << vertexText << "--- pixel:\n" << pixelText
                << "--- glslangValidator:\n" << messages;
        }
    }
    EXPECT_GT(shared, 0) << "no fixture declares a constant in both stages";
}

TEST(Goldens, HLSLTranslationsCompileWithGlslang) {
    for (const GoldenCase& c : Cases()) {
        if (IsGLFamily(c)) continue;
        ASSERT_TRUE(c.ok) << GoldenLabel(c) << "\n" << c.log;
        std::string messages;
        EXPECT_TRUE(CompilesAsHLSL(c.target, c.stage, c.text.c_str(), &messages))
            << GoldenLabel(c) << "\n--- text:\n" << c.text << "--- glslangValidator:\n" << messages;
    }
}

}  // namespace
}  // namespace testing
}  // namespace ShaderTool
