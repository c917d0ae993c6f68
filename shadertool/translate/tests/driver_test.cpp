// The translation driver on fixture Shader XMLs, with the test translator
// standing in for every target: the master-log transcripts, the files
// written, and the up-to-date passes.
#include "shadertool/translate/translator_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/state.h"
#include "engine/storage/safe_write.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/tests/tree_builder.h"

namespace ShaderTool {
namespace {

using testing::TestTranslator;

// Relative fixture directory, so the tests run from a working directory where it resolves. The
// master-log headers the tests compare echo this same prefix.
const char* const kData = "tests/data/translate/";

// Binary read of the whole file. A missing file yields an empty string, so a comparison fails
// instead of the test stopping.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searching again from one past each hit counts overlapping matches: Count("aaa", "aa") is 2.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// True for any entry the path names, file or directory.
bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Access and modification times are both set to the given second. The ASSERT ends only this
// function on failure, not the test.
void SetTimes(const std::string& path, time_t seconds) {
    struct utimbuf times = {seconds, seconds};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// The temporary stream is flushed and closed at the end of the statement, so the copy is complete
// before the next line reads it.
void CopyFile(const std::string& from, const std::string& to) {
    std::ofstream(to, std::ios::binary) << ReadWhole(from);
}

// The test translator's output for minimal.xml: tab indentation and float literals with an f
// suffix, where the source writes "float4(1.0, 0.5, 0.25, 1.0)".
const char kMinimalVertex[] = "void main()\n{\n\toutput.position = input.position;\n}\n";
const char kMinimalPixel[] = "void main()\n{\n\toutput.color = float4(1.0f, 0.5f, 0.25f, 1.0f);\n}\n";

// Fails every translation with an error of its own, as a target whose
// translator refuses the code would.
class RefusingTranslator : public Translator {
public:
    // Only the shader-info step is overridden to log. The log line reads "Error: refused by the
    // target." in the test that installs it.
    explicit RefusingTranslator(Log& log) : Translator(log) {}
    void PostProcess() override {}
    void PreprocessShaderInfo(const ShaderInfo&) override { LogError("refused by the target."); }
};

class DriverTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test's SetUp.
    static void SetUpTestSuite() { SetUpEngineForReaderTests(); }

    void SetUp() override {
        // mkdtemp rewrites the X's in place, which is why the pattern is a writable array and not
        // a string literal.
        char pattern[] = "/tmp/zk-driver-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        temp = made;
        // out ends in a separator, so tests form paths as out + "GLSL21/...".
        out = temp + "/out/";
    }
    void TearDown() override {
        // Each test leaves no database behind.
        testing::ReleaseReadDatabases();
        std::system(("rm -rf '" + temp + "'").c_str());
    }

    // Test translators for the targets, the output directory made for them.
    void Start(int targets, bool only_changed = false, const std::string& output = "") {
        // The seven target bits are 1 to 64. A target that already has a translator keeps it, so a
        // test that installs its own translator before Start is not overridden.
        for (int bit = 1; bit < 128; bit <<= 1)
            if ((targets & bit) && !driver.GetTranslator(ShaderTarget(bit)))
                driver.SetTranslator(ShaderTarget(bit), new TestTranslator(driver.GetIntermediateLog()));
        std::string directory = output.empty() ? out : output;
        // Directories are made before Initialize. AWriteFailureFailsTheFile shows the driver does
        // not create them.
        MakeTargetDirectories(directory, targets);
        ASSERT_TRUE(driver.Initialize(targets, directory.c_str(), only_changed));
    }

    void MakeTargetDirectories(const std::string& directory, int targets) {
        // mkdir results are ignored, so calling this again for directories that exist does no
        // harm.
        mkdir(directory.c_str(), 0700);
        for (int bit = 1; bit < 128; bit <<= 1) {
            if (!(targets & bit)) continue;
            std::string target = directory + GetShaderTargetName(GetShaderTargetIndex(bit));
            mkdir(target.c_str(), 0700);
            mkdir((target + "/bin").c_str(), 0700);
        }
    }

    TranslatorDriver::Options Options(int targets, const std::string& inputDirectory = kData) {
        TranslatorDriver::Options options;
        // Callers pass a directory that ends in '/' because fixtures are appended to it directly.
        options.input_directory = inputDirectory.c_str();
        // Default level for every test. Only the compile tests override it.
        options.level_mask = HLSL11_DEFAULT;
        options.target_mask = targets;
        return options;
    }

    // Translates a fixture and returns the master log.
    std::string Run(const std::string& fixture, const TranslatorDriver::Options& options, bool expected,
                    const std::string& directory = kData) {
        nString path = (directory + fixture).c_str();
        // On a mismatch the message shows the master log. The log is captured before Reset clears
        // it, so the next Run starts with empty logs.
        EXPECT_EQ(driver.Translate(path, options, true), expected) << driver.GetMasterLog().GetText();
        std::string log = driver.GetMasterLog().GetText();
        driver.Reset();
        return log;
    }

    std::string temp;
    std::string out;
    TranslatorDriver driver;
};

TEST_F(DriverTest, TranslatesEveryStageAndWritesIt) {
    // Targets appear in the log in bit order, GLSL21 before HLSL9, under each source in file
    // order.
    Start(GLSL21 | HLSL9);
    EXPECT_EQ(Run("minimal.xml", Options(GLSL21 | HLSL9), true),
              "Translating Shader XML 'tests/data/translate/minimal.xml'...\n"
              "Translating vertex shader code of shader source 1...\n"
              "Translating for target 'GLSL21'...\n"
              "Translating for target 'HLSL9'...\n"
              "Translating pixel shader code of shader source 2...\n"
              "Translating for target 'GLSL21'...\n"
              "Translating for target 'HLSL9'...\n"
              "\nTranslation SUCCEEDED\n");
    for (const char* target : {"GLSL21", "HLSL9"}) {
        EXPECT_EQ(ReadWhole(out + target + "/minimal.vertex"), kMinimalVertex) << target;
        EXPECT_EQ(ReadWhole(out + target + "/minimal.pixel"), kMinimalPixel) << target;
    }
    // Without compile set, the bin directory receives nothing.
    EXPECT_FALSE(Exists(out + "GLSL21/bin/minimal.vertex"));
}

// The parser's tree of a shader that uses most statement and expression
// forms, written back by the base translator.
TEST_F(DriverTest, WritesBackTheParsersTree) {
    Start(HLSL11);
    EXPECT_NE(Run("constructs.xml", Options(HLSL11), true).find("Translation SUCCEEDED"), std::string::npos);
    // The blank line after the global array is written where the walk
    // stands, in the body, before the next global is routed to its section.
    EXPECT_EQ(ReadWhole(out + "HLSL11/constructs.pixel"),
              "float weights[3] =\n"
              "{\n"
              "\t0.25f,\n"
              "\t0.5f,\n"
              "\t0.25f\n"
              "};\n"
              "float gain;\n"
              "\n"
              "float4 shade(float4 color, float amount);\n"
              "\n"
              "\n"
              "\n"
              "void main()\n"
              "{\n"
              "\tfloat4 sum = float4(0.0f, 0.0f, 0.0f, 0.0f);\n"
              "\tint count = 0, i;\n"
              "\n"
              "\tfor (i = 0; i < 3; i++)\n"
              "\t{\n"
              "\t\tsum += float4(weights[i], weights[i], weights[i], 1.0f);\n"
              "\t\tcount++;\n"
              "\t}\n"
              "\n"
              "\tif (count > 2)\n"
              "\t\tsum = -sum;\n"
              "\telse if (count == 2)\n"
              "\t{\n"
              "\t\tsum.xy = sum.yx * (2.0f + gain);\n"
              "\t}\n"
              "\telse\n"
              "\t\tdiscard;\n"
              "\n"
              "\twhile (count > 0)\n"
              "\t\tcount--;\n"
              "\n"
              "\tdo\n"
              "\t{\n"
              "\t\t++count;\n"
              "\t}\n"
              "\twhile (count < 1);\n"
              "\n"
              "\toutput.color = count > 0 ? shade(sum, - -gain) : mix(sum, float4(1.0f, 1.0f, 1.0f, 1.0f), 0.5f);\n"
              "}\n"
              "\n"
              "float4 shade(float4 color, float amount)\n"
              "{\n"
              "\treturn saturate(color * amount);\n"
              "}\n");
}

TEST_F(DriverTest, SkipsFilesThatAreNotForTheRequestedTargets) {
    Start(GLSL21 | ESSL20);
    // A file that is not a Shader XML, or targets none of those asked for, is SKIPPED yet counts
    // as success (expected true).
    EXPECT_EQ(Run("not_a_shader.xml", Options(GLSL21), true),
              "Translating Shader XML 'tests/data/translate/not_a_shader.xml'...\n"
              "File is not a Shader XML file.\n\nTranslation SKIPPED\n");
    EXPECT_EQ(Run("essl20_only.xml", Options(GLSL21), true),
              "Translating Shader XML 'tests/data/translate/essl20_only.xml'...\n"
              "No translation targets match the targets specified in the Shader XML.\n\nTranslation SKIPPED\n");
    EXPECT_FALSE(Exists(out + "GLSL21/essl20_only.vertex"));

    // Of two requested targets only the one the file lists is translated.
    std::string log = Run("essl20_only.xml", Options(GLSL21 | ESSL20), true);
    EXPECT_EQ(log.find("GLSL21"), std::string::npos) << log;
    EXPECT_EQ(ReadWhole(out + "ESSL20/essl20_only.vertex"), kMinimalVertex);
    EXPECT_FALSE(Exists(out + "GLSL21/essl20_only.vertex"));
}

TEST_F(DriverTest, ReadFailuresFail) {
    Start(GLSL21);
    EXPECT_EQ(Run("old_version.xml", Options(GLSL21), false),
              "Translating Shader XML 'tests/data/translate/old_version.xml'...\n"
              "Failed to read the Shader XML:\n"
              "Error: file is of invalid version.\n"
              "\nTranslation FAILED\n");
    // A file the XML reader cannot parse is a read failure, not a file that
    // merely is no Shader XML.
    std::string broken = Run("broken.xml", Options(GLSL21), false);
    // rfind(prefix, 0) == 0 is a starts-with check. The parser's own message after "Parsing error
    // (" varies and is not compared.
    EXPECT_EQ(broken.rfind("Translating Shader XML 'tests/data/translate/broken.xml'...\nFailed to read the Shader XML:\n"
                           "Parsing error (",
                           0),
              0u)
        << broken;
    EXPECT_NE(broken.find("\nTranslation FAILED\n"), std::string::npos) << broken;
    EXPECT_EQ(broken.find("SKIPPED"), std::string::npos) << broken;

    // A missing file counts as a read failure too, never as a skipped non-Shader XML file.
    std::string missing = Run("no_such_file.xml", Options(GLSL21), false);
    EXPECT_NE(missing.find("Failed to read the Shader XML:\n"), std::string::npos) << missing;
    EXPECT_EQ(missing.find("SKIPPED"), std::string::npos) << missing;
}

TEST_F(DriverTest, CapabilityErrorsStopTheFileBeforeAnythingIsWritten) {
    Start(ESSL20 | GLSL21 | HLSL9);
    // Every capability error of every target is logged before the file stops. HLSL9, which has
    // both capabilities, is not written either.
    EXPECT_EQ(Run("many_outputs.xml", Options(ESSL20 | GLSL21 | HLSL9), false),
              "Translating Shader XML 'tests/data/translate/many_outputs.xml'...\n"
              "Error: target 'ESSL20' does not support multiple pixel outputs.\n"
              "Error: target 'ESSL20' does not support 3D textures.\n"
              "Error: target 'GLSL21' does not support multiple pixel outputs.\n"
              "\nTranslation FAILED\n");
    for (const char* target : {"ESSL20", "GLSL21", "HLSL9"}) {
        EXPECT_FALSE(Exists(out + target + "/many_outputs.vertex")) << target;
        EXPECT_FALSE(Exists(out + target + "/many_outputs.pixel")) << target;
    }
    // A target with both capabilities alone translates it.
    EXPECT_NE(Run("many_outputs.xml", Options(HLSL9), true).find("Translation SUCCEEDED"), std::string::npos);
}

// Two outputs are already several; beyond its render targets (eight, four
// on Direct3D 9 and OpenGL ES 3.0) no target's texts would link.
TEST_F(DriverTest, PixelOutputsAreCountedAgainstEachTargetsRenderTargets) {
    Start(ESSL20 | GLSL21 | GLSL31 | ESSL30 | HLSL9 | HLSL11 | PSSL);
    std::string minimal = ReadWhole(std::string(kData) + "minimal.xml");
    const std::string output = "<node id=\"color\"/>";
    const std::string write = "output.color = float4(1.0, 0.5, 0.25, 1.0);";
    // The substitutions below need these fixture texts to exist. Without them, find would give
    // npos and replace would fail.
    ASSERT_NE(minimal.find(output), std::string::npos);
    ASSERT_NE(minimal.find(write), std::string::npos);
    struct Case {
        int outputs;
        int targets;
        // Each target's limit: ESSL20 and GLSL21 take one output, ESSL30 and HLSL9 take four, and
        // GLSL31, HLSL11 and PSSL take eight. A one-output target gets the "multiple" message even
        // at nine outputs, never the count message.
        const char* refusal;  // null where the file is translated
    } cases[] = {
        {1, ESSL20 | GLSL21, nullptr},
        {2, ESSL20, "target 'ESSL20' does not support multiple pixel outputs."},
        {2, GLSL21, "target 'GLSL21' does not support multiple pixel outputs."},
        {2, GLSL31, nullptr},
        {8, GLSL31 | HLSL11 | PSSL, nullptr},
        {9, GLSL31, "target 'GLSL31' supports at most 8 pixel outputs, the file has 9."},
        {4, ESSL30 | HLSL9, nullptr},
        {5, ESSL30, "target 'ESSL30' supports at most 4 pixel outputs, the file has 5."},
        {8, ESSL30, "target 'ESSL30' supports at most 4 pixel outputs, the file has 8."},
        {9, HLSL11, "target 'HLSL11' supports at most 8 pixel outputs, the file has 9."},
        {10, PSSL, "target 'PSSL' supports at most 8 pixel outputs, the file has 10."},
        {9, GLSL21, "target 'GLSL21' does not support multiple pixel outputs."},
        {4, HLSL9, nullptr},
        {5, HLSL9, "target 'HLSL9' supports at most 4 pixel outputs, the file has 5."},
    };
    for (const Case& c : cases) {
        std::string xml = minimal;
        std::string outputs = output;
        std::string writes = write;
        // Adds c.outputs - 1 extra outputs to the fixture's "color". For three outputs these are
        // extra1 and extra2, each declared and written.
        for (int i = 1; i < c.outputs; ++i) {
            outputs += "<node id=\"extra" + std::to_string(i) + "\"/>";
            writes += " output.extra" + std::to_string(i) + " = float4(1.0);";
        }
        xml.replace(xml.find(output), output.size(), outputs);
        xml.replace(xml.find(write), write.size(), writes);
        std::ofstream(temp + "/outputs.xml") << xml;
        std::string log = Run("outputs.xml", Options(c.targets, temp + "/"), c.refusal == nullptr, temp + "/");
        if (c.refusal) {
            // Exactly one error, so a refused count is not also reported as, for example, a code
            // error.
            EXPECT_EQ(Count(log, "Error: "), 1) << c.outputs << " outputs\n" << log;
            EXPECT_NE(log.find("Error: " + std::string(c.refusal) + "\n"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("\nTranslation SUCCEEDED\n"), std::string::npos) << c.outputs << " outputs\n" << log;
        }
    }
}

// A Shader XML's interface, by array: each holds the nodes as the file
// writes them.
struct Interface {
    // Defaults form a valid revision 3 file that translates on every target. Each case changes
    // only what it tests.
    std::string revision = "3";
    std::string vertex_input = "<node id=\"position\" semantic=\"POSITION\"/><node id=\"color\" semantic=\"COLOR\"/>"
                               "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>";
    std::string vertex_constants;
    std::string vertex_output = "<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>";
    std::string pixel_constants;
    std::string pixel_textures;
    std::string pixel_output = "<node id=\"color\"/>";
    std::string vertex_code = "output.position = input.position;";
    std::string pixel_code = "output.color = float4(1.0, 0.5, 0.25, 1.0);";
};

std::string ShaderXML(const Interface& file) {
    auto array = [](const char* id, const std::string& nodes) {
        // An empty array is left out of the file entirely rather than written as an empty element.
        return nodes.empty() ? std::string() : "<array id=\"" + std::string(id) + "\">" + nodes + "</array>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
           "<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"" + file.revision +
           "\"/></array>\n" +
           array("vertex_input", file.vertex_input) + array("vertex_constants", file.vertex_constants) +
           array("vertex_output", file.vertex_output) + array("pixel_constants", file.pixel_constants) +
           array("pixel_textures", file.pixel_textures) + array("pixel_output", file.pixel_output) +
           "<array id=\"sources\"><node type=\"vertex\"><![CDATA[\nvoid main()\n{\n" + file.vertex_code +
           "\n}\n]]></node><node type=\"pixel\"><![CDATA[\nvoid main()\n{\n" + file.pixel_code +
           "\n}\n]]></node></array>\n</root>\n";
}

std::string ErrorLines(const std::string& log) {
    std::string errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Error: ", 0) == 0) errors += line.substr(7) + "\n";
    return errors;
}

// The interface is checked against itself, the language and the targets
// before any code is read: a refusal names the id, and the code, which may
// read it, adds no "syntax error" of its own. A rule of every target is
// told once, the others once for each target.
TEST_F(DriverTest, TheInterfaceIsCheckedAsOneWhole) {
    const int all = ESSL20 | ESSL30 | GLSL21 | GLSL31 | HLSL9 | HLSL11 | PSSL;
    Start(all);
    struct Case {
        const char* name;
        Interface file;
        int targets;
        std::string errors;  // every error line of the log, in order; "" where the file is translated
    };
    std::vector<Case> cases;
    // The generic lambda takes each case's change as its own closure type. The change edits a
    // default Interface copy that the case then owns.
    auto add = [&](const char* name, int targets, const char* errors, auto change) {
        Case c{name, Interface(), targets, errors};
        change(c.file);
        cases.push_back(c);
    };
    add("a vertex output named like the pixel stage's facing", all,
        "vertex output 'face_direction' has the name of the pixel stage's special input 'input.face_direction'.\n",
        [](Interface& f) {
            f.vertex_output += "<node id=\"face_direction\" type=\"FLOAT\" semantic=\"TEXTURE_COORDINATE\"/>";
            f.vertex_code += " output.face_direction = 0.5;";
            f.pixel_code = "output.color = float4(input.face_direction);";
        });
    // The name clash is refused even when the code never reads the output, and only once for two
    // targets.
    add("one the code never reads", GLSL31 | HLSL11,
        "vertex output 'is_front_facing' has the name of the pixel stage's special input 'input.is_front_facing'.\n",
        [](Interface& f) {
            f.vertex_output += "<node id=\"is_front_facing\" type=\"FLOAT\" semantic=\"TEXTURE_COORDINATE\"/>";
        });
    add("vertex inputs named like the vertex stage's specials", all,
        "vertex input 'instance_id' has the name of the vertex stage's special input 'input.instance_id'.\n"
        "vertex input 'vertex_id' has the name of the vertex stage's special input 'input.vertex_id'.\n",
        [](Interface& f) {
            f.vertex_input = "<node id=\"position\" semantic=\"POSITION\"/><node id=\"instance_id\" semantic=\"COLOR\"/>"
                             "<node id=\"vertex_id\" semantic=\"TEXTURE_COORDINATE_0\"/>";
            f.vertex_code = "output.position = input.position + input.instance_id;";
        });
    // The specials of the other stage are names like any other there.
    add("a vertex output named like a vertex stage's special, and the reverse", all, "", [](Interface& f) {
        f.vertex_input = "<node id=\"position\" semantic=\"POSITION\"/><node id=\"face_direction\" semantic=\"COLOR\"/>"
                         "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>";
        f.vertex_output += "<node id=\"instance_id\" type=\"FLOAT4\" semantic=\"COLOR\"/>";
        f.vertex_code += " output.instance_id = input.face_direction;";
        f.pixel_code = "output.color = input.instance_id;";
    });
    // One error per clashing id in array order: vertex inputs, vertex constants, vertex outputs,
    // pixel constants, textures, pixel outputs. The errors are not repeated per target.
    add("ids that are words of ZKSL, read by the code", HLSL11 | GLSL31,
        "vertex input 'float' is a word of ZKSL, which the code cannot name.\n"
        "shader constant 'for' is a word of ZKSL, which the code cannot name.\n"
        "vertex output 'while' is a word of ZKSL, which the code cannot name.\n"
        "shader constant 'else' is a word of ZKSL, which the code cannot name.\n"
        "pixel texture 'int' is a word of ZKSL, which the code cannot name.\n"
        "pixel output 'return' is a word of ZKSL, which the code cannot name.\n",
        [](Interface& f) {
            f.vertex_input = "<node id=\"position\" semantic=\"POSITION\"/><node id=\"float\" semantic=\"COLOR\"/>"
                             "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>";
            f.vertex_constants = "<node id=\"for\" type=\"FLOAT4\"/>";
            f.vertex_output += "<node id=\"while\" type=\"FLOAT4\" semantic=\"COLOR\"/>";
            f.pixel_constants = "<node id=\"else\" type=\"FLOAT4\"/>";
            f.pixel_textures = "<node id=\"int\" type=\"2D\"/>";
            f.pixel_output = "<node id=\"return\"/>";
            f.vertex_code += " output.while = input.float + constants.for;";
            f.pixel_code = "output.return = input.while + constants.else + sampleTexture(texture.int, input.while.xy);";
        });
    // Unlike a word of ZKSL, a dotted id is refused per target, once for each requested one.
    add("an id with a dot, read by the code", GLSL31 | HLSL9,
        "shader constant 'wind.strength' is not supported on target 'GLSL31'.\n"
        "shader constant 'wind.strength' is not supported on target 'HLSL9'.\n",
        [](Interface& f) {
            f.pixel_constants = "<node id=\"wind.strength\" type=\"FLOAT4\"/>";
            f.pixel_code = "output.color = constants.wind.strength;";
        });
    // On the GL family both stages' texts declare the constant under one
    // name in one program; the HLSL family's stages have buffers of their own.
    add("a constant of both stages with other types", ESSL30 | GLSL21 | HLSL9 | HLSL11 | PSSL,
        "shader constant 'wind' is FLOAT4 among the vertex constants and FLOAT4X4 among the pixel constants: "
        "target 'ESSL30' declares one constant of a name for both stages.\n"
        "shader constant 'wind' is FLOAT4 among the vertex constants and FLOAT4X4 among the pixel constants: "
        "target 'GLSL21' declares one constant of a name for both stages.\n",
        [](Interface& f) {
            f.vertex_constants = "<node id=\"wind\" type=\"FLOAT4\"/>";
            f.pixel_constants = "<node id=\"wind\" type=\"FLOAT4X4\"/>";
        });
    add("other counts", GLSL31,
        "shader constant 'lights' is FLOAT4 with count 2 among the vertex constants and FLOAT4 with count 3 among "
        "the pixel constants: target 'GLSL31' declares one constant of a name for both stages.\n",
        [](Interface& f) {
            f.vertex_constants = "<node id=\"lights\" type=\"FLOAT4\" count=\"2\"/>";
            f.pixel_constants = "<node id=\"lights\" type=\"FLOAT4\" count=\"3\"/>";
        });
    // "same" is identical in both stages and passes. The expected order, tint before lights,
    // follows the pixel constants' order rather than the vertex constants'.
    add("a count and none, ints and floats, among alike ones", ESSL20,
        "shader constant 'tint' is INT4 among the vertex constants and FLOAT4 among the pixel constants: "
        "target 'ESSL20' declares one constant of a name for both stages.\n"
        "shader constant 'lights' is FLOAT4 among the vertex constants and FLOAT4 with count 2 among the pixel "
        "constants: target 'ESSL20' declares one constant of a name for both stages.\n",
        [](Interface& f) {
            f.vertex_constants = "<node id=\"lights\" type=\"FLOAT4\"/><node id=\"same\" type=\"FLOAT4X4\"/>"
                                 "<node id=\"tint\" type=\"INT4\"/>";
            f.pixel_constants = "<node id=\"same\" type=\"FLOAT4X4\"/><node id=\"tint\" type=\"FLOAT4\"/>"
                                "<node id=\"lights\" type=\"FLOAT4\" count=\"2\"/>";
        });
    add("the HLSL family translates either", HLSL9 | HLSL11 | PSSL, "", [](Interface& f) {
        f.vertex_constants = "<node id=\"wind\" type=\"FLOAT4\"/><node id=\"lights\" type=\"FLOAT4\" count=\"2\"/>";
        f.pixel_constants = "<node id=\"wind\" type=\"FLOAT4X4\"/><node id=\"lights\" type=\"FLOAT4\" count=\"3\"/>";
    });
    // The clip position has four components on every target: any other type
    // is refused once, not again for the targets that refuse its type too.
    for (const char* type : {"FLOAT3", "FLOAT2", "FLOAT", "FLOAT3X3", "FLOAT4X4", "INT4", "BOOL"}) {
        std::string errors = std::string("vertex output 'position' of semantic 'POSITION' is ") + type +
                             ": the position is a FLOAT4 on every target.\n";
        cases.push_back(Case{"a POSITION output of another type", Interface(), all, errors});
        cases.back().file.vertex_output = "<node id=\"position\" type=\"" + std::string(type) + "\" semantic=\"POSITION\"/>";
    }
    // Errors come target by target in bit order, and by output order within a target. int is
    // refused on ESSL20 and GLSL21, bool on all four GL-family targets.
    add("vertex outputs of types a target does not hand on", all,
        "vertex output 'n' of type 'int' is not supported on target 'ESSL20'.\n"
        "vertex output 'flag' of type 'bool' is not supported on target 'ESSL20'.\n"
        "vertex output 'flag' of type 'bool' is not supported on target 'ESSL30'.\n"
        "vertex output 'n' of type 'int' is not supported on target 'GLSL21'.\n"
        "vertex output 'flag' of type 'bool' is not supported on target 'GLSL21'.\n"
        "vertex output 'flag' of type 'bool' is not supported on target 'GLSL31'.\n",
        [](Interface& f) {
            f.vertex_output += "<node id=\"n\" type=\"INT\" semantic=\"TEXTURE_COORDINATE\"/>"
                               "<node id=\"flag\" type=\"BOOL\"/>";
            f.vertex_code += " output.n = 1; output.flag = true;";
            f.pixel_code = "output.color = input.flag ? float4(float(input.n)) : float4(0.5);";
        });
    add("the HLSL family hands on both", HLSL9 | HLSL11 | PSSL, "", [](Interface& f) {
        f.vertex_output += "<node id=\"n\" type=\"INT\" semantic=\"TEXTURE_COORDINATE\"/><node id=\"flag\" type=\"BOOL\"/>";
        f.vertex_code += " output.n = 1; output.flag = true;";
        f.pixel_code = "output.color = input.flag ? float4(float(input.n)) : float4(0.5);";
    });
    // A file of revision 2 names its constants as they stand, where ZKSL's
    // own `input`, `output` and `texture` stand too.
    add("constants of revision 2 named like ZKSL's own", all,
        "shader constant 'input' has a name that ZKSL keeps (input, output, texture), which a revision 2 file, whose "
        "code names its constants as they stand, cannot give a constant.\n"
        "shader constant 'output' has a name that ZKSL keeps (input, output, texture), which a revision 2 file, whose "
        "code names its constants as they stand, cannot give a constant.\n"
        "shader constant 'texture' has a name that ZKSL keeps (input, output, texture), which a revision 2 file, whose "
        "code names its constants as they stand, cannot give a constant.\n",
        [](Interface& f) {
            f.revision = "2";
            f.vertex_constants = "<node id=\"input\" type=\"FLOAT4\"/><node id=\"tint\" type=\"FLOAT4\"/>";
            f.pixel_constants = "<node id=\"output\" type=\"FLOAT4\"/><node id=\"texture\" type=\"FLOAT4\"/>";
        });
    // Only the constants stand alone; inputs, outputs and textures are
    // members in every revision, so those ids stay free.
    add("inputs, outputs and textures of revision 2 named like ZKSL's own", all, "", [](Interface& f) {
        f.revision = "2";
        f.vertex_input = "<node id=\"input\" semantic=\"POSITION\"/><node id=\"color\" semantic=\"COLOR\"/>"
                         "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>";
        f.vertex_output = "<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
                          "<node id=\"output\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>";
        f.pixel_textures = "<node id=\"texture\" type=\"2D\"/>";
        f.vertex_code = "output.position = input.input; output.output = input.uv;";
        f.pixel_code = "output.color = sampleTexture(texture.texture, input.output);";
    });
    add("and of revision 3, members of constants", all, "", [](Interface& f) {
        f.vertex_constants = "<node id=\"input\" type=\"FLOAT4\"/>";
        f.pixel_constants = "<node id=\"output\" type=\"FLOAT4\"/><node id=\"texture\" type=\"FLOAT4\"/>";
        f.vertex_code = "output.position = input.position + constants.input;";
        f.pixel_code = "output.color = constants.output + constants.texture;";
    });
    // One id used as a constant in both stages with identical types and counts, as a texture and
    // as an output is no clash.
    add("one id for a constant, a texture and an output, and alike constants", all, "", [](Interface& f) {
        f.vertex_constants = "<node id=\"c\" type=\"FLOAT4\" count=\"2\"/>";
        f.pixel_constants = "<node id=\"c\" type=\"FLOAT4\" count=\"2\"/>";
        f.pixel_textures = "<node id=\"c\" type=\"2D\"/>";
        f.pixel_output = "<node id=\"c\"/>";
        f.vertex_code = "output.position = input.position + constants.c[1];";
        f.pixel_code = "output.c = constants.c[0] + sampleTexture(texture.c, float2(0.5, 0.5));";
    });
    // Every case overwrites the same file. A case passes only if its error lines match exactly, so
    // any extra error, such as a syntax error from the code, fails it.
    for (const Case& c : cases) {
        std::ofstream(temp + "/interface.xml") << ShaderXML(c.file);
        bool translated = c.errors.empty();
        std::string log = Run("interface.xml", Options(c.targets, temp + "/"), translated, temp + "/");
        EXPECT_EQ(ErrorLines(log), c.errors) << c.name << "\n" << log;
        if (translated) {
            EXPECT_NE(log.find("\nTranslation SUCCEEDED\n"), std::string::npos) << c.name << "\n" << log;
        }
    }
}

TEST_F(DriverTest, EveryTargetNeedsBothStages) {
    Start(ESSL20 | GLSL21);
    // The check is made for all requested targets before any source is translated, so no file is
    // written.
    EXPECT_EQ(Run("one_stage_missing.xml", Options(ESSL20 | GLSL21), false),
              "Translating Shader XML 'tests/data/translate/one_stage_missing.xml'...\n"
              "Error: some targets do not have both vertex and pixel shader source specified.\n"
              "\nTranslation FAILED\n");
    EXPECT_FALSE(Exists(out + "ESSL20/one_stage_missing.pixel"));
}

// Vertex sources for ESSL20 and for GLSL21 with one pixel source for both:
// each of the two targets has both stages, whichever is requested.
TEST_F(DriverTest, StagesAreCheckedForTheRequestedTargetsOnly) {
    Start(ESSL20 | GLSL21);
    const int requests[] = {ESSL20, GLSL21, ESSL20 | GLSL21};
    // Each request, ESSL20 alone, GLSL21 alone or both, must find a vertex and a pixel source for
    // every target it names.
    for (int targets : requests) {
        std::string log = Run("split_sources.xml", Options(targets), true);
        EXPECT_NE(log.find("\nTranslation SUCCEEDED\n"), std::string::npos) << targets << "\n" << log;
    }
    EXPECT_EQ(ReadWhole(out + "GLSL21/split_sources.vertex"), kMinimalVertex);
    EXPECT_EQ(ReadWhole(out + "ESSL20/split_sources.vertex"),
              "void main()\n{\n\toutput.position = input.position * 0.5f;\n}\n");
    // A target with a pixel source but no vertex source still fails.
    EXPECT_NE(Run("one_stage_missing.xml", Options(GLSL21), false).find("some targets do not have both"),
              std::string::npos);
}

TEST_F(DriverTest, ASourceForOneTargetWinsOverTheCatchAll) {
    Start(GLSL21 | HLSL9);
    // Source 1 (vertex) serves only GLSL21 and source 3 (vertex) only HLSL9. Source 2 (pixel)
    // serves both, so each target gets one source per stage.
    EXPECT_EQ(Run("per_target.xml", Options(GLSL21 | HLSL9), true),
              "Translating Shader XML 'tests/data/translate/per_target.xml'...\n"
              "Translating vertex shader code of shader source 1...\n"
              "Translating for target 'GLSL21'...\n"
              "Translating pixel shader code of shader source 2...\n"
              "Translating for target 'GLSL21'...\n"
              "Translating for target 'HLSL9'...\n"
              "Translating vertex shader code of shader source 3...\n"
              "Translating for target 'HLSL9'...\n"
              "\nTranslation SUCCEEDED\n");
    EXPECT_EQ(ReadWhole(out + "GLSL21/per_target.vertex"), kMinimalVertex);
    EXPECT_EQ(ReadWhole(out + "HLSL9/per_target.vertex"),
              "void main()\n{\n\toutput.position = input.position * 2.0f;\n}\n");
    EXPECT_EQ(ReadWhole(out + "HLSL9/per_target.pixel"), kMinimalPixel);
}

// A source that depends on the target is parsed again for every target;
// one that does not is parsed once and its tree serves every target.
TEST_F(DriverTest, TargetDependentSourcesAreParsedPerTarget) {
    const int targets = GLSL21 | GLSL31 | HLSL9 | HLSL11;
    Start(targets);
    // Counts are cumulative on the driver, so the parses of this run are the difference from the
    // value before it.
    int parses = driver.GetParseCount();
    EXPECT_NE(Run("target_dependent.xml", Options(targets), true).find("Translation SUCCEEDED"), std::string::npos);
    const char* white = "void main()\n{\n\toutput.color = float4(1.0f, 1.0f, 1.0f, 1.0f);\n}\n";
    EXPECT_EQ(ReadWhole(out + "GLSL21/target_dependent.pixel"), white);
    EXPECT_EQ(ReadWhole(out + "GLSL31/target_dependent.pixel"), white);
    EXPECT_EQ(ReadWhole(out + "HLSL9/target_dependent.pixel"),
              "void main()\n{\n\toutput.color = float4(0.0f, 0.0f, 0.0f, 1.0f);\n}\n");
    EXPECT_EQ(ReadWhole(out + "HLSL11/target_dependent.pixel"), white);
    // The vertex source once; the pixel source once per distinct text: the
    // tree of GLSL21 serves GLSL31 and, after HLSL9's own, HLSL11.
    EXPECT_EQ(driver.GetParseCount() - parses, 3);
}

// A target's own value read in the code, not in a directive, gives each
// target its own text, translated and preprocessed alike.
TEST_F(DriverTest, ATargetsValueReadInTheCodeIsEachTargetsOwn) {
    const int targets = GLSL31 | HLSL11;
    Start(targets);
    for (bool preprocess_only : {false, true}) {
        TranslatorDriver::Options options = Options(targets);
        options.preprocess_only = preprocess_only;
        EXPECT_NE(Run("target_value_in_code.xml", options, true).find("Translation SUCCEEDED"), std::string::npos);
        std::string gl = ReadWhole(out + "GLSL31/target_value_in_code.pixel");
        std::string hlsl = ReadWhole(out + "HLSL11/target_value_in_code.pixel");
        // The translated text is searched without the trailing semicolon, the preprocessed text
        // with it.
        const char* up = preprocess_only ? "float up = float(1);" : "float up = float(1)";
        const char* down = preprocess_only ? "float up = float(0);" : "float up = float(0)";
        EXPECT_NE(gl.find(up), std::string::npos) << gl;
        EXPECT_NE(hlsl.find(down), std::string::npos) << hlsl;
    }
}

// Definitions' values as every target's translator gets them: a name
// defined further down (in the code and in #if), negative numbers after an
// operator, hexadecimal and octal ints from -d and a general constant, and
// a name standing for _TWO_PI's text.
TEST_F(DriverTest, DefinitionValuesReachEveryTargetAsTheCodeReadsThem) {
    const int targets = ESSL20 | ESSL30 | GLSL21 | GLSL31 | HLSL9 | HLSL11 | PSSL;
    // Real translators for all seven targets, set before Start, which then leaves them in place.
    for (int bit = 1; bit < 128; bit <<= 1)
        driver.SetTranslator(ShaderTarget(bit), driver.CreateTranslator(ShaderTarget(bit)));
    Start(targets);
    TranslatorDriver::Options options = Options(targets);
    // Definitions are a flat list of name, value pairs: BIAS = -0.5 and MASK = 0x10. MASK's value
    // reaches the code as 16.
    const char* const definitions[] = {"BIAS", "-0.5", "MASK", "0x10"};
    for (const char* text : definitions) options.definitions.InsertLast(text);
    std::string log = Run("definition_values.xml", options, true);
    for (int bit = 1; bit < 128; bit <<= 1) {
        const char* target = GetShaderTargetName(GetShaderTargetIndex(bit));
        std::string pixel = ReadWhole(out + target + "/definition_values.pixel");
        for (const char* part : {"int a = 2;", "int picked = 1;", "int sum = 3 - (-1) + 16 + 15;",
                                 " - (-0.500000", " - (-0.250000", "float turn = 6.2831853072"})
            EXPECT_NE(pixel.find(part), std::string::npos) << target << ": " << part << "\n" << pixel;
    }

    // A general constant that is not one number fails the file once, not
    // once for every target.
    std::string xml = ReadWhole(std::string(kData) + "definition_values.xml");
    // Swapping the fixture's SHIFT value for "0,25" makes the constant unreadable as one number.
    // The count below shows the file fails once across all seven targets.
    const std::string shift = "value=\"-0.25\"";
    ASSERT_NE(xml.find(shift), std::string::npos);
    xml.replace(xml.find(shift), shift.size(), "value=\"0,25\"");
    std::ofstream(temp + "/comma.xml") << xml;
    log = Run("comma.xml", Options(targets, temp + "/"), false, temp + "/");
    EXPECT_EQ(Count(log, "Error: general constant 'SHIFT' has the value '0,25', which the code would not read as one "
                         "number.\n"),
              1)
        << log;
}

TEST_F(DriverTest, AParseFailureStopsTheSourcesOtherTargets) {
    Start(GLSL21 | HLSL9);
    std::string log = Run("syntax_error.xml", Options(GLSL21 | HLSL9), false);
    // The parser's location text after "syntax_error.xml(" is not compared, only its start and the
    // error that follows.
    EXPECT_NE(log.find("Translating pixel shader code of shader source 2...\n"
                       "Translating for target 'GLSL21'...\n"
                       "tests/data/translate/syntax_error.xml("),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" error: syntax error\n"
                       "Error: parsing the source failed, skipping rest of the targets...\n"
                       "\nTranslation FAILED\n"),
              std::string::npos)
        << log;
    // The vertex source was fine and is still written for both targets.
    EXPECT_EQ(ReadWhole(out + "HLSL9/syntax_error.vertex"), kMinimalVertex);
    // The pixel source stops for GLSL21 and for HLSL9, which was never tried after the parse
    // failed.
    EXPECT_FALSE(Exists(out + "GLSL21/syntax_error.pixel"));
}

TEST_F(DriverTest, ATargetThatRefusesTheCodeFailsAloneAndTheOthersAreWritten) {
    // Installed before Start so Start keeps it. The file as a whole fails, yet HLSL9 is still
    // translated and written.
    driver.SetTranslator(GLSL21, new RefusingTranslator(driver.GetIntermediateLog()));
    Start(GLSL21 | HLSL9);
    std::string log = Run("minimal.xml", Options(GLSL21 | HLSL9), false);
    EXPECT_NE(log.find("Translating for target 'GLSL21'...\nError: refused by the target.\n"
                       "Translating for target 'HLSL9'...\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadWhole(out + "HLSL9/minimal.pixel"), kMinimalPixel);
    EXPECT_FALSE(Exists(out + "GLSL21/minimal.pixel"));
}

// One parsed tree serves both targets; the one without bit operations
// refuses it and the other still writes its text.
TEST_F(DriverTest, BitOperationsFailOnlyTheTargetsWithoutThem) {
    // GLSL31's translator is built with the extra flag and takes the bit operations. The GLSL21
    // translator Start adds refuses them.
    driver.SetTranslator(GLSL31, new TestTranslator(driver.GetIntermediateLog(), true));
    Start(GLSL21 | GLSL31);
    std::string log = Run("bit_operations.xml", Options(GLSL21 | GLSL31), false);
    EXPECT_NE(log.find("Translating pixel shader code of shader source 2...\n"
                       "Translating for target 'GLSL21'...\n"
                       "Error: bit-wise operations are not supported.\n"
                       "Translating for target 'GLSL31'...\n"
                       "\nTranslation FAILED\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadWhole(out + "GLSL31/bit_operations.pixel"),
              "void main()\n{\n\tint mask = 6 & 3;\n\toutput.color = float4(1.0f, 0.5f, 0.25f, 1.0f);\n}\n");
    EXPECT_FALSE(Exists(out + "GLSL21/bit_operations.pixel"));
}

// A generated shader may chain many operators: a chain of one operator
// level is written in a loop however long it is, while true nesting is
// refused where it gets too deep, with the file and the line.
TEST_F(DriverTest, LongOperatorChainsTranslateAndDeepNestingIsRefusedAtItsPlace) {
    Start(GLSL21);
    std::string minimal = ReadWhole(std::string(kData) + "minimal.xml");
    const std::string statement = "output.position = input.position;";
    ASSERT_NE(minimal.find(statement), std::string::npos);
    std::string chain = "output.position = input.position";
    // 20000 additions at one operator level must not count as nesting. The 300 nested parentheses
    // must be refused.
    for (int i = 0; i < 20000; ++i) chain += " + input.position";
    std::string nested = "output.position = ";
    for (int i = 0; i < 300; ++i) nested += "(";
    nested += "input.position";
    for (int i = 0; i < 300; ++i) nested += ")";
    struct Case {
        std::string statement;
        const char* message;  // null when it translates
    } cases[] = {
        {chain + ";", nullptr},
        {nested + ";", "chain.xml(20:68) error: expression is nested too deeply.\n"},
    };
    for (const Case& c : cases) {
        std::string xml = minimal;
        xml.replace(xml.find(statement), statement.size(), c.statement);
        std::ofstream(temp + "/chain.xml") << xml;
        // Removes the previous case's output so Exists reports this case's result alone.
        unlink((out + "GLSL21/chain.vertex").c_str());
        std::string log = Run("chain.xml", Options(GLSL21, temp + "/"), c.message == nullptr, temp + "/");
        if (c.message) {
            // Errors in the log name the file by its full temp path, so the expected text is
            // prefixed with it.
            EXPECT_NE(log.find(temp + "/" + c.message), std::string::npos) << log.substr(0, 300);
        }
        EXPECT_EQ(Exists(out + "GLSL21/chain.vertex"), c.message == nullptr);
    }
}

// The HLSL family writes a vector-times-matrix chain as nested mul() calls;
// one too long for the walk is refused with its file and line (an included
// file's own), as the parser refuses deep nesting. The GL family writes the
// chain as it stands.
TEST_F(DriverTest, MulChainTooDeepForHLSLNamesItsFileAndLine) {
    const int targets = GLSL21 | HLSL9 | HLSL11 | PSSL;
    // Real translators for one GL-family target and three HLSL-family targets. Only the real ones
    // write mul() chains.
    for (int bit : {GLSL21, HLSL9, HLSL11, PSSL})
        driver.SetTranslator(ShaderTarget(bit), driver.CreateTranslator(ShaderTarget(bit)));
    Start(targets);
    // "v" followed by factors multiplications by the matrix constant. For example, chain(2) is "v
    // * constants.m * constants.m".
    auto chain = [](int factors) {
        std::string text = "v";
        for (int i = 0; i < factors; ++i) text += " * constants.m";
        return text;
    };
    // Unlike ShaderXML, the vertex code is put in verbatim, so each case supplies its own main.
    auto shader_xml = [](const std::string& vertex_code) {
        return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
               "<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/></array>\n"
               "<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/></array>\n"
               "<array id=\"vertex_constants\"><node id=\"m\" type=\"FLOAT4X4\"/></array>\n"
               "<array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/></array>\n"
               "<array id=\"pixel_output\"><node id=\"color\"/></array>\n"
               "<array id=\"sources\">\n<node type=\"vertex\"><![CDATA[\n" +
               vertex_code +
               "]]></node>\n<node type=\"pixel\"><![CDATA[\n"
               "void main()\n{\n    output.color = float4(1.0, 1.0, 1.0, 1.0);\n}\n"
               "]]></node>\n</array>\n</root>\n";
    };
    auto inline_main = [&](int factors) {
        return "void main()\n{\n    float4 v = input.position;\n    output.position = " + chain(factors) + ";\n}\n";
    };
    const std::string included_main =
        "#include \"chain.zksl\"\nvoid main()\n{\n    output.position = transformed(input.position);\n}\n";
    struct Case {
        std::string vertex_code;
        std::string library;  // chain.zksl beside the Shader XML
        const char* refused_at;  // "file(line:" of the error, null when every target translates
    } cases[] = {
        {inline_main(900), "", nullptr},
        {inline_main(1100), "", "chain.xml(13:"},
        {included_main, "float4 transformed(float4 v)\n{\n    return " + chain(1100) + ";\n}\n", "chain.zksl(3:"},
    };
    for (const Case& c : cases) {
        std::ofstream(temp + "/chain.xml") << shader_xml(c.vertex_code);
        // Written for every case, empty when the vertex code does not include it.
        std::ofstream(temp + "/chain.zksl") << c.library;
        std::string log = Run("chain.xml", Options(targets, temp + "/"), c.refused_at == nullptr, temp + "/");
        EXPECT_TRUE(Exists(out + "GLSL21/chain.vertex")) << log.substr(0, 2000);
        if (!c.refused_at) continue;
        // One error for each target of the family, and only these.
        const std::string message = ") error: expression is nested too deeply.\n";
        // Three errors, one per HLSL-family target: HLSL9, HLSL11 and PSSL.
        EXPECT_EQ(Count(log, message), 3) << log.substr(0, 2000);
        for (size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1)) {
            // Takes the whole log line that ends in each error message and checks it starts with
            // the expected file and line.
            size_t line_start = log.rfind('\n', at) + 1;
            std::string line = log.substr(line_start, at + message.size() - line_start);
            EXPECT_EQ(line.rfind(temp + "/" + c.refused_at, 0), 0u) << line;
        }
    }
}

// What the file system is asked for, by path.
std::map<std::string, int> opened, times_asked;
// The engine's own functions, kept so the wrappers can forward to them and the test can put them
// back.
zk_file_t* (*real_open)(const char*, const char*) = nullptr;
bool (*real_file_info)(const char*, zk_file_info_t*) = nullptr;
// Counts, then forwards unchanged, so the run sees the real file system.
zk_file_t* CountingOpen(const char* path, const char* mode) {
    ++opened[path];
    return real_open(path, mode);
}
bool CountingFileInfo(const char* path, zk_file_info_t* info) {
    ++times_asked[path];
    return real_file_info(path, info);
}

// A Shader XML is read once, and the time of each file it draws on is
// looked up once, however many sources and targets there are.
TEST_F(DriverTest, EachFileIsReadOnceAndItsTimeLookedUpOnce) {
    const int targets = ESSL20 | GLSL21 | GLSL31 | HLSL9 | HLSL11;
    // only_changed is on, so the driver also looks up file times. The test checks that each time
    // is looked up once.
    Start(targets, true);
    std::string xml = ReadWhole(std::string(kData) + "minimal.xml");
    const std::string pixel = "output.color = float4(1.0, 0.5, 0.25, 1.0);";
    ASSERT_NE(xml.find(pixel), std::string::npos);
    // The pixel code now calls white(), and the include is inserted (replace of zero characters)
    // before the pixel stage's main, so the pixel source draws on lib.zksl.
    xml.replace(xml.find(pixel), pixel.size(), "output.color = white();");
    xml.replace(xml.find("void main()\n{\n    output.color"), 0, "#include \"lib.zksl\"\n");
    std::ofstream(temp + "/main.xml") << xml;
    std::ofstream(temp + "/lib.zksl") << "float4 white()\n{\n    return float4(1.0, 1.0, 1.0, 1.0);\n}\n";
    opened.clear();
    times_asked.clear();
    real_open = zk->file_system->ZK_FileSystem_OpenFile;
    real_file_info = zk->file_system->ZK_FileSystem_GetFileInfo;
    // Hooks go into the engine's file-system table for the Run only. They are restored right
    // after, before any expectation is checked.
    zk->file_system->ZK_FileSystem_OpenFile = CountingOpen;
    zk->file_system->ZK_FileSystem_GetFileInfo = CountingFileInfo;
    std::string log = Run("main.xml", Options(targets, temp + "/"), true, temp + "/");
    zk->file_system->ZK_FileSystem_OpenFile = real_open;
    zk->file_system->ZK_FileSystem_GetFileInfo = real_file_info;
    EXPECT_NE(log.find("Translation SUCCEEDED"), std::string::npos) << log;
    // Five targets and two sources, yet each file is opened and its time asked for exactly once.
    EXPECT_EQ(opened[temp + "/main.xml"], 1);
    EXPECT_EQ(times_asked[temp + "/main.xml"], 1);
    EXPECT_EQ(opened[temp + "/lib.zksl"], 1);
    EXPECT_EQ(times_asked[temp + "/lib.zksl"], 1);
    EXPECT_TRUE(Exists(out + "HLSL9/main.pixel"));
}

TEST_F(DriverTest, CompilingFailsForEveryTarget) {
    for (int target : {ESSL20, ESSL30, GLSL21, GLSL31, HLSL9, HLSL11, PSSL}) {
        // A fresh driver per target, with a translator but no compiler, so compile fails with the
        // message below.
        TranslatorDriver local;
        local.SetTranslator(ShaderTarget(target), new TestTranslator(local.GetIntermediateLog()));
        MakeTargetDirectories(out, target);
        ASSERT_TRUE(local.Initialize(target, out.c_str(), false));
        TranslatorDriver::Options options = Options(target);
        options.compile = true;
        // All levels are asked for, yet the error is logged once per target under its "Translating
        // for target" line.
        options.level_mask = ALL_LEVELS;
        EXPECT_FALSE(local.Translate("tests/data/translate/minimal.xml", options, true));
        std::string name = GetShaderTargetName(GetShaderTargetIndex(target));
        std::string message = "Error: target '" + name +
                              "' does not have a compiler set up. If this occurred at runtime, most likely the "
                              "target does not support runtime compilation.\n";
        std::string log = local.GetMasterLog().GetText();
        EXPECT_NE(log.find("Translating for target '" + name + "'...\n" + message), std::string::npos) << log;
        EXPECT_NE(log.find("\nTranslation FAILED\n"), std::string::npos) << log;
    }
}

// Compiles to a text naming the call; fails at one level when asked. Every
// other call's code borrows static bytes, which the driver must not free.
class FakeCompiler : public Compiler {
public:
    // calls is the caller's string, which every compiler instance appends to. A failing_level of
    // -1 matches none of the levels used here.
    FakeCompiler(std::string& calls, int failing_level = -1) : calls(calls), failing_level(failing_level) {}
    bool Compile(ShaderTarget target, ShaderLevel level, ShaderType stage, const nString& source,
                 nByteBuffer& code) override {
        // One line per call: target name, level number, stage, and " empty" when the source text
        // is empty.
        calls += std::string(GetShaderTargetName(GetShaderTargetIndex(target))) + " " + std::to_string(level) + " " +
                 (stage == VERTEX_SHADER ? "vertex" : "pixel") + (source.IsEmpty() ? " empty" : "") + "\n";
        // A failing level returns before filling code, so nothing is written for it.
        if (level == failing_level) return false;
        // The pixel stage's code points at static storage of 8 bytes ("borrowed" without its
        // terminator). The vertex stage's code is appended into the buffer.
        static char borrowed[] = "borrowed";
        if (stage == PIXEL_SHADER) {
            code.SetExternal(reinterpret_cast<uint8_t*>(borrowed), 8);
        } else {
            std::string text = "code " + std::to_string(level);
            code.Append(text.data(), static_cast<int>(text.size()));
        }
        return true;
    }
    std::string& calls;
    int failing_level;
};

TEST_F(DriverTest, CompiledCodeGoesToTheBinaryTargetsPerLevel) {
    std::string calls;
    driver.SetCompiler(HLSL11, new FakeCompiler(calls));
    driver.SetCompiler(PSSL, new FakeCompiler(calls));
    driver.SetCompiler(GLSL21, new FakeCompiler(calls));
    Start(GLSL21 | HLSL11 | PSSL);
    TranslatorDriver::Options options = Options(GLSL21 | HLSL11 | PSSL);
    options.compile = true;
    // The levels used are 1 (DEFAULT) and 4 (XBOX) for HLSL11. Targets without levels compile once
    // at 0. The calls run stage by stage, then target by target, then level by level.
    options.level_mask = HLSL11_DEFAULT | HLSL11_XBOX;
    EXPECT_NE(Run("minimal.xml", options, true).find("Translation SUCCEEDED"), std::string::npos);
    EXPECT_EQ(calls,
              "GLSL21 0 vertex\nHLSL11 1 vertex\nHLSL11 4 vertex\nPSSL 0 vertex\n"
              "GLSL21 0 pixel\nHLSL11 1 pixel\nHLSL11 4 pixel\nPSSL 0 pixel\n");
    // HLSL11 code gets one file per level with the level's name as a suffix. LOW was not asked for
    // and has none.
    EXPECT_EQ(ReadWhole(out + "HLSL11/bin/minimal_DEFAULT.vertex"), "code 1");
    EXPECT_EQ(ReadWhole(out + "HLSL11/bin/minimal_XBOX.vertex"), "code 4");
    EXPECT_EQ(ReadWhole(out + "HLSL11/bin/minimal_XBOX.pixel"), "borrowed");
    EXPECT_FALSE(Exists(out + "HLSL11/bin/minimal_LOW.vertex"));
    // PSSL code has no level suffix even when levels are given.
    EXPECT_EQ(ReadWhole(out + "PSSL/bin/minimal.vertex"), "code 0");
    // Other targets' code is dropped; their translated text stays.
    EXPECT_FALSE(Exists(out + "GLSL21/bin/minimal.vertex"));
    EXPECT_EQ(ReadWhole(out + "GLSL21/minimal.vertex"), kMinimalVertex);
}

TEST_F(DriverTest, AFailedLevelFailsTheFileButEveryLevelIsTried) {
    std::string calls;
    // Fails at HLSL11_LOW, level 2 in the calls below.
    driver.SetCompiler(HLSL11, new FakeCompiler(calls, HLSL11_LOW));
    Start(HLSL11);
    TranslatorDriver::Options options = Options(HLSL11);
    options.compile = true;
    options.level_mask = ALL_LEVELS;
    EXPECT_NE(Run("minimal.xml", options, false).find("\nTranslation FAILED\n"), std::string::npos);
    // The failure at level 2 does not stop levels 4, nor the pixel stage.
    EXPECT_EQ(calls, "HLSL11 1 vertex\nHLSL11 2 vertex\nHLSL11 4 vertex\nHLSL11 1 pixel\nHLSL11 2 pixel\nHLSL11 4 pixel\n");
    // Levels that compiled are still written. The failed level leaves no file.
    EXPECT_TRUE(Exists(out + "HLSL11/bin/minimal_XBOX.pixel"));
    EXPECT_FALSE(Exists(out + "HLSL11/bin/minimal_LOW.pixel"));

    // Without levels HLSL11 compiles once and writes without a suffix.
    calls.clear();
    // With no levels, the replacement compiler is called at level 0 and the file has no suffix.
    options.level_mask = 0;
    driver.SetCompiler(HLSL11, new FakeCompiler(calls));
    EXPECT_NE(Run("minimal.xml", options, true).find("Translation SUCCEEDED"), std::string::npos);
    EXPECT_EQ(calls, "HLSL11 0 vertex\nHLSL11 0 pixel\n");
    EXPECT_EQ(ReadWhole(out + "HLSL11/bin/minimal.vertex"), "code 0");
}

TEST_F(DriverTest, AWriteFailureFailsTheFile) {
    // The driver makes no directories: the caller prepares them.
    driver.SetTranslator(GLSL21, new TestTranslator(driver.GetIntermediateLog()));
    // No Start, so the output directory is never made and opening the first output fails.
    ASSERT_TRUE(driver.Initialize(GLSL21, (temp + "/missing").c_str(), false));
    std::string log = Run("minimal.xml", Options(GLSL21), false);
    EXPECT_NE(log.find("Translating for target 'GLSL21'...\nError: could not open output file '" + temp +
                       "/missing/GLSL21/minimal.vertex'.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nTranslation FAILED\n"), std::string::npos) << log;
}

// Really closes the descriptor, then reports a full disk, so the write looks failed while no
// descriptor is left open.
int FailingClose(int descriptor) {
    close(descriptor);
    errno = ENOSPC;
    return -1;
}

// A write that the disk cannot take must not pass as a written file, and
// must not cost the output of the last run: it stays whole, and nothing of
// the failed write is left beside it.
TEST_F(DriverTest, AFailedWriteFailsTheFileAndKeepsTheOldOutput) {
    Start(GLSL21);
    // Output of an earlier run, which must survive the failed write byte for byte.
    std::ofstream(out + "GLSL21/minimal.vertex") << "the last run's output\n";
    ZKFileSystem::SetSafeFileCloseForTesting(FailingClose);
    std::string log = Run("minimal.xml", Options(GLSL21), false);
    // nullptr puts the normal close back before anything else in the test writes.
    ZKFileSystem::SetSafeFileCloseForTesting(nullptr);
    EXPECT_NE(log.find("Error: could not write to output file '" + out + "GLSL21/minimal.vertex'.\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("\nTranslation FAILED\n"), std::string::npos) << log;
    EXPECT_EQ(ReadWhole(out + "GLSL21/minimal.vertex"), "the last run's output\n");
    EXPECT_FALSE(Exists(out + "GLSL21/minimal.pixel"));
    // Exactly one regular file, the old vertex output, so no partial or temporary file is left
    // beside it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out + "GLSL21")) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);
}

// The run-time entry: a Shader XML given as text, read without its sources.
TEST_F(DriverTest, ReadsShaderXMLTexts) {
    std::string text = ReadWhole(std::string(kData) + "many_outputs.xml");
    // Only the interface is read: three pixel outputs, no sources, and nothing logged on success.
    ASSERT_TRUE(driver.ReadShaderXML("shaders/many_outputs.xml", text.c_str(), false, true));
    EXPECT_EQ(driver.GetShaderInfo().pixel_output.count, 3);
    EXPECT_EQ(driver.GetShaderInfo().sources.count, 0);
    EXPECT_STREQ(driver.GetMasterLog().GetText(), "");
    driver.Reset();

    std::string old = ReadWhole(std::string(kData) + "old_version.xml");
    // The read failure goes to the master log with errors flagged, while the intermediate log
    // stays empty.
    EXPECT_FALSE(driver.ReadShaderXML("shaders/old_version.xml", old.c_str(), false, true));
    EXPECT_STREQ(driver.GetMasterLog().GetText(), "Failed to read the Shader XML:\nError: file is of invalid version.\n");
    EXPECT_TRUE(driver.GetMasterLog().HasErrors());
    EXPECT_STREQ(driver.GetIntermediateLog().GetText(), "");
}

TEST_F(DriverTest, TheEnginesDriverWorksFromStaticStorage) {
    shader_translator_driver.SetTranslator(ESSL30, new TestTranslator(shader_translator_driver.GetIntermediateLog()));
    // An empty output directory, so the text is only kept. Reset at the end leaves the engine's
    // driver empty for later tests.
    ASSERT_TRUE(shader_translator_driver.Initialize(ESSL30, "", false));
    EXPECT_TRUE(shader_translator_driver.Translate("tests/data/translate/minimal.xml", Options(ESSL30), false));
    EXPECT_STREQ(reinterpret_cast<const char*>(shader_translator_driver.GetTranslatedCode().pixel.data), kMinimalPixel);
    shader_translator_driver.Reset();
}

TEST_F(DriverTest, WithoutOutputDirectoryNothingIsWrittenAndTheTextIsKept) {
    driver.SetTranslator(GLSL21, new TestTranslator(driver.GetIntermediateLog()));
    ASSERT_TRUE(driver.Initialize(GLSL21, "", false));
    EXPECT_TRUE(driver.Translate("tests/data/translate/minimal.xml", Options(GLSL21), true));
    const ShaderCode& code = driver.GetTranslatedCode();
    EXPECT_STREQ(reinterpret_cast<const char*>(code.vertex.data), kMinimalVertex);
    EXPECT_STREQ(reinterpret_cast<const char*>(code.pixel.data), kMinimalPixel);
    // The size equals sizeof the array, which counts its terminating zero byte.
    EXPECT_EQ(code.pixel.size, static_cast<int>(sizeof(kMinimalPixel)));
    // A relative path, so nothing may appear under the working directory either.
    EXPECT_FALSE(Exists("GLSL21/minimal.vertex"));
}

TEST_F(DriverTest, PreprocessOnlyWritesThePreprocessedText) {
    Start(GLSL21);
    TranslatorDriver::Options options = Options(GLSL21);
    options.preprocess_only = true;
    EXPECT_NE(Run("target_dependent.xml", options, true).find("Translation SUCCEEDED"), std::string::npos);
    std::string pixel = ReadWhole(out + "GLSL21/target_dependent.pixel");
    // Source literals keep their form ("1.0", no f suffix) and the #if lines are resolved away.
    EXPECT_NE(pixel.find("output.color = float4(1.0, 1.0, 1.0, 1.0);"), std::string::npos) << pixel;
    EXPECT_EQ(pixel.find("#if"), std::string::npos) << pixel;
}

// Listing the definitions builds no tree, so nothing may be translated or
// written, with or without preprocessing only.
TEST_F(DriverTest, ListingDefinitionsTranslatesNothing) {
    Start(GLSL21 | HLSL9);
    for (bool preprocessOnly : {false, true}) {
        TranslatorDriver::Options options = Options(GLSL21 | HLSL9);
        options.list_definitions = true;
        // Listing runs with and without preprocessing only. Each pass succeeds, names the target's
        // definition in the log, and writes nothing.
        options.preprocess_only = preprocessOnly;
        std::string log = Run("minimal.xml", options, true);
        EXPECT_NE(log.find("_TARGET_GLSL21"), std::string::npos) << log;
        EXPECT_NE(log.find("\nTranslation SUCCEEDED\n"), std::string::npos) << log;
        EXPECT_FALSE(Exists(out + "GLSL21/minimal.vertex"));
        EXPECT_FALSE(Exists(out + "HLSL9/minimal.pixel"));
    }
}

// Preprocessing and listing the definitions write no text that declares
// the interface, and ask nothing of it: only whether a target takes
// several pixel outputs, or 3D textures, at all. A translation of the same
// files refuses them.
TEST_F(DriverTest, PreprocessingAndListingDefinitionsAskNothingOfTheInterface) {
    // ESSL20 is started for the last check, which uses it alone.
    Start(ESSL20 | ESSL30 | HLSL9);
    struct Case {
        const char* name;
        Interface file;
        int targets;
        const char* refusal;  // of a translation
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, int targets, const char* refusal, auto change) {
        Case c{name, Interface(), targets, refusal};
        change(c.file);
        cases.push_back(c);
    };
    add("a vertex output HLSL9 cannot write", HLSL9, "vertex output 'point' is not supported on target 'HLSL9'.",
        [](Interface& f) {
            f.vertex_output += "<node id=\"point\" type=\"FLOAT2\"/>";
            f.vertex_code += " output.point = input.uv;";
        });
    add("five pixel outputs", ESSL30 | HLSL9, "target 'ESSL30' supports at most 4 pixel outputs, the file has 5.",
        [](Interface& f) {
            f.pixel_output += "<node id=\"a\"/><node id=\"b\"/><node id=\"c\"/><node id=\"d\"/>";
            f.pixel_code += " output.a = float4(0.5); output.b = output.a; output.c = output.a; output.d = output.a;";
        });
    add("a position of three components", ESSL30,
        "vertex output 'position' of semantic 'POSITION' is FLOAT3: the position is a FLOAT4 on every target.",
        [](Interface& f) {
            f.vertex_output = "<node id=\"position\" type=\"FLOAT3\" semantic=\"POSITION\"/>";
            f.vertex_code = "output.position = input.position.xyz;";
        });
    for (const Case& c : cases) {
        std::ofstream(temp + "/interface.xml") << ShaderXML(c.file);
        TranslatorDriver::Options preprocess = Options(c.targets, temp + "/");
        // Preprocessing asks nothing of these interfaces, so each run succeeds with no error.
        preprocess.preprocess_only = true;
        std::string log = Run("interface.xml", preprocess, true, temp + "/");
        EXPECT_EQ(Count(log, "Error: "), 0) << c.name << "\n" << log;
        for (const char* target : {"ESSL30", "HLSL9"}) {
            // Of ESSL30 and HLSL9, only a requested one writes its preprocessed text. It is
            // removed so the next case starts without it.
            bool asked = (GetShaderTargetsFromString(target) & c.targets) != 0;
            EXPECT_EQ(Exists(out + target + "/interface.vertex"), asked) << c.name << " " << target;
            std::remove((out + target + "/interface.vertex").c_str());
        }
        TranslatorDriver::Options list = Options(c.targets, temp + "/");
        list.list_definitions = true;
        log = Run("interface.xml", list, true, temp + "/");
        EXPECT_EQ(Count(log, "Error: "), 0) << c.name << "\n" << log;
        // The same file, fully translated, gets the refusal.
        log = Run("interface.xml", Options(c.targets, temp + "/"), false, temp + "/");
        EXPECT_NE(log.find("Error: " + std::string(c.refusal) + "\n"), std::string::npos) << c.name << "\n" << log;
    }
    // A target of one pixel output refuses two in every mode.
    Interface two;
    two.pixel_output += "<node id=\"a\"/>";
    two.pixel_code += " output.a = float4(0.5);";
    std::ofstream(temp + "/interface.xml") << ShaderXML(two);
    for (bool list : {false, true}) {
        TranslatorDriver::Options options = Options(ESSL20, temp + "/");
        (list ? options.list_definitions : options.preprocess_only) = true;
        std::string log = Run("interface.xml", options, false, temp + "/");
        EXPECT_NE(log.find("Error: target 'ESSL20' does not support multiple pixel outputs.\n"), std::string::npos)
            << log;
    }
}

// A refused -d definition is logged as an error while the preprocessor
// itself succeeds; the file must fail all the same.
TEST_F(DriverTest, APreprocessorErrorFailsTheSourceEvenWhenItsResultIsTrue) {
    Start(GLSL21);
    TranslatorDriver::Options options = Options(GLSL21);
    // One pair: the name "_RESERVED" with value "1", logged as '_RESERVED=1'.
    options.definitions.InsertLast("_RESERVED");
    options.definitions.InsertLast("1");
    std::string log = Run("minimal.xml", options, false);
    EXPECT_NE(log.find("Error: invalid additional preprocessor definition '_RESERVED=1' specified.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nTranslation FAILED\n"), std::string::npos) << log;
    EXPECT_FALSE(Exists(out + "GLSL21/minimal.vertex"));
}

// Up-to-date passes over a Shader XML whose sources are files with their
// own times.
class UpToDateTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        input = temp + "/in/";
        mkdir(input.c_str(), 0700);
        // Copies go into a directory of the test's own, so their times can be set without touching
        // the fixtures.
        for (const char* name : {"two_files.xml", "two_files_vertex.zksl", "two_files_pixel.zksl"})
            CopyFile(std::string(kData) + name, input + name);
        // The Shader XML and vertex source date from 1000 and the pixel source from 5000. A
        // reference time of 3000 lies between them and 6000 lies after both.
        SetTimes(input + "two_files.xml", 1000);
        SetTimes(input + "two_files_vertex.zksl", 1000);
        SetTimes(input + "two_files_pixel.zksl", 5000);
    }

    std::string RunTwoFiles(int referenceTime, bool expected = true) {
        TranslatorDriver::Options options = Options(GLSL21, input);
        // Only sources newer than this time, or whose outputs are missing, count as changed.
        options.reference_time = referenceTime;
        return Run("two_files.xml", options, expected, input);
    }

    // Outputs must exist for anything to be judged up to date. Their "old" content shows whether a
    // run rewrote them.
    void WriteOutputs() {
        std::ofstream(out + "GLSL21/two_files.vertex") << "old";
        std::ofstream(out + "GLSL21/two_files.pixel") << "old";
    }

    std::string input;
};

TEST_F(UpToDateTest, ANewerSourceBringsTheOlderOneAlong) {
    Start(GLSL21, true);
    WriteOutputs();
    std::string header = "Translating Shader XML '" + input + "two_files.xml'...\n";
    // At 3000 the vertex source (1000) is skipped at first. The pixel source (5000) is newer, so
    // it is translated and then the skipped vertex source is translated again.
    EXPECT_EQ(RunTwoFiles(3000), header +
                                     "Translating vertex shader code of shader source 1...\n"
                                     "Translating for target 'GLSL21'...\n"
                                     "Shader source is up to date, skipping translation...\n"
                                     "Translating pixel shader code of shader source 2...\n"
                                     "Translating for target 'GLSL21'...\n"
                                     "Changes or target dependent code was detected, translating up-to-date shader "
                                     "sources...\n"
                                     "Translating vertex shader code of shader source 1...\n"
                                     "Translating for target 'GLSL21'...\n"
                                     "\nTranslation SUCCEEDED\n");
    EXPECT_EQ(ReadWhole(out + "GLSL21/two_files.vertex"), kMinimalVertex);
    EXPECT_EQ(ReadWhole(out + "GLSL21/two_files.pixel"),
              "void main()\n{\n\toutput.color = float4(0.0f, 1.0f, 0.0f, 1.0f);\n}\n");
    EXPECT_EQ(driver.GetNewestSourceTime(), 0);  // reset with the file
}

TEST_F(UpToDateTest, EverythingUpToDateIsSkippedWhole) {
    Start(GLSL21, true);
    WriteOutputs();
    // At 6000 both sources are older, both are skipped, and the "old" outputs stay.
    EXPECT_EQ(RunTwoFiles(6000), "Translating Shader XML '" + input + "two_files.xml'...\n" +
                                     "Translating vertex shader code of shader source 1...\n"
                                     "Translating for target 'GLSL21'...\n"
                                     "Shader source is up to date, skipping translation...\n"
                                     "Translating pixel shader code of shader source 2...\n"
                                     "Translating for target 'GLSL21'...\n"
                                     "Shader source is up to date, skipping translation...\n"
                                     "\nTranslation SUCCEEDED\n");
    EXPECT_EQ(ReadWhole(out + "GLSL21/two_files.vertex"), "old");
}

// A fresh reference time must not skip a file whose outputs are gone.
TEST_F(UpToDateTest, AMissingOutputMakesNothingUpToDate) {
    Start(GLSL21, true);
    WriteOutputs();
    // With only the pixel output gone, even the vertex source is not skipped.
    unlink((out + "GLSL21/two_files.pixel").c_str());
    std::string log = RunTwoFiles(6000);
    EXPECT_EQ(log.find("up to date"), std::string::npos) << log;
    EXPECT_EQ(ReadWhole(out + "GLSL21/two_files.vertex"), kMinimalVertex);
    EXPECT_TRUE(Exists(out + "GLSL21/two_files.pixel"));
}

TEST_F(UpToDateTest, ReferenceTimeZeroOrForcedTranslatesEverything) {
    Start(GLSL21, true);
    WriteOutputs();
    // A reference time of 0 translates everything even with only_changed on.
    EXPECT_EQ(RunTwoFiles(0).find("up to date"), std::string::npos);
    TranslatorDriver forced;
    forced.SetTranslator(GLSL21, new TestTranslator(forced.GetIntermediateLog()));
    // Initialized with only_changed off, this driver translates at reference time 6000 too.
    ASSERT_TRUE(forced.Initialize(GLSL21, out.c_str(), false));
    TranslatorDriver::Options options = Options(GLSL21, input);
    options.reference_time = 6000;
    ASSERT_TRUE(forced.Translate((input + "two_files.xml").c_str(), options, true));
    EXPECT_EQ(std::string(forced.GetMasterLog().GetText()).find("up to date"), std::string::npos);
}

TEST_F(UpToDateTest, RunTimeUsersGetTheNewestSourceTime) {
    driver.SetTranslator(GLSL21, new TestTranslator(driver.GetIntermediateLog()));
    // No output directory, but only_changed is on. The driver is not Reset after Translate, so the
    // time is still held when read.
    ASSERT_TRUE(driver.Initialize(GLSL21, "", true));
    TranslatorDriver::Options options = Options(GLSL21, input);
    ASSERT_TRUE(driver.Translate((input + "two_files.xml").c_str(), options, true));
    // 5000 is the pixel source's time, the newest of the three files.
    EXPECT_EQ(driver.GetNewestSourceTime(), 5000);
}

TEST(DriverHelpers, BaseFilePathAndSeparators) {
    struct {
        const char* path;
        const char* expected;
    } paths[] = {{"a/b.c/d", "a/b.c/d"}, {"x.xml", "x"}, {"effects/blur.xml", "effects/blur"}, {"a.b.xml", "a.b"}};
    TranslatorDriver driver;
    for (const auto& c : paths) EXPECT_STREQ(driver.GetBaseFilePath(c.path).c_str(), c.expected) << c.path;

    struct {
        const char* path;
        const char* expected;
    } separators[] = {{"", "/"}, {"out", "out/"}, {"out/", "out/"}, {"out\\", "out\\"}};
    for (const auto& c : separators) {
        nString path = c.path;
        TranslatorDriver::AppendDirectorySeparatorToPath(path);
        EXPECT_STREQ(path.c_str(), c.expected) << c.path;
    }

    // Each single target bit maps to its bit position. Zero, several bits (3, 48, 127) and the bit
    // past the seventh (128) give -1.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(TranslatorDriver::GetTranslatorIndexForTarget(1 << i), i);
    for (int target : {0, 3, 48, 127, 128}) EXPECT_EQ(TranslatorDriver::GetTranslatorIndexForTarget(target), -1);
}

}  // namespace
}  // namespace ShaderTool
