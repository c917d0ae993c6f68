/*
 * Builds the Shader XML descriptions that snippet tests translate against, runs one ZKSL source
 * through the steps a translation takes, and judges the outcome against its case. MakeSnippetInfo
 * gives the base description, which AddTexture and PlaceId extend; TranslateSnippet turns a
 * description and source into an Outcome, which CheckOutcome holds to a Snippet. The steps run in
 * order: interface check, parse, translate. Each runs only when the one before it held, and all
 * write to one shared Log.
 */
#include "shadertool/translate/tests/snippet_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "shadertool/frontend/parser.h"
#include "shadertool/translate/interface_checks.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/reserved_names.h"
#include "shadertool/translate/translator_factory.h"

namespace ShaderTool {
namespace testing {

Type Const(Type type) {
    type.qualifier = QUALIFIER_CONST;
    return type;
}

ShaderInfo MakeSnippetInfo(unsigned int version) {
    ShaderInfo info;
    info.version = version;
    info.targets = ALL_TARGETS;
    ShaderVertexInputVariable input;
    input.id = "position";
    input.semantic = INPUT_POSITION;
    input.type = Const(Type::Vector(TYPE_FLOAT, 4));
    info.vertex_input.InsertLast(input);
    // bones is inserted second, so it sits at index 1, the index PlaceId renames for
    // ID_VERTEX_INPUT.
    input.id = "bones";
    input.semantic = INPUT_4_BONE_INDICES;
    input.type = Const(Type::Vector(TYPE_INT, 4));
    info.vertex_input.InsertLast(input);
    ShaderVertexOutputVariable output;
    output.id = "screen";
    output.type = Type::Vector(TYPE_FLOAT, 4);
    output.semantic = OUTPUT_POSITION;
    info.vertex_output.InsertLast(output);
    output.id = "uv";
    output.type = Type::Vector(TYPE_FLOAT, 2);
    output.semantic = OUTPUT_TEXTURE_COORDINATE;
    info.vertex_output.InsertLast(output);
    ShaderPixelOutputVariable color;
    color.id = "color";
    info.pixel_output.InsertLast(color);
    return info;
}

void AddTexture(ShaderInfo* info, const char* id, TextureKind kind) {
    ShaderTextureVariable texture;
    texture.id = id;
    texture.type = Type::Texture(kind);
    info->pixel_textures.InsertLast(texture);
}

// A texture always goes to the pixel textures, whatever the stage. A constant goes to the vertex
// constants for VERTEX_SHADER and to the pixel constants for any other stage.
void PlaceId(ShaderInfo* info, IdPlace place, ShaderType stage, const char* id) {
    if (place == ID_VERTEX_INPUT) {
        info->vertex_input[1].id = id;
    } else if (place == ID_TEXTURE) {
        AddTexture(info, id, TEXTURE_2D);
    } else {
        ShaderConstantVariable constant;
        constant.id = id;
        constant.semantic = CONSTANT_NONE;
        constant.type = Const(Type::Vector(TYPE_FLOAT, 4));
        (stage == VERTEX_SHADER ? info->vertex_constants : info->pixel_constants).InsertLast(constant);
    }
}

Outcome TranslateSnippet(const ShaderInfo& info, int target, int level, ShaderType stage, const std::string& source) {
    ShaderSource snippet;
    snippet.file = "snippet.zksl";
    snippet.code = source.c_str();
    snippet.type = stage;
    Log log;
    Outcome outcome;
    // As the driver does, before any code is read.
    outcome.interface_holds = CheckInterface(info, target, log);
    // On a refused interface, parsed and translated stay false and the log holds only the check's
    // messages.
    if (!outcome.interface_holds) {
        outcome.log = log.GetText();
        return outcome;
    }
    Parser parser(log);
    outcome.parsed = parser.Parse(info, snippet);
    // The translator is made only after a parse succeeds, and text is filled only when translation
    // succeeds. The log gathers messages from every step that ran.
    if (outcome.parsed) {
        std::unique_ptr<Translator> translator(CreateTranslator(ShaderTarget(target), log));
        outcome.translated = translator->Translate(info, ShaderTarget(target), level, stage, parser.GetRoot());
        if (outcome.translated) outcome.text = translator->GetOutput().c_str();
    }
    outcome.log = log.GetText();
    return outcome;
}

void CheckOutcome(const Snippet& c, int target, const Outcome& outcome, ReferenceCompiler compiles) {
    std::string where = std::string(c.label) + " / " + GetTargetName(target);
    // Parsing may fail only when the interface check already refused. Otherwise the snippet itself
    // is at fault, and the case stops here.
    ASSERT_TRUE(outcome.parsed || !outcome.interface_holds) << where << "\n" << outcome.log;
    if (c.error) {
        EXPECT_FALSE(outcome.translated) << where;
        std::string expected = c.expected;
        // Each "%s" in the expected log, such as the one SNIPPET_HIDES writes, becomes the
        // target's name. The whole log must then match exactly.
        for (size_t at = expected.find("%s"); at != std::string::npos; at = expected.find("%s", at))
            expected.replace(at, 2, GetTargetName(target));
        EXPECT_EQ(outcome.log, expected) << where;
        return;
    }
    ASSERT_TRUE(outcome.translated) << where << "\n" << outcome.log;
    // A translated case needs only to contain its piece. The reference compiler runs only when one
    // is given.
    EXPECT_NE(outcome.text.find(c.expected), std::string::npos) << where << "\n--- text:\n" << outcome.text;
    if (!compiles) return;
    std::string messages;
    EXPECT_TRUE(compiles(target, c.stage, outcome.text.c_str(), &messages))
        << where << "\n--- text:\n" << outcome.text << "--- glslangValidator:\n" << messages;
}

const char kConditionalOperandFunctions[] =
    "int calls = 0;\n"
    "bool tick()\n{\n\tcalls += 1;\n\treturn true;\n}\n"
    "bool relay()\n{\n\treturn tick();\n}\n"
    "int twice(int v)\n{\n\treturn v * 2;\n}\n";

const char kConditionalOperandLocals[] = "bool c = input.position.x > 0.0;\nint i = 0;\nint j = 0;\n";

int Occurrences(const std::string& text, const char* piece) {
    int count = 0;
    // The search resumes one past each match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        char c = text[at];
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') {
            ++at;
            continue;
        }
        size_t end = at;
        // The '.' is taken only when the run began with a digit. So "1.0f" stays one word, while
        // "input.uv" gives "input" and "uv".
        while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                     (isdigit(static_cast<unsigned char>(c)) && text[end] == '.')))
            ++end;
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

void CheckOwnNamesAreRefused(int target, const std::set<std::string>& names, const std::vector<const char*>& reached) {
    // Each reached name must be among the target's own names. Then every own name, reached or not,
    // must be reserved for the target.
    for (const char* name : reached) EXPECT_EQ(names.count(name), 1u) << GetTargetName(target) << ": " << name;
    for (const std::string& name : names)
        EXPECT_TRUE(IsReservedName(target, name.c_str())) << GetTargetName(target) << ": " << name;
}

}  // namespace testing
}  // namespace ShaderTool
