/*
 * Tests ShaderReader by reading Shader XML fixtures from disk and texts built in memory, then
 * checking the ShaderInfo it fills and the exact text of its Log. One fixture class owns a Log and
 * a reader bound to it, and every looping test clears the log and resets the reader before each
 * case, since both persist across cases. SetUpTestSuite installs two engine hooks, developer mode
 * and bitmap lookup, whose answers the tests control through file-scope values. Faulty fixtures
 * are paired with a .log file that holds the exact expected messages. Texts are built with the
 * ShaderXML helper around a valid info array.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/runtime/state.h"
#include "engine/runtime/zekar.h"
#include "shadertool/frontend/tests/reader_test_engine.h"
#include "engine/storage/database_manager.h"
#include "shadertool/shader_xml/shader_reader.h"

using ShaderTool::Log;
using ShaderTool::ShaderConstant;
using ShaderTool::ShaderInfo;
using ShaderTool::ShaderReader;

namespace {

// A relative path, so fixtures resolve against the working directory; the tests must run from the
// directory that holds tests/data.
const std::string kData = "tests/data/reader/";

// Binary mode keeps line endings byte for byte, so the expected log compares exactly; a missing
// file yields an empty string, which then matches only an empty log.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Binary mode and truncation: the file holds exactly the given text, and it is closed when the
// stream is destroyed on return, before any reader opens it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// A Shader XML text around the given arrays, with a valid info array unless
// one is given.
std::string ShaderXML(const std::string& arrays, bool with_info = true) {
    // Every generated text begins with this declaration; a text without one is refused by the XML
    // reader, as the third broken-XML case shows.
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
    if (with_info) {
        // Version 2 with revision 2 is accepted while 2 with revision 1 is refused
        // (InfoVersionsTargetsAndFeatureLevels), and it reads as 0x20002.
        text += "<array id=\"info\">\n<node id=\"version\" value=\"2\"/>\n<node id=\"revision\" value=\"2\"/>\n</array>\n";
    }
    // The caller's arrays follow the info array inside root and must be complete array elements,
    // each with its closing tag.
    return text + arrays + "</root>\n";
}

// A single pixel output; nearly every in-memory text adds it, because a file whose pixel_output
// array is missing or empty fails (see the pixel_output fixtures).
const char* const kPixelOutput = "<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";
// The smallest accepted vertex input: one POSITION node, format 1 in VertexInputFormats.
const char* const kPosition = "<array id=\"vertex_input\">\n<node id=\"p\" semantic=\"POSITION\"/>\n</array>\n";

// Read by the developer-mode hook; SetUp sets it back to false, so only the test that sets it sees
// developer mode.
bool developer_mode = false;
bool IsDeveloperModeForTests() { return developer_mode; }

// A fixed non-null address that the tests only compare against; it is never dereferenced here.
zk_bitmap_t* const kWhiteBitmap = reinterpret_cast<zk_bitmap_t*>(0x1000);
// Bitmap lookup for the tests: the name "white" is found and every other name gives null.
zk_bitmap_t* GetBitmapForTests(const char* name) {
    return std::string(name) == "white" ? kWhiteBitmap : nullptr;
}

class ShaderReaderTest : public ::testing::Test {
protected:
    // Runs once for the suite: the engine is set up first, then the two hooks are written into its
    // tables so the reader sees the test's developer mode and bitmaps.
    static void SetUpTestSuite() {
        SetUpEngineForReaderTests();
        zk->ZKI_IsDeveloperModeEnabled = IsDeveloperModeForTests;
        zk->graphics->ZK_Graphics_GetBitmap = GetBitmapForTests;
    }
    // The manager keeps its databases until the process ends; give them back.
    static void TearDownTestSuite() {
        while (zk_dman.databases.Count() > 0) zk_dman.ReleaseDatabase(zk_dman.databases[0]);
    }
    // Each test starts outside developer mode, whatever an earlier test left behind.
    void SetUp() override { developer_mode = false; }

    // Every read of a fixture starts from the file on disk.
    bool ReadFile(const std::string& path, bool skip_sources = false) {
        // release_cached is true, so every fixture is parsed again from disk rather than taken
        // from a database cached by an earlier read.
        return reader.ReadShaderXMLFromFile(path.c_str(), true, skip_sources);
    }
    // Memory reads skip sources by default, so most texts need no sources array; the tests that
    // check sources pass false.
    bool ReadMemory(const std::string& text, bool skip_sources = true) {
        return reader.ReadShaderXMLFromMemory(text.c_str(), skip_sources);
    }
    // A live reference into the reader: it shows the result of the latest read and changes with
    // the next read or Reset.
    const ShaderInfo& Info() const { return reader.GetShaderInfo(); }

    // Declared before reader: members are built in declaration order, and the reader is
    // constructed with a reference to this log.
    Log log;
    ShaderReader reader{log};
};

// Each faulty fixture draws exactly the messages in the log file beside it.
TEST_F(ShaderReaderTest, FaultyFixturesReportTheirMessages) {
    // Each name has a .xml fixture and a .log file of the same name in kData.
    const char* const fixtures[] = {
        "missing", "not_xml", "broken_structure",
        "invalid_version", "invalid_info_target", "invalid_feature_level",
        "general_constant_without_id", "general_constant_underscore", "general_constant_without_value",
        "general_constant_file_missing", "general_constant_file_nested",
        "vertex_input_format", "vertex_input_unknown_semantic", "vertex_input_empty", "vertex_input_too_many",
        "vertex_input_without_id", "vertex_input_underscore", "vertex_input_duplicate",
        "constant_without_id", "constant_underscore", "constant_duplicate", "constant_count_negative",
        "constant_count_zero", "constant_count_overflow", "constant_count_float_constant",
        "constant_count_unknown_constant", "constant_type", "constant_type_missing", "constant_semantic",
        "constant_all_faults",
        "vertex_output_without_id", "vertex_output_underscore", "vertex_output_type", "vertex_output_duplicate",
        "vertex_output_two_positions", "vertex_output_no_position",
        "texture_without_id", "texture_underscore", "texture_type", "texture_address_mode", "texture_filter_mode",
        "texture_source", "texture_duplicate", "texture_too_many",
        "pixel_output_missing", "pixel_output_empty", "pixel_output_without_id", "pixel_output_underscore",
        "pixel_output_duplicate",
        "sources_missing", "source_type", "source_target", "source_without_code", "source_file_and_cdata",
        "source_file_missing", "sources_all_twice", "sources_overlap", "sources_overlap_family",
    };
    // Each fixture starts from an empty log and a reset reader, so messages from one fixture do
    // not leak into the next one's comparison.
    for (const char* name : fixtures) {
        log.Clear();
        reader.Reset();
        EXPECT_FALSE(ReadFile(kData + name + ".xml")) << name;
        // Whole-text equality: every message, its order and its trailing newline must match the
        // .log file.
        EXPECT_EQ(log.GetText(), ReadText(kData + name + ".log")) << name;
        EXPECT_TRUE(log.HasErrors()) << name;
    }
}

TEST_F(ShaderReaderTest, SmallestCompleteFileReadsCleanly) {
    // On failure the log text is streamed into the assertion message.
    ASSERT_TRUE(ReadFile(kData + "minimal.xml")) << log.GetText();
    EXPECT_STREQ(log.GetText(), "");
    // The version packs the info's version into the high 16 bits and the revision into the low
    // ones: version 2, revision 2 gives 0x20002.
    EXPECT_EQ(Info().version, 0x20002u);
    // A file with no target gets 127, the same mask GetSourceTargetIds gives for a null or empty
    // list.
    EXPECT_EQ(Info().targets, 127);
    ASSERT_EQ(Info().sources.Count(), 2);
    EXPECT_EQ(Info().sources[0].type, ShaderTool::VERTEX_SHADER);
    EXPECT_EQ(Info().sources[1].type, ShaderTool::PIXEL_SHADER);
    EXPECT_STREQ(Info().sources[0].code.c_str(), "void main() {}\n");
    // A source written inline records the Shader XML's own path as its file.
    EXPECT_STREQ(Info().sources[0].file.c_str(), (kData + "minimal.xml").c_str());
    EXPECT_NE(Info().time_modified, 0u);
    // The directory is the fixture path up to its last "/", here kData itself.
    EXPECT_STREQ(reader.GetDirectory().c_str(), kData.c_str());
}

TEST_F(ShaderReaderTest, ValidXMLWithoutInfoIsNotAShaderXML) {
    // Valid XML without an info array is accepted but fills nothing: version 0, no sources and a
    // silent log.
    ASSERT_TRUE(ReadFile(kData + "no_info.xml"));
    EXPECT_EQ(Info().version, 0u);
    EXPECT_EQ(Info().sources.Count(), 0);
    EXPECT_FALSE(log.HasMessages());
}

TEST_F(ShaderReaderTest, CompleteFileFillsEveryList) {
    ASSERT_TRUE(ReadFile(kData + "complete.xml")) << log.GetText();
    const ShaderInfo& info = Info();
    EXPECT_STREQ(info.tags.c_str(), "a b");
    EXPECT_EQ(info.targets, 5);

    struct ConstantCase {
        const char* id;
        const char* value;
        int kind;
    };
    // Expected constants in the order they end up in the list, with the kind computed for each
    // value.
    const ConstantCase constants[] = {
        {"FLAG", "true", ShaderConstant::BOOL},
        {"MODE", "shared", ShaderConstant::OTHER},  // replaced in place by the included file, kind recomputed
        {"SHARED", "2", ShaderConstant::INT},
        {"COUNT", "3", ShaderConstant::INT},
        {"TEXT", "\"quoted\"", ShaderConstant::OTHER},
    };
    ASSERT_EQ(info.constants.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(info.constants[i].id.c_str(), constants[i].id);
        EXPECT_STREQ(info.constants[i].value.c_str(), constants[i].value) << constants[i].id;
        EXPECT_EQ(info.constants[i].kind, constants[i].kind) << constants[i].id;
    }

    struct VariableCase {
        const char* id;
        int array_size;
        int size;
        int semantic;
    };
    // Size is the array size times the element size: bones 3 × 64 = 192, pair 2 × 16 = 32, and
    // single, with no count, has array size 0 and one 64-byte element.
    const VariableCase variables[] = {
        {"bones", 3, 192, ShaderTool::CONSTANT_WORLD_TRANSFORM},  // count names a general constant
        {"pair", 2, 32, ShaderTool::CONSTANT_NONE},
        {"single", 0, 64, ShaderTool::CONSTANT_NONE},
    };
    ASSERT_EQ(info.vertex_constants.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const ShaderTool::ShaderConstantVariable& variable = info.vertex_constants[i];
        EXPECT_STREQ(variable.id.c_str(), variables[i].id);
        EXPECT_EQ(variable.type.array_size, variables[i].array_size) << variables[i].id;
        EXPECT_EQ(variable.size, variables[i].size) << variables[i].id;
        EXPECT_EQ(variable.semantic, variables[i].semantic) << variables[i].id;
        // Constant variables are const; vertex outputs, checked below, are not.
        EXPECT_TRUE(variable.type.IsConst()) << variables[i].id;
    }

    struct OutputCase {
        const char* id;
        int semantic;
        int index;
    };
    // Semantic indexes count per semantic: uv0 and uv1 are the first and second texture
    // coordinates, while pos and tint are each the first of their own.
    const OutputCase outputs[] = {
        {"uv0", ShaderTool::OUTPUT_TEXTURE_COORDINATE, 0},
        {"pos", ShaderTool::OUTPUT_POSITION, 0},
        {"uv1", ShaderTool::OUTPUT_TEXTURE_COORDINATE, 1},  // an unknown semantic word
        {"tint", ShaderTool::OUTPUT_COLOR, 0},
    };
    ASSERT_EQ(info.vertex_output.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(info.vertex_output[i].id.c_str(), outputs[i].id);
        EXPECT_EQ(info.vertex_output[i].semantic, outputs[i].semantic) << outputs[i].id;
        EXPECT_EQ(info.vertex_output[i].semantic_index, outputs[i].index) << outputs[i].id;
        EXPECT_FALSE(info.vertex_output[i].type.IsConst());
    }
    // The third output, uv1, is a three-component vector.
    EXPECT_EQ(info.vertex_output[2].type.vector_size, 3);

    ASSERT_EQ(info.pixel_textures.Count(), 2);
    const ShaderTool::ShaderTextureVariable& diffuse = info.pixel_textures[0];
    EXPECT_EQ(diffuse.type.basic_type, ShaderTool::TYPE_TEXTURE);
    EXPECT_EQ(diffuse.type.texture_kind, ShaderTool::TEXTURE_2D);
    // The first texture's six modes, in u, v, w, mag, min, mip order.
    const int modes[6] = {diffuse.address_u, diffuse.address_v, diffuse.address_w,
                          diffuse.filter_mag, diffuse.filter_min, diffuse.filter_mip};
    const int expected_modes[6] = {1, 2, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(modes[i], expected_modes[i]) << i;
    EXPECT_EQ(info.pixel_textures[1].type.texture_kind, ShaderTool::TEXTURE_3D);
    // A texture that sets no modes and no source keeps mode 0 and a null source.
    EXPECT_EQ(info.pixel_textures[1].address_u, 0);
    EXPECT_EQ(info.pixel_textures[1].source, nullptr);
}

TEST_F(ShaderReaderTest, VertexInputFormats) {
    struct Case {
        const char* semantics;  // space-separated
        bool accepted;
        int format;
    };
    // The format is the OR of the inputs' semantics; the table gives POSITION 1, COLOR 2,
    // TEXTURE_COORDINATE_0 4, NORMAL 8, TEXTURE_COORDINATE_1 16, TANGENT 32, BITANGENT 64,
    // 4_BONE_INDICES 128 and 4_BONE_WEIGHTS 256. For example, 399 = 1 + 128 + 256 + 2 + 4 + 8. For
    // refused cases, format is never checked.
    const Case cases[] = {
        {"POSITION", true, 1},
        {"POSITION COLOR TEXTURE_COORDINATE_0", true, 7},
        {"POSITION COLOR TEXTURE_COORDINATE_0 NORMAL", true, 15},
        {"POSITION COLOR TEXTURE_COORDINATE_0 NORMAL TANGENT", true, 47},
        {"POSITION COLOR TEXTURE_COORDINATE_0 NORMAL TANGENT BITANGENT", true, 111},
        {"POSITION 4_BONE_INDICES 4_BONE_WEIGHTS", true, 385},
        {"POSITION 4_BONE_INDICES 4_BONE_WEIGHTS COLOR TEXTURE_COORDINATE_0 NORMAL", true, 399},
        {"POSITION 4_BONE_INDICES 4_BONE_WEIGHTS COLOR TEXTURE_COORDINATE_0 NORMAL TANGENT BITANGENT", true, 495},
        {"POSITION NORMAL", false, 9},
        {"POSITION COLOR", false, 3},
        {"COLOR TEXTURE_COORDINATE_0", false, 6},
        {"POSITION COLOR TEXTURE_COORDINATE_0 TEXTURE_COORDINATE_1", false, 23},
        {"POSITION 4_BONE_INDICES", false, 129},
        {"POSITION POSITION", true, 1},
    };
    for (const Case& c : cases) {
        log.Clear();
        reader.Reset();
        std::string nodes;
        std::istringstream words(c.semantics);
        std::string word;
        // Ids v0, v1, ... are distinct, so "POSITION POSITION" raises no duplicate-id fault, and
        // OR-ing the two positions still gives 1.
        for (int i = 0; words >> word; ++i) {
            nodes += "<node id=\"v" + std::to_string(i) + "\" semantic=\"" + word + "\"/>\n";
        }
        // Only the vertex input array varies; the info array and kPixelOutput make the rest of the
        // file valid.
        std::string text = ShaderXML("<array id=\"vertex_input\">\n" + nodes + "</array>\n" + kPixelOutput);
        EXPECT_EQ(ReadMemory(text), c.accepted) << c.semantics;
        if (c.accepted) {
            int format = 0;
            // The format is rebuilt from the inputs the reader kept.
            for (int i = 0; i < Info().vertex_input.Count(); ++i) format |= Info().vertex_input[i].semantic;
            EXPECT_EQ(format, c.format) << c.semantics;
        } else {
            // A refused format draws exactly this one message and no other.
            EXPECT_STREQ(log.GetText(), "Error: vertex input format is invalid.\n") << c.semantics;
        }
    }
}

TEST_F(ShaderReaderTest, VertexInputTypesFollowTheSemantic) {
    std::string inputs =
        "<array id=\"vertex_input\">\n"
        "<node id=\"p\" semantic=\"POSITION\"/>\n<node id=\"i\" semantic=\"4_BONE_INDICES\"/>\n"
        "<node id=\"w\" semantic=\"4_BONE_WEIGHTS\"/>\n<node id=\"c\" semantic=\"COLOR\"/>\n"
        "<node id=\"t\" semantic=\"TEXTURE_COORDINATE_0\"/>\n<node id=\"n\" semantic=\"NORMAL\"/>\n"
        "</array>\n";
    ASSERT_TRUE(ReadMemory(ShaderXML(inputs + kPixelOutput))) << log.GetText();
    struct Case {
        ShaderTool::BasicType basic;
        int size;
    };
    // Expected types in node order: position float4, bone indices int4, weights float4, color
    // float4, texture coordinate float2, normal float3.
    const Case cases[] = {{ShaderTool::TYPE_FLOAT, 4}, {ShaderTool::TYPE_INT, 4},   {ShaderTool::TYPE_FLOAT, 4},
                          {ShaderTool::TYPE_FLOAT, 4}, {ShaderTool::TYPE_FLOAT, 2}, {ShaderTool::TYPE_FLOAT, 3}};
    ASSERT_EQ(Info().vertex_input.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Info().vertex_input[i].type.basic_type, cases[i].basic) << i;
        EXPECT_EQ(Info().vertex_input[i].type.vector_size, cases[i].size) << i;
        EXPECT_TRUE(Info().vertex_input[i].type.IsConst()) << i;
    }
}

TEST_F(ShaderReaderTest, InfoVersionsTargetsAndFeatureLevels) {
    struct Case {
        const char* nodes;
        bool accepted;
        int targets;
    };
    // 3/0 is accepted, 2/1 and a missing version are refused, feature level 2 gives 122 (127
    // without the bits 1 and 4), feature level 1 leaves 127, "~HLSL" gives 79, and "ESSL," gives
    // 3.
    const Case cases[] = {
        {"<node id=\"version\" value=\"3\"/><node id=\"revision\" value=\"0\"/>", true, 127},
        {"<node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"1\"/>", false, 0},
        {"<node id=\"revision\" value=\"9\"/>", false, 0},
        {"<node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"2\"/><node id=\"feature_level\" value=\"2\"/>",
         true, 122},
        {"<node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"2\"/><node id=\"feature_level\" value=\"1\"/>",
         true, 127},
        {"<node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"2\"/><node id=\"target\" value=\"~HLSL\"/>"
         "<node id=\"feature_level\" value=\"3\"/>",
         true, 79},  // with a target the feature level is not read
        {"<node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"2\"/><node id=\"target\" value=\"ESSL,\"/>",
         true, 3},
    };
    for (const Case& c : cases) {
        log.Clear();
        reader.Reset();
        // with_info is false because each case supplies its own info array.
        std::string text = ShaderXML(std::string("<array id=\"info\">\n") + c.nodes + "\n</array>\n" + kPosition +
                                         kPixelOutput,
                                     false);
        // The log is streamed on failure to show which check refused the case.
        EXPECT_EQ(ReadMemory(text), c.accepted) << c.nodes << log.GetText();
        if (c.accepted) {
            // Targets are checked only for accepted cases.
            EXPECT_EQ(Info().targets, c.targets) << c.nodes;
        }
    }
}

TEST_F(ShaderReaderTest, TargetLists) {
    struct Case {
        const char* text;
        int mask;
    };
    // Malformed lists give 0 rather than a partial mask: lowercase names, a doubled comma, a
    // negation mixed with a list, "~ALL" and run-together names. A single trailing comma is still
    // accepted, as "ESSL," gives 3. "~HLSL" gives 79, which is 127 without 48.
    const Case cases[] = {
        {nullptr, 127},       {"", 127},          {"ESSL20,GLSL21", 5}, {"~HLSL", 79},       {"HLSL, PSSL", 0},
        {"ESSL,", 3},         {"~ESSL,GLSL", 0},  {"~ALL", 0},          {"~NOPE", 0},        {"hlsl", 0},
        {"ALL", 127},         {"GLSL,,HLSL", 0},  {"PSSL,HLSL9", 80},   {"HLSL11HLSL11HLSL", 0},
    };
    for (const Case& c : cases) {
        // A free function, checked without any read.
        EXPECT_EQ(ShaderTool::GetSourceTargetIds(c.text), c.mask) << (c.text ? c.text : "null");
    }
}

TEST_F(ShaderReaderTest, SourceLinesComeFromTheRawText) {
    // Each source's line comes from the raw file text rather than from the parsed database.
    ASSERT_TRUE(ReadFile(kData + "line_numbers.xml")) << log.GetText();
    ASSERT_EQ(Info().sources.Count(), 3);
    EXPECT_EQ(Info().sources[0].line, 1);  // given by file
    EXPECT_STREQ(Info().sources[0].file.c_str(), (kData + "code.zksl").c_str());
    EXPECT_STREQ(Info().sources[0].code.c_str(), "void main() {}\n");
    EXPECT_EQ(Info().sources[1].line, 21);  // section on line 18, three blank lines dropped
    EXPECT_STREQ(Info().sources[1].code.c_str(), "  float4 first;\n");
    EXPECT_EQ(Info().sources[2].line, 23);
    // The second source's target list leaves out bit 32 of the full mask of 127.
    EXPECT_EQ(Info().sources[1].targets, 127 & ~32);
}

TEST_F(ShaderReaderTest, SourceOrderDecidesWhetherTargetsConflict) {
    // A general pixel source followed by an HLSL11 pixel source and an HLSL11 vertex source are
    // accepted together.
    const char* general_then_one =
        "<array id=\"sources\">\n<node type=\"pixel\"><![CDATA[a]]></node>\n"
        "<node type=\"pixel\" target=\"HLSL11\"><![CDATA[b]]></node>\n"
        "<node type=\"vertex\" target=\"HLSL11\"><![CDATA[c]]></node>\n</array>\n";
    // false as skip_sources, so the sources array is read and checked.
    EXPECT_TRUE(ReadMemory(ShaderXML(std::string(kPosition) + kPixelOutput + general_then_one), false))
        << log.GetText();
    EXPECT_EQ(Info().sources.Count(), 3);
}

TEST_F(ShaderReaderTest, TextureSourceIsLookedUpAsABitmap) {
    std::string textures =
        "<array id=\"pixel_textures\">\n<node id=\"t\" type=\"2D\" source=\"white\"/>\n</array>\n";
    ASSERT_TRUE(ReadMemory(ShaderXML(kPosition + textures + kPixelOutput))) << log.GetText();
    // The texture's source attribute went through the bitmap hook and stored the pointer that the
    // hook returned for "white".
    EXPECT_EQ(Info().pixel_textures[0].source, kWhiteBitmap);
}

// A value that begins as a number is that number alone, read as the code
// reads it, with a "-" directly before it; anything more would be lost in
// silence. A value that begins as no number is a text.
TEST_F(ShaderReaderTest, AGeneralConstantThatBeginsAsANumberIsOneNumber) {
    // Mark cases that are expected to be refused; the message expected for each is chosen at 518.
    const int kRefused = -1;
    const int kPast32Bits = -2;
    struct Case {
        const char* value;
        int kind;
    };
    // The cases separate octal, hex and float forms: "017" is accepted while "08" and "019" are
    // refused, "1.5f" is a float while "5f" is refused, and "- 0.5" and "-x" are texts because no
    // number follows the minus directly.
    const Case cases[] = {
        {"0x10", ShaderConstant::INT},       {"017", ShaderConstant::INT},        {"-3", ShaderConstant::INT},
        {" 7 ", ShaderConstant::INT},        {"-0.5", ShaderConstant::FLOAT},     {"1.5f", ShaderConstant::FLOAT},
        {"2e1", ShaderConstant::FLOAT},      {".5", ShaderConstant::FLOAT},       {"true", ShaderConstant::BOOL},
        {"- 0.5", ShaderConstant::OTHER},    {"-x", ShaderConstant::OTHER},       {"some text", ShaderConstant::OTHER},
        {"", ShaderConstant::OTHER},         {"x 1", ShaderConstant::OTHER},
        {"0,5", kRefused},     {"1.0 + 2.0", kRefused}, {"2.5.1", kRefused}, {"1abc", kRefused}, {"0x", kRefused},
        {"1e", kRefused},      {"08", kRefused},        {"019", kRefused},   {"5f", kRefused},   {"-1abc", kRefused},
        {"true false", kRefused}, {"-2 3", kRefused}, {"0X", kRefused},
        // The code's range: an int whose bits fit 32, a minus before it aside.
        {"4294967295", ShaderConstant::INT}, {"0xFFFFFFFF", ShaderConstant::INT}, {"-4294967295", ShaderConstant::INT},
        {"037777777777", ShaderConstant::INT},
        {"4294967296", kPast32Bits}, {"0x100000000", kPast32Bits}, {"-4294967296", kPast32Bits},
        {"99999999999", kPast32Bits}, {"0x9E3779B97F4A7C15", kPast32Bits}, {"040000000000", kPast32Bits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        reader.Reset();
        log.Clear();
        // A second constant D follows C; the accepted cases check at 524 that both are in the
        // list.
        std::string constants = std::string("<array id=\"constants\">\n<node id=\"C\" value=\"") + c.value +
                                "\"/>\n<node id=\"D\" value=\"1\"/>\n</array>\n";
        bool read = ReadMemory(ShaderXML(constants + kPosition + kPixelOutput));
        if (c.kind == kRefused || c.kind == kPast32Bits) {
            EXPECT_FALSE(read);
            const char* why = c.kind == kRefused ? "', which the code would not read as one number.\n"
                                                 : "', an integer that does not fit in 32 bits.\n";
            // The message quotes the value exactly as written.
            EXPECT_EQ(log.GetText(), std::string("Error: general constant 'C' has the value '") + c.value + why);
            continue;
        }
        ASSERT_TRUE(read) << log.GetText();
        ASSERT_EQ(Info().constants.Count(), 2);
        EXPECT_EQ(Info().constants[0].kind, c.kind);
        // The value is kept as written, spaces included: " 7 " stays " 7 ".
        EXPECT_STREQ(Info().constants[0].value.c_str(), c.value);
    }
}

// Each refused value is named once, in the file or in the constants file
// it includes, and the file is refused.
TEST_F(ShaderReaderTest, EachGeneralConstantThatIsNotOneNumberIsNamedOnce) {
    // A scratch directory, so that the include below resolves next to main.xml.
    const std::string directory = ::testing::TempDir() + "zk_reader_numbers/";
    std::filesystem::create_directories(directory);
    // A constants file needs no info array; this one carries only its constants.
    WriteText(directory + "shared.xml",
              ShaderXML("<array id=\"constants\">\n<node id=\"SHARED\" value=\"0,25\"/>\n</array>\n", false));
    WriteText(directory + "main.xml",
              ShaderXML("<array id=\"constants\">\n<node id=\"A\" value=\"1.0 + 2.0\"/>\n<node id=\"B\" value=\"2\"/>\n"
                        "<node file=\"shared.xml\"/>\n<node id=\"C\" value=\"2.5.1\"/>\n</array>\n" +
                        std::string(kPosition) + kPixelOutput));
    // skip_sources is true: main.xml has no sources array, and only its constants matter here.
    EXPECT_FALSE(ReadFile(directory + "main.xml", true));
    // Messages follow the reading order, including the included file's constant in its place
    // between A and C; B and the file node raise nothing, and reading goes on after each refusal.
    EXPECT_STREQ(log.GetText(),
                 "Error: general constant 'A' has the value '1.0 + 2.0', which the code would not read as one number.\n"
                 "Error: general constant 'SHARED' has the value '0,25', which the code would not read as one number.\n"
                 "Error: general constant 'C' has the value '2.5.1', which the code would not read as one number.\n");
    // The scratch directory is removed with everything in it.
    std::filesystem::remove_all(directory);
}

// A count that names a general constant takes the constant's number as the
// code reads it; digits written as the count itself stay decimal.
TEST_F(ShaderReaderTest, ACountNamingAGeneralConstantReadsItsNumberAsTheCodeDoes) {
    struct Case {
        const char* constant;
        const char* count;
        // The bound is the largest int divided by 64, rounded down: 2147483647 / 64 gives
        // 33554431, which is 0x1FFFFFF.
        int array_size;  // 0 for a refused count
    };
    // A count's elements, at most 64 bytes each, must make a size an int
    // holds: 33554431 of them at most.
    const Case cases[] = {
        {"0x4", "N", 4}, {"010", "N", 8}, {"4", "N", 4}, {"-3", "N", 0}, {"0x0", "N", 0},
        {"0x1FFFFFF", "N", 33554431}, {"0x2000000", "N", 0}, {"40000000", "N", 0},
        {"0xFFFFFFFF", "N", 0},  // -1, as the code reads it
        {"1", "010", 10},        // written as the count: decimal
        {"1", "33554431", 33554431}, {"1", "33554432", 0}, {"1", "40000000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.constant) + " " + c.count);
        reader.Reset();
        log.Clear();
        // General constant N is defined in the constants array, and the vertex constant's count
        // names it.
        std::string arrays = std::string("<array id=\"constants\">\n<node id=\"N\" value=\"") + c.constant +
                             "\"/>\n</array>\n" + kPosition +
                             "<array id=\"vertex_constants\">\n<node id=\"k\" type=\"FLOAT4\" count=\"" + c.count +
                             "\"/>\n</array>\n" + kPixelOutput;
        bool read = ReadMemory(ShaderXML(arrays));
        if (c.array_size == 0) {
            EXPECT_FALSE(read);
            // Every refused count draws this same message, whatever the reason.
            EXPECT_STREQ(log.GetText(), "Error: constant variable (vertex_constants) 'k' has invalid count.\n");
            continue;
        }
        ASSERT_TRUE(read) << log.GetText();
        ASSERT_EQ(Info().vertex_constants.Count(), 1);
        EXPECT_EQ(Info().vertex_constants[0].type.array_size, c.array_size);
    }

    // A constant past the int range is refused once, as a constant, not
    // again as the count that names it.
    reader.Reset();
    log.Clear();
    // 4294967300 is past 32 bits, so the constant itself is refused; the count that names it must
    // not draw a second message.
    std::string arrays = std::string("<array id=\"constants\">\n<node id=\"N\" value=\"4294967300\"/>\n</array>\n") +
                         kPosition + "<array id=\"vertex_constants\">\n<node id=\"k\" type=\"FLOAT4X4\" count=\"N\"/>\n"
                         "</array>\n" + kPixelOutput;
    EXPECT_FALSE(ReadMemory(ShaderXML(arrays)));
    EXPECT_STREQ(log.GetText(),
                 "Error: general constant 'N' has the value '4294967300', an integer that does not fit in 32 bits.\n");
}

// A count written in the file, as digits or through a general constant,
// makes an array of that many elements, one included, since the code reads
// it as constants.<id>[i]; a constant without a count is one value. The byte
// size is the same either way.
TEST_F(ShaderReaderTest, AWrittenCountOfOneMakesAnArrayAndAMissingOneNone) {
    struct Case {
        const char* count;  // null: no count attribute
        const char* type;
        int array_size;
        int size;
    };
    // The element size holds with or without a count: FLOAT4 is 16 bytes, while FLOAT4X4, FLOAT3X3
    // and FLOAT2X2 are 64 each; two FLOAT2X2 give 128.
    const Case cases[] = {
        {"1", "FLOAT4", 1, 16}, {"1", "FLOAT4X4", 1, 64}, {"1", "INT4", 1, 16},
        {"ONE", "FLOAT4", 1, 16}, {"ONE", "FLOAT3X3", 1, 64},  // a general constant of 1
        {nullptr, "FLOAT4", 0, 16}, {nullptr, "FLOAT4X4", 0, 64},
        {"2", "FLOAT4", 2, 32}, {"2", "FLOAT2X2", 2, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count ? c.count : "no count") + " " + c.type);
        reader.Reset();
        log.Clear();
        // A null count leaves the attribute out altogether, which is different from count="1".
        std::string count = c.count ? std::string(" count=\"") + c.count + "\"" : "";
        std::string arrays = std::string("<array id=\"constants\">\n<node id=\"ONE\" value=\"1\"/>\n</array>\n") +
                             kPosition + "<array id=\"pixel_constants\">\n<node id=\"k\" type=\"" + c.type + "\"" +
                             count + "/>\n</array>\n" + kPixelOutput;
        ASSERT_TRUE(ReadMemory(ShaderXML(arrays))) << log.GetText();
        ASSERT_EQ(Info().pixel_constants.Count(), 1);
        EXPECT_EQ(Info().pixel_constants[0].type.array_size, c.array_size);
        EXPECT_EQ(Info().pixel_constants[0].size, c.size);
    }
}

TEST_F(ShaderReaderTest, AfterARefusedNodeNoneIsAppendedButAllAreChecked) {
    // Node a is valid, b has a bad type, c is valid, and _d breaks the id rule.
    std::string outputs =
        "<array id=\"vertex_output\">\n<node id=\"a\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
        "<node id=\"b\" type=\"FLOAT9\"/>\n"
        "<node id=\"c\" type=\"FLOAT4\"/>\n<node id=\"_d\" type=\"FLOAT4\"/>\n</array>\n";
    EXPECT_FALSE(ReadMemory(ShaderXML(kPosition + outputs + kPixelOutput)));
    // c draws no message even though it is never appended, and _d is still reported: checking goes
    // on after b.
    EXPECT_STREQ(log.GetText(),
                 "Error: vertex output variable 'b' has invalid type.\n"
                 "Error: vertex output variable id starts with an underscore.\n");
    // Only a, which came before the first refusal, is in the list.
    ASSERT_EQ(Info().vertex_output.Count(), 1);
    EXPECT_STREQ(Info().vertex_output[0].id.c_str(), "a");
}

// Declared outputs must include the position, whatever else they hold; a
// file that declares none (no array, or an empty one) is still read.
TEST_F(ShaderReaderTest, DeclaredVertexOutputsMustIncludeAPosition) {
    const std::string kMissing = "Error: vertex output variable with semantic 'POSITION' does not exist.\n";
    const std::string kArray = "<array id=\"vertex_output\">\n";
    struct Case {
        const char* label;
        std::string outputs;  // the vertex_output array, or nothing
        bool read;
        std::string log;
    } cases[] = {
        {"no array", "", true, ""},
        {"an empty array", kArray + "</array>\n", true, ""},
        {"a position among other words",
         kArray + "<node id=\"n\" type=\"FLOAT3\" semantic=\"NORMAL\"/>\n"
                  "<node id=\"p\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n</array>\n",
         true, ""},
        {"only texture coordinates", kArray + "<node id=\"uv\" type=\"FLOAT2\"/>\n</array>\n", false, kMissing},
        {"a position refused for its type",
         kArray + "<node id=\"p\" type=\"float4\" semantic=\"POSITION\"/>\n</array>\n", false,
         "Error: vertex output variable 'p' has invalid type.\n"},
        {"refused nodes and no position",
         kArray + "<node id=\"_p\" type=\"FLOAT4\" semantic=\"COLOR\"/>\n</array>\n", false,
         "Error: vertex output variable id starts with an underscore.\n" + kMissing},
        // Nothing is appended after p, so q is the only position the list
        // would hold.
        {"a position refused, then another",
         kArray + "<node id=\"p\" type=\"float4\" semantic=\"POSITION\"/>\n"
                  "<node id=\"q\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n</array>\n",
         false, "Error: vertex output variable 'p' has invalid type.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reader.Reset();
        log.Clear();
        // The vertex input is kPosition in every case; only the vertex_output array varies.
        EXPECT_EQ(ReadMemory(ShaderXML(kPosition + c.outputs + kPixelOutput)), c.read);
        EXPECT_EQ(log.GetText(), c.log);
    }
}

// Each list refuses an id it already holds, and only that: ids whose hashes
// are equal are still two ids (each pair below collides under 32-bit
// FNV-1a), the two stages' constants are two lists, and a repeat far down a
// long list is found as surely as one next to its first.
TEST_F(ShaderReaderTest, EachListRefusesOnlyTheIdsItHolds) {
    // Builds an array in which every id carries the same attributes.
    auto nodes = [](const char* array, std::initializer_list<const char*> ids, const char* attributes) {
        std::string text = std::string("<array id=\"") + array + "\">\n";
        for (const char* id : ids) text += std::string("<node id=\"") + id + "\" " + attributes + "/>\n";
        return text + "</array>\n";
    };
    const std::string kOutputs =
        "<array id=\"vertex_output\">\n<node id=\"pos\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
        "<node id=\"altarage\" type=\"FLOAT\"/>\n<node id=\"zinke\" type=\"FLOAT\"/>\n</array>\n";
    // 3000 distinct ids c0 to c2999; the repeating copy shares the prefix and adds c1 again, then
    // x, before its closing tag.
    std::string long_list = "<array id=\"pixel_constants\">\n";
    for (int i = 0; i < 3000; ++i) long_list += "<node id=\"c" + std::to_string(i) + "\" type=\"FLOAT4\"/>\n";
    std::string long_list_repeat = long_list + "<node id=\"c1\" type=\"FLOAT4\"/>\n<node id=\"x\" type=\"FLOAT4\"/>\n";
    long_list += "</array>\n";
    long_list_repeat += "</array>\n";
    struct Case {
        const char* label;
        std::string arrays;
        std::string log;
        // Expected list lengths after the read: vertex constants, vertex outputs, pixel constants,
        // pixel textures and pixel outputs.
        int vertex_constants, vertex_outputs, pixel_constants, textures, pixel_outputs;
    } cases[] = {
        {"colliding hashes in every list",
         nodes("vertex_constants", {"costarring", "liquid", "declinate", "macallums"}, "type=\"FLOAT4\"") + kOutputs +
             nodes("pixel_constants", {"declinate", "macallums"}, "type=\"INT4\"") +
             nodes("pixel_textures", {"altarages", "zinkes"}, "type=\"2D\"") +
             nodes("pixel_output", {"liquid", "costarring"}, ""),
         "", 4, 3, 2, 2, 2},
        // A refused list ends the read, so each repeat has a case of its own.
        {"a constant repeated after a colliding pair",
         nodes("vertex_constants", {"costarring", "liquid", "costarring", "k"}, "type=\"FLOAT4\""),
         "Error: shader constant with name 'costarring' already exists.\n", 2, 0, 0, 0, 0},
        {"a pixel output repeated after a colliding pair",
         nodes("pixel_output", {"liquid", "costarring", "liquid"}, ""),
         "Error: pixel output with name 'liquid' already exists.\n", 0, 0, 0, 0, 2},
        {"an output repeated after a colliding pair",
         "<array id=\"vertex_output\">\n<node id=\"altarage\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
         "<node id=\"zinke\" type=\"FLOAT\"/>\n<node id=\"zinke\" type=\"FLOAT\"/>\n</array>\n",
         "Error: vertex output with name 'zinke' already exists.\n", 0, 2, 0, 0, 0},
        {"one id in both stages' constants",
         nodes("vertex_constants", {"k"}, "type=\"FLOAT4\"") + nodes("pixel_constants", {"k"}, "type=\"FLOAT4\""),
         "", 1, 0, 1, 0, 1},
        {"a long list without a repeat", long_list, "", 0, 0, 3000, 0, 1},
        {"a long list with a repeat at its end", long_list_repeat,
         "Error: shader constant with name 'c1' already exists.\n", 0, 0, 3000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reader.Reset();
        log.Clear();
        // kPixelOutput is added only when the case has no pixel_output array, so each text holds
        // one.
        bool has_outputs = c.arrays.find("pixel_output") != std::string::npos;
        // A read is accepted exactly when the case expects an empty log.
        EXPECT_EQ(ReadMemory(ShaderXML(kPosition + c.arrays + (has_outputs ? "" : kPixelOutput))), c.log.empty());
        EXPECT_EQ(log.GetText(), c.log);
        EXPECT_EQ(Info().vertex_constants.Count(), c.vertex_constants);
        EXPECT_EQ(Info().vertex_output.Count(), c.vertex_outputs);
        EXPECT_EQ(Info().pixel_constants.Count(), c.pixel_constants);
        EXPECT_EQ(Info().pixel_textures.Count(), c.textures);
        EXPECT_EQ(Info().pixel_output.Count(), c.pixel_outputs);
    }
}

// An output's semantic index is the number of outputs of its semantic before
// it, however long the list; an unknown word counts as a texture coordinate.
TEST_F(ShaderReaderTest, SemanticIndexesCountAlongALongList) {
    const char* const words[] = {"COLOR", "TEXTURE_COORDINATE", "NORMAL"};
    const int semantic_of_word[] = {ShaderTool::OUTPUT_COLOR, ShaderTool::OUTPUT_TEXTURE_COORDINATE,
                                    ShaderTool::OUTPUT_TEXTURE_COORDINATE};
    // One position among 1500 outputs, placed well past the start, so its neighbours' indexes must
    // carry across it.
    const int kOutputs = 1500, kPositionAt = 700;
    std::string outputs = "<array id=\"vertex_output\">\n";
    for (int i = 0; i < kOutputs; ++i) {
        const char* word = i == kPositionAt ? "POSITION" : words[i % 3];
        // Every output uses FLOAT2, so only the semantic varies from node to node.
        outputs += "<node id=\"o" + std::to_string(i) + "\" type=\"FLOAT2\" semantic=\"" + word + "\"/>\n";
    }
    outputs += "</array>\n";
    ASSERT_TRUE(ReadMemory(ShaderXML(kPosition + outputs + kPixelOutput))) << log.GetText();
    ASSERT_EQ(Info().vertex_output.Count(), kOutputs);
    // Indexed directly by the semantic value, so three slots cover the position, color and texture
    // coordinate semantics.
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < kOutputs; ++i) {
        int semantic = i == kPositionAt ? ShaderTool::OUTPUT_POSITION : semantic_of_word[i % 3];
        ASSERT_EQ(Info().vertex_output[i].semantic, semantic) << i;
        // The expected index is the count of that semantic so far: o0 (COLOR) gets 0, o3 (COLOR)
        // gets 1 and o1 (TEXTURE_COORDINATE) gets 0.
        ASSERT_EQ(Info().vertex_output[i].semantic_index, seen[semantic]++) << i;
    }
}

TEST_F(ShaderReaderTest, BrokenTextInMemoryIsAReadFailure) {
    // An unclosed array: the data manager's message, which names a memory text 'FromMem', comes
    // before the reader's own line.
    EXPECT_FALSE(ReadMemory("<?xml version=\"1.0\"?>\n<root>\n<array id=\"info\">\n</root>\n"));
    EXPECT_STREQ(log.GetText(),
                 "DataManager: in 'FromMem' is expecting to find two types of elements inside root: 'array' and "
                 "'node'. 'root' is not one of them.\n"
                 "Error: failed to read Shader XML text.\n");
    log.Clear();
    // An empty text also fails; only the presence of an error is checked, not its wording.
    EXPECT_FALSE(ReadMemory(""));
    EXPECT_TRUE(log.HasErrors());
}

// A file the XML reader refuses is reported with the XML reader's own
// words, which name the file and the line, right before the reader's line.
// They reach the log whatever the popup level (here the default, which
// drops the XML reader's warnings).
TEST_F(ShaderReaderTest, BrokenXMLIsReportedWithTheXMLReadersMessage) {
    // The default verbose level lies above warnings; the claim that the messages reach the log
    // anyway depends on it.
    ASSERT_GT(zk_state.log_verbose_level, ZK_MESSAGE_WARNING);
    const char* const declaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
    struct Case {
        std::string text;
        // PATH is replaced by the real path at 812 before comparing.
        std::string first_line;  // how the log begins, with PATH for the file's path
    } cases[] = {
        {std::string(declaration) + "<root>\n<array id=\"info\">\n<node id=\"version\" value=2/>\n</array>\n</root>\n",
         "Parsing error (Expecting \" character to start value definition (all values must be defined "
         "name=\"value\" with quotes).) around line 4 in XML 'PATH'."},
        {std::string(declaration) + "<root>\n<array id='info'>\n</array>\n</root>\n",
         "Parsing error (Expecting \" character to start value definition (all values must be defined "
         "name=\"value\" with quotes).) around line 3 in XML 'PATH'."},
        {"<root>\n<array id=\"info\">\n</array>\n</root>\n",
         "XML document needs to start with line like <?xml versions=... ?>. File 'PATH' doesn't."},
        {std::string(declaration) + "<root>\n<array id=\"info\">\n<node id=\"a\"b=\"1\"/>\n</array>\n</root>\n",
         "Parsing error (Unexpected character after value definition.) around line 4 in XML 'PATH'."},
        {std::string(declaration) + "<root>\n<node id=\"a\"/>\n</root>\n",
         "DataManager: root/array/node structure violated. 'node' is not 'array'. 'PATH' is invalid."},
    };
    // Scratch files go to ZK_BINARY_DIR when it is set, and to the working directory otherwise.
    const char* binary = std::getenv("ZK_BINARY_DIR");
    const std::string path = std::string(binary ? binary : ".") + "/reader_broken.xml";
    for (const Case& c : cases) {
        WriteText(path, c.text);
        reader.Reset();
        log.Clear();
        // Each case rewrites the same path, which works because ReadFile always releases the
        // cached database and reads afresh.
        EXPECT_FALSE(ReadFile(path));
        std::string text = log.GetText();
        std::string first = c.first_line;
        first.replace(first.find("PATH"), 4, path);
        // rfind at position 0 checks that the log begins with the expected line.
        EXPECT_EQ(text.rfind(first, 0), 0u) << text;
        const std::string last = "Error: failed to read Shader XML file '" + path + "'.\n";
        // Guarantees that the start position given to substr below is not past the end.
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
    }
    std::remove(path.c_str());

    // The same from memory, and from a general constants file.
    log.Clear();
    // An unquoted attribute value in memory text is reported with the same parser wording, naming
    // 'FromMem'.
    EXPECT_FALSE(ReadMemory(std::string(declaration) + "<root>\n<array id=\"info\">\n<node id=2/>\n</array>\n</root>\n"));
    EXPECT_EQ(std::string(log.GetText()).rfind("Parsing error (Expecting \" character", 0), 0u) << log.GetText();
    EXPECT_NE(std::string(log.GetText()).find("around line 4 in XML 'FromMem'."), std::string::npos) << log.GetText();

    const std::string constants = std::string(binary ? binary : ".") + "/reader_broken_constants.xml";
    // The constants file has an unquoted id and no closing tags; its parse error must name this
    // file, not main.
    WriteText(constants, std::string(declaration) + "<root>\n<array id=\"constants\">\n<node id=N value=\"1\"/>\n");
    log.Clear();
    reader.Reset();
    std::string main = ShaderXML("<array id=\"constants\">\n<node file=\"reader_broken_constants.xml\"/>\n</array>\n" +
                                 std::string(kPosition) + kPixelOutput);
    const std::string main_path = std::string(binary ? binary : ".") + "/reader_with_constants.xml";
    WriteText(main_path, main);
    EXPECT_FALSE(ReadFile(main_path, true));
    std::string text = log.GetText();
    EXPECT_EQ(text.rfind("Parsing error (Expecting \" character", 0), 0u) << text;
    EXPECT_NE(text.find("around line 4 in XML '" + constants + "'."), std::string::npos) << text;
    const std::string last = "Error: failed to read Shader XML file '" + constants + "'.\n";
    // std::min keeps the substr start in range even when the log is shorter than the expected
    // line.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), last.size())), last) << text;
    std::remove(constants.c_str());
    std::remove(main_path.c_str());
}

// The reader keeps its own copy of the path, and a memory read resolves
// files against the current directory, not against the previous file's.
TEST_F(ShaderReaderTest, PathIsOwnedAndMemoryReadsForgetTheDirectory) {
    {
        // The path string is destroyed at the end of this block, before GetPath is checked.
        std::string path = kData + "minimal.xml";
        ASSERT_TRUE(ReadFile(path));
    }
    // A read from a file records a nonzero modification time.
    EXPECT_NE(reader.GetTimeModified(), 0u);
    EXPECT_STREQ(reader.GetPath().c_str(), (kData + "minimal.xml").c_str());

    std::string sources = "<array id=\"sources\">\n<node type=\"vertex\" file=\"code.zksl\"/>\n</array>\n";
    reader.Reset();
    log.Clear();
    // code.zksl exists in kData, but a memory read resolves it against the working directory,
    // where it cannot be found.
    EXPECT_FALSE(ReadMemory(ShaderXML(kPosition + std::string(kPixelOutput) + sources), false));
    EXPECT_STREQ(log.GetText(), "Error: failed to open or read shader source file 'code.zksl'.\n");
    EXPECT_STREQ(reader.GetDirectory().c_str(), "");
    EXPECT_STREQ(reader.GetPath().c_str(), "");
}

TEST_F(ShaderReaderTest, NulByteInASourceFileIsReported) {
    std::string sources =
        "<array id=\"sources\">\n<node type=\"vertex\" file=\"tests/data/preprocessor/nul_byte.zksl\"/>\n</array>\n";
    // The source file's own fault is reported with its line and column, 2:2, before the reader's
    // failure line.
    EXPECT_FALSE(ReadMemory(ShaderXML(kPosition + std::string(kPixelOutput) + sources), false));
    EXPECT_STREQ(log.GetText(),
                 "tests/data/preprocessor/nul_byte.zksl(2:2) error: invalid character (code 0) in source.\n"
                 "Error: failed to open or read shader source file 'tests/data/preprocessor/nul_byte.zksl'.\n");
}

// Editors on Windows begin a UTF-8 file with a byte order mark; the code
// read from the file begins after it.
TEST_F(ShaderReaderTest, ASourceFilesByteOrderMarkIsPassedOver) {
    std::string sources = "<array id=\"sources\">\n<node type=\"vertex\" "
                          "file=\"tests/data/preprocessor/byte_order_mark.zksl\"/>\n</array>\n";
    // The file is read with sources (false), and its code must not include the mark's bytes.
    ASSERT_TRUE(ReadMemory(ShaderXML(kPosition + std::string(kPixelOutput) + sources), false)) << log.GetText();
    ASSERT_EQ(Info().sources.Count(), 1);
    EXPECT_STREQ(Info().sources[0].code.c_str(), "#define MARKED 2\nMARKED\n");
}

TEST_F(ShaderReaderTest, DeveloperModeRereadsConstantFilesButNeverTheFileBeingRead) {
    // SetUp sets this back to false for the next test.
    developer_mode = true;
    const char* binary = std::getenv("ZK_BINARY_DIR");
    const std::string directory = std::string(binary ? binary : ".") + "/reader_scratch/";
    std::filesystem::create_directories(directory);
    std::string shared = directory + "shared.xml";
    std::string main = directory + "main.xml";
    std::string self = directory + "self.xml";
    WriteText(shared, ShaderXML("<array id=\"constants\">\n<node id=\"N\" value=\"1\"/>\n</array>\n", false));
    WriteText(main, ShaderXML("<array id=\"constants\">\n<node file=\"shared.xml\"/>\n</array>\n" +
                              std::string(kPosition) + kPixelOutput));
    // The first read loads main.xml afresh, and the constant comes from shared.xml.
    ASSERT_TRUE(ReadFile(main, true)) << log.GetText();
    EXPECT_STREQ(Info().constants[0].value.c_str(), "1");

    // shared.xml changes on disk while main.xml is read through its cached database
    // (release_cached false); developer mode still rereads the constants file, so N becomes "2".
    WriteText(shared, ShaderXML("<array id=\"constants\">\n<node id=\"N\" value=\"2\"/>\n</array>\n", false));
    reader.Reset();
    ASSERT_TRUE(reader.ReadShaderXMLFromFile(main.c_str(), false, true)) << log.GetText();
    EXPECT_STREQ(Info().constants[0].value.c_str(), "2");

    // A file whose constants name the file itself: its own database stays.
    WriteText(self, ShaderXML("<array id=\"constants\">\n<node id=\"A\" value=\"1\"/>\n<node file=\"self.xml\"/>\n"
                              "</array>\n" +
                              std::string(kPosition) + kPixelOutput));
    reader.Reset();
    log.Clear();
    // The read is refused with a single message.
    EXPECT_FALSE(ReadFile(self, true));
    EXPECT_STREQ(log.GetText(), "Error: general constant files are not allowed outside Shader XMLs.\n");
    // Only the files are removed; the reader_scratch directory remains.
    std::remove(shared.c_str());
    std::remove(main.c_str());
    std::remove(self.c_str());
}

}  // namespace
