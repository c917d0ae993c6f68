// The GLSL-family translators on hand-built trees: one statement of main()
// per case, translated for the targets the case names.
#include "shadertool/translate/glsl_translators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/tree_builder.h"
#include "shadertool/translate/translator_factory.h"

namespace ShaderTool {
namespace {

using testing::TreeBuilder;

// The four GLSL-family targets, in the order every loop here visits them. Each is a separate bit,
// so a case's mask such as kGL2 picks its targets with &.
const int kGLTargets[] = {GLSL21, ESSL20, GLSL31, ESSL30};

// Scalar by default: F() is one float and F(4) four of them. The expected texts declare a float4
// value as vec4.
Type F(int size = 1) { return TreeBuilder::Float(size); }
// The int counterpart of F. I(4) is the type of the bones input, whose reads are written as ivec4.
Type I(int size = 1) { return TreeBuilder::Int(size); }

// The type's qualifier is overwritten with QUALIFIER_CONST whatever the caller passed, so every
// vertex input built here carries it.
ShaderVertexInputVariable VertexInput(const char* id, int semantic, Type type) {
    ShaderVertexInputVariable input;
    input.id = id;
    input.semantic = semantic;
    input.type = type;
    input.type.qualifier = QUALIFIER_CONST;
    return input;
}

// Unlike inputs and constants, the type is kept as passed, qualifier included. The semantic, not
// the id, decides the role: OUTPUT_POSITION turns writes to 'screen' into gl_Position, while it is
// still declared as _vary_screen.
ShaderVertexOutputVariable VertexOutput(const char* id, Type type, ShaderVertexOutputSemantic semantic) {
    ShaderVertexOutputVariable output;
    output.id = id;
    output.type = type;
    output.semantic = semantic;
    return output;
}

// count becomes the array size. The default 0 gives a plain uniform (_const_wvp), and 3 gives
// _const_palette[3]. The semantic is always CONSTANT_NONE.
ShaderConstantVariable Constant(const char* id, Type type, int count = 0) {
    ShaderConstantVariable constant;
    constant.id = id;
    constant.type = type;
    constant.type.qualifier = QUALIFIER_CONST;
    constant.type.array_size = count;
    constant.semantic = CONSTANT_NONE;
    return constant;
}

// Only the kind sets the type. It picks the declared sampler type (sampler2D, samplerCube,
// sampler3D) and the kGL2 sampling function names.
ShaderTextureVariable Texture(const char* id, TextureKind kind) {
    ShaderTextureVariable texture;
    texture.id = id;
    texture.type = Type::Texture(kind);
    return texture;
}

// The description the cases translate against. The position output is
// deliberately not named like the position input.
ShaderInfo MakeInfo() {
    // A fresh description on each call, so tests that append outputs or constants to their copy
    // leave every other case untouched.
    ShaderInfo info;
    info.version = 0x20003;
    info.targets = ALL_TARGETS;
    // Insertion order is declaration order, so _in_position is written before _in_bones.
    info.vertex_input.InsertLast(VertexInput("position", INPUT_POSITION, F(4)));
    // An int input. It is declared as a float vec4 attribute, and its reads are wrapped as
    // ivec4(_in_bones), swizzled reads included.
    info.vertex_input.InsertLast(VertexInput("bones", INPUT_4_BONE_INDICES, I(4)));
    info.vertex_constants.InsertLast(Constant("wvp", Type::Matrix(4)));
    // An array of three that is only in the vertex stage, unless a test also appends it to the
    // pixel constants.
    info.vertex_constants.InsertLast(Constant("palette", F(4), 3));
    // Its OUTPUT_POSITION semantic maps writes to gl_Position, yet it is still declared as the
    // varying _vary_screen in both stages.
    info.vertex_output.InsertLast(VertexOutput("screen", F(4), OUTPUT_POSITION));
    info.vertex_output.InsertLast(VertexOutput("uv", F(2), OUTPUT_TEXTURE_COORDINATE));
    info.pixel_constants.InsertLast(Constant("tint", F(4)));
    // Textures exist only in the pixel stage and are declared in this order as uniform samplers,
    // so the vertex texts have no sampler lines.
    info.pixel_textures.InsertLast(Texture("albedo", TEXTURE_2D));
    info.pixel_textures.InsertLast(Texture("sky", TEXTURE_CUBE));
    info.pixel_textures.InsertLast(Texture("volume", TEXTURE_3D));
    // Only the id is set. It is written as gl_FragColor on kGL2 targets and declared as out vec4
    // _out_color on kGL3 targets.
    ShaderPixelOutputVariable color;
    color.id = "color";
    info.pixel_output.InsertLast(color);
    return info;
}

// Nodes the way the parser builds member selections of the built-in
// structures.
struct Tree : TreeBuilder {
    // Builds structure.member as an OP_SELECT whose left symbol has the structure's type. It then
    // gives the selection node the member's type, so the whole expression carries it, for example
    // int4 for input.bones.
    OperatorNode* Member(const char* structure, const char* member, Type type) {
        OperatorNode* node = Op(OP_SELECT, Sym(structure, Type::Structure(structure)), Sym(member, type));
        node->type = type;
        return node;
    }
    // Selections of the 'input' and 'output' structures, float4 unless a type is given. The same
    // id maps differently by stage: In("uv") reads _vary_uv in the pixel stage.
    OperatorNode* In(const char* member, Type type = F(4)) { return Member("input", member, type); }
    OperatorNode* Out(const char* member, Type type = F(4)) { return Member("output", member, type); }
    // No type is set on the assignment node itself.
    OperatorNode* Assign(ParserNode* left, ParserNode* right) { return Op(OP_ASSIGN, left, right); }
    // Sets a type on a node the builder left untyped. The int cases depend on it, for example a
    // typed int OP_MODULO being written through float mod on kGL2.
    OperatorNode* Typed(OperatorNode* node, Type type) {
        node->type = type;
        return node;
    }
    // Marks the symbol both QUALIFIER_CONST and constant. This is what lets k * 2.0f pass as a
    // constant global initialiser while the plain symbol 'other' does not.
    SymbolNode* ConstSym(const char* name, Type type) {
        type.qualifier = QUALIFIER_CONST;
        type.constant = true;
        return Sym(name, type);
    }
    // A void main with no parameters whose body is one block holding the statements in order. An
    // empty list gives the empty main of the whole-text cases.
    FunctionNode* Main(std::initializer_list<ParserNode*> statements) {
        return Function(Type::Void(), "main", {}, Block(statements));
    }
};

// What one translation leaves behind: the result of Translate, the generated text and the log's
// text.
struct Outcome {
    bool ok;
    nString text;
    nString log;
};

// Creates a new translator for the target through the factory on each call, so nothing carries
// over between cases. info defaults to a fresh MakeInfo().
Outcome Translated(int target, ShaderType stage, const AggregateNode* root, const ShaderInfo& info = MakeInfo()) {
    Log log;
    std::unique_ptr<Translator> translator(CreateTranslator(ShaderTarget(target), log));
    Outcome outcome;
    outcome.ok = translator->Translate(info, ShaderTarget(target), 0, stage, root);
    outcome.text = translator->GetOutput().c_str();
    outcome.log = log.GetText();
    // Success must agree with the log: a failure must log an error and a success none. Warnings
    // alone do not count, since they leave has_errors false.
    EXPECT_EQ(outcome.ok, !log.has_errors) << GetTargetName(target);
    return outcome;
}

// One statement inside main().
Outcome RunStatement(int target, ShaderType stage, const std::function<ParserNode*(Tree&)>& build) {
    // The tree is local and the translation finishes before returning, so the nodes are only used
    // while it exists. The root is a list with main as its only entry.
    Tree t;
    AggregateNode* root = t.List({t.Main({build(t)})});
    return Translated(target, stage, root);
}

// kAllGL is every bit of kGLTargets; kGL2 holds GLSL21 and ESSL20, and kGL3 holds GLSL31 and
// ESSL30.
const int kAllGL = GLSL21 | ESSL20 | GLSL31 | ESSL30;
const int kGL2 = GLSL21 | ESSL20;
const int kGL3 = GLSL31 | ESSL30;

// One statement and what it must become on the targets in the mask. A label may recur with
// disjoint masks where dialects differ, as 'transpose' does.
struct Snippet {
    const char* label;
    int targets;
    ShaderType stage;
    std::function<ParserNode*(Tree&)> build;
    // The statement's text in main(), or the log's text when `error`.
    const char* expected;
    // Defaults to false, so only failing cases need to give the last field.
    bool error = false;
};

const ShaderType kVertex = VERTEX_SHADER;
const ShaderType kPixel = PIXEL_SHADER;

// Each case is translated once per target in kGLTargets whose bit is set in its mask. Cases with
// no shared bit are never run.
void CheckSnippets(const Snippet* cases, int count) {
    for (int i = 0; i < count; ++i) {
        const Snippet& c = cases[i];
        for (int target : kGLTargets) {
            if (!(c.targets & target)) continue;
            Outcome outcome = RunStatement(target, c.stage, c.build);
            if (c.error) {
                EXPECT_FALSE(outcome.ok) << c.label << " / " << GetTargetName(target);
                // An exact match, so a second message in the log also fails the case.
                EXPECT_STREQ(outcome.log.c_str(), c.expected) << c.label << " / " << GetTargetName(target);
                continue;
            }
            // The statement must be main's last line, indented by one tab and followed directly by
            // the closing brace. For example, 'vec3(a);' is searched for as "\n\tvec3(a);\n}".
            // Multi-line expectations carry their own inner newlines and tabs.
            nString line = nString::Format("\n\t%s\n}", c.expected);
            EXPECT_TRUE(outcome.ok) << c.label << " / " << GetTargetName(target) << ": " << outcome.log.c_str();
            // strstr could match anywhere in the text, but the trailing "\n}" ties the match to
            // the end of main.
            EXPECT_NE(strstr(outcome.text.c_str(), line.c_str()), nullptr)
                << c.label << " / " << GetTargetName(target) << "\n--- text:\n" << outcome.text.c_str();
        }
    }
}

// Type names and built-ins take GLSL spellings. Only ESSL20 drops the f suffix of float literals
// (2.5F becomes 2.5, and saturate's bounds become 0.0 and 1.0), and only ESSL20 refuses transpose.
// any and all take a bool vector of the argument's size, so a float3 v gives any(bvec3(v)).
TEST(GLSLTranslators, SpellTypesAndBuiltInFunctions) {
    const Snippet cases[] = {
        {"float3 constructor", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("float3", OP_CONSTRUCT_FLOAT3, {t.Sym("a")}); }, "vec3(a);"},
        {"int4 constructor", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("int4", OP_CONSTRUCT_INT4, {t.Sym("a")}); }, "ivec4(a);"},
        {"int constructor", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("int", OP_CONSTRUCT_INT, {t.Sym("a")}); }, "int(a);"},
        {"float3x3 constructor", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("float3x3", OP_CONSTRUCT_FLOAT3X3, {t.Sym("m")}); }, "mat3(m);"},
        {"bool constructor", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("bool", OP_CONSTRUCT_BOOL, {t.Sym("i")}); }, "bool(i);"},
        {"lerp", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("lerp", OP_LERP, {t.Sym("a"), t.Sym("b"), t.Sym("w")}); }, "mix(a, b, w);"},
        {"frac", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("frac", OP_FRAC, {t.Sym("a")}); }, "fract(a);"},
        {"atan2", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("atan2", OP_ATAN2, {t.Sym("y"), t.Sym("x")}); }, "atan(y, x);"},
        {"rsqrt", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("rsqrt", OP_RSQRT, {t.Sym("a")}); }, "inversesqrt(a);"},
        {"smoothstep keeps its name", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("smoothstep", OP_SMOOTHSTEP, {t.Sym("a"), t.Sym("b"), t.Sym("x")}); }, "smoothstep(a, b, x);"},
        {"transpose", GLSL21 | kGL3, kVertex, [](Tree& t) { return t.BuiltIn("transpose", OP_TRANSPOSE, {t.Sym("m", Type::Matrix(3))}); }, "transpose(m);"},
        {"transpose", ESSL20, kVertex, [](Tree& t) { return t.BuiltIn("transpose", OP_TRANSPOSE, {t.Sym("m", Type::Matrix(3))}); }, "Error: function 'transpose' is not supported.\n", true},
        {"saturate", GLSL21 | kGL3, kVertex, [](Tree& t) { return t.BuiltIn("saturate", OP_SATURATE, {t.Sym("x")}); }, "clamp(x, 0.0f, 1.0f);"},
        {"saturate", ESSL20, kVertex, [](Tree& t) { return t.BuiltIn("saturate", OP_SATURATE, {t.Sym("x")}); }, "clamp(x, 0.0, 1.0);"},
        {"any of float3", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("any", OP_ANY, {t.Sym("v", F(3))}); }, "any(bvec3(v));"},
        {"all of int2", kAllGL, kVertex, [](Tree& t) { return t.BuiltIn("all", OP_ALL, {t.Sym("v", I(2))}); }, "all(bvec2(v));"},
        {"float literal", GLSL21 | kGL3, kVertex, [](Tree& t) { return t.Assign(t.Sym("x"), t.Lit("2.5f")); }, "x = 2.5f;"},
        {"float literal", ESSL20, kVertex, [](Tree& t) { return t.Assign(t.Sym("x"), t.Lit("2.5F")); }, "x = 2.5;"},
        {"int literal", ESSL20, kVertex, [](Tree& t) { return t.Assign(t.Sym("i", I()), t.Lit("10", TYPE_INT)); }, "i = 10;"},
    };
    // The element count is taken from the array, so adding a case needs no other edit.
    CheckSnippets(cases, sizeof(cases) / sizeof(cases[0]));
}

// Builds a sampling call whose first argument is texture.<name>, written as _tex_<name>. It then
// appends the other arguments to the call's first child, which is cast to the argument list, and
// types the call float4.
FunctionNode* Sample(Tree& t, const char* name, Operator op, const char* texture, TextureKind kind,
                     std::initializer_list<ParserNode*> rest) {
    FunctionNode* call = t.BuiltIn(name, op, {t.Member("texture", texture, Type::Texture(kind))});
    AggregateNode* arguments = static_cast<AggregateNode*>(call->children[0]);
    for (ParserNode* argument : rest) arguments->children.InsertLast(argument);
    call->type = F(4);
    return call;
}

// kGL2 names the function by texture kind (texture2D, textureCube, texture3DLodOffset), while kGL3
// uses texture, textureLod, textureGrad and textureLodOffset for every kind. ESSL20 refuses lod
// and grad sampling, and the message names the source function.
TEST(GLSLTranslators, SampleTexturesByDialect) {
    const Snippet cases[] = {
        {"2D", kGL2, kPixel, [](Tree& t) { return Sample(t, "sampleTexture", OP_SAMPLE_TEXTURE, "albedo", TEXTURE_2D, {t.Sym("uv", F(2))}); }, "texture2D(_tex_albedo, uv);"},
        {"cube", kGL2, kPixel, [](Tree& t) { return Sample(t, "sampleTexture", OP_SAMPLE_TEXTURE, "sky", TEXTURE_CUBE, {t.Sym("d", F(3))}); }, "textureCube(_tex_sky, d);"},
        {"2D", kGL3, kPixel, [](Tree& t) { return Sample(t, "sampleTexture", OP_SAMPLE_TEXTURE, "albedo", TEXTURE_2D, {t.Sym("uv", F(2))}); }, "texture(_tex_albedo, uv);"},
        {"lod", GLSL21, kPixel, [](Tree& t) { return Sample(t, "sampleTextureLod", OP_SAMPLE_TEXTURE_LOD, "albedo", TEXTURE_2D, {t.Sym("uv", F(2)), t.Lit("1.0f")}); }, "texture2DLod(_tex_albedo, uv, 1.0f);"},
        {"lod", kGL3, kPixel, [](Tree& t) { return Sample(t, "sampleTextureLod", OP_SAMPLE_TEXTURE_LOD, "albedo", TEXTURE_2D, {t.Sym("uv", F(2)), t.Lit("1.0f")}); }, "textureLod(_tex_albedo, uv, 1.0f);"},
        {"lod", ESSL20, kPixel, [](Tree& t) { return Sample(t, "sampleTextureLod", OP_SAMPLE_TEXTURE_LOD, "albedo", TEXTURE_2D, {t.Sym("uv", F(2)), t.Lit("1.0f")}); }, "Error: function 'sampleTextureLod' is not supported.\n", true},
        {"grad", GLSL21, kPixel, [](Tree& t) { return Sample(t, "sampleTextureGrad", OP_SAMPLE_TEXTURE_GRAD, "sky", TEXTURE_CUBE, {t.Sym("d", F(3)), t.Sym("x", F(3)), t.Sym("y", F(3))}); }, "textureCubeGrad(_tex_sky, d, x, y);"},
        {"grad", kGL3, kPixel, [](Tree& t) { return Sample(t, "sampleTextureGrad", OP_SAMPLE_TEXTURE_GRAD, "sky", TEXTURE_CUBE, {t.Sym("d", F(3)), t.Sym("x", F(3)), t.Sym("y", F(3))}); }, "textureGrad(_tex_sky, d, x, y);"},
        {"grad", ESSL20, kPixel, [](Tree& t) { return Sample(t, "sampleTextureGrad", OP_SAMPLE_TEXTURE_GRAD, "sky", TEXTURE_CUBE, {t.Sym("d", F(3)), t.Sym("x", F(3)), t.Sym("y", F(3))}); }, "Error: function 'sampleTextureGrad' is not supported.\n", true},
        {"lod offset", GLSL21, kPixel, [](Tree& t) { return Sample(t, "sampleTextureLodOffset", OP_SAMPLE_TEXTURE_LOD_OFFSET, "volume", TEXTURE_3D, {t.Sym("p", F(3)), t.Lit("0.0f"), t.ConstSym("o", I(3))}); }, "texture3DLodOffset(_tex_volume, p, 0.0f, o);"},
        {"lod offset", kGL3, kPixel, [](Tree& t) { return Sample(t, "sampleTextureLodOffset", OP_SAMPLE_TEXTURE_LOD_OFFSET, "volume", TEXTURE_3D, {t.Sym("p", F(3)), t.Lit("0.0f"), t.ConstSym("o", I(3))}); }, "textureLodOffset(_tex_volume, p, 0.0f, o);"},
    };
    CheckSnippets(cases, sizeof(cases) / sizeof(cases[0]));
}

// GLSL 1.20 gets the level-of-detail functions from an extension, named once
// in front of everything else however often they are called.
TEST(GLSLTranslators, NamesTheExtensionOnceInFrontOfTheText) {
    // Called once per assignment, so each gets its own nodes.
    auto lod = [](Tree& t) {
        return Sample(t, "sampleTextureLod", OP_SAMPLE_TEXTURE_LOD, "albedo", TEXTURE_2D, {t.Sym("uv", F(2)), t.Lit("1.0f")});
    };
    const char* line = "#extension GL_EXT_gpu_shader4 : require\n";
    // ESSL20 is left out because it refuses sampleTextureLod.
    for (int target : {GLSL21, GLSL31, ESSL30}) {
        Tree t;
        // Two lod calls in one main, so an extension line written per call would appear twice.
        AggregateNode* root = t.List({t.Main({t.Assign(t.Out("color"), lod(t)), t.Assign(t.Out("color"), lod(t))})});
        Outcome outcome = Translated(target, kPixel, root);
        ASSERT_TRUE(outcome.ok) << GetTargetName(target);
        const char* text = outcome.text.c_str();
        if (target == GLSL21) {
            // The text must start with the extension line followed by an empty line (the next
            // character is '\n'). No second '#extension' may appear after the first character.
            EXPECT_EQ(strncmp(text, line, strlen(line)), 0) << text;
            EXPECT_EQ(text[strlen(line)], '\n') << text;
            EXPECT_EQ(strstr(text + 1, "#extension"), nullptr) << text;
        } else {
            // The 3.x targets must have no '#extension' line anywhere.
            EXPECT_EQ(strstr(text, "#extension"), nullptr) << GetTargetName(target);
        }
    }
}

// The driver keeps one translator per target for every file: nothing of
// one translation may reach the next.
TEST(GLSLTranslators, ForgetTheLastTranslation) {
    // One GLSL21 translator object, built directly rather than through the factory, is reused for
    // every translation below.
    Log log;
    GLSL21Translator translator(log);
    Tree first;
    AggregateNode* lod = first.List({first.Main({first.Assign(
        first.Out("color"),
        Sample(first, "sampleTextureLod", OP_SAMPLE_TEXTURE_LOD, "albedo", TEXTURE_2D, {first.Sym("uv", F(2)), first.Lit("1.0f")}))})});
    // A pixel translation that samples with lod, so its text must carry the extension line.
    ASSERT_TRUE(translator.Translate(MakeInfo(), GLSL21, 0, PIXEL_SHADER, lod));
    ASSERT_NE(strstr(translator.GetOutput().c_str(), "#extension"), nullptr);

    Tree second;
    AggregateNode* plain = second.List({second.Main({second.Assign(second.Out("screen"), second.In("position"))})});
    // A vertex translation on the same object with no lod call. The extension line must be gone
    // and the position output still mapped to gl_Position.
    ASSERT_TRUE(translator.Translate(MakeInfo(), GLSL21, 0, VERTEX_SHADER, plain));
    EXPECT_EQ(strstr(translator.GetOutput().c_str(), "#extension"), nullptr) << translator.GetOutput().c_str();
    EXPECT_NE(strstr(translator.GetOutput().c_str(), "gl_Position = _in_position;"), nullptr);

    // A refused name is refused again in the next translation.
    for (int i = 0; i < 2; ++i) {
        // Cleared on each pass, so the exact comparison sees only this translation's message.
        log.Clear();
        Tree tree;
        // Declares a local float named 'flat' with the value 1.0f, an identifier GLSL21 refuses.
        AggregateNode* root = tree.List({tree.Main({tree.Decl(F(), {tree.Init("flat", F(), tree.Lit("1.0f"))})})});
        EXPECT_FALSE(translator.Translate(MakeInfo(), GLSL21, 0, VERTEX_SHADER, root));
        EXPECT_STREQ(log.GetText(), "Error: identifier 'flat' is not supported.\n");
    }
}

TEST(GLSLTranslators, WarnsOfAnExtensionOnlyWhenAskedAndOnce) {
    Log log;
    GLSL21Translator translator(log);
    // The flag true asks for a warning. The second call with the same name adds nothing, so the
    // log holds exactly one line.
    translator.AddExtension("GL_EXT_gpu_shader4", true);
    translator.AddExtension("GL_EXT_gpu_shader4", true);
    EXPECT_STREQ(log.GetText(), "Warning: shader requires extension 'GL_EXT_gpu_shader4'.\n");
    // A warning sets has_messages but not has_errors, which is why Translated's check of ok
    // against has_errors lets warned translations succeed.
    EXPECT_TRUE(log.has_messages);
    EXPECT_FALSE(log.has_errors);
}

TEST(GLSLTranslators, WritesArithmeticByDialect) {
    // An int operation on int symbols a and b, typed int. The lambdas below capture it by
    // reference, which is sound because CheckSnippets runs before this test returns.
    auto ints = [](Tree& t, Operator op) { return t.Typed(t.Op(op, t.Sym("a", I()), t.Sym("b", I())), I()); };
    // On kGL2, remainders go through float mod and back: a % b becomes int(mod(float(a),
    // float(b))). The compound v %= b is expanded into an assignment with vec3 and ivec3
    // conversions around a float divisor. Each bit-wise form is refused there with one message,
    // while kGL3 writes the operators as they are.
    const Snippet cases[] = {
        {"int remainder", kGL2, kVertex, [&](Tree& t) { return ints(t, OP_MODULO); }, "int(mod(float(a), float(b)));"},
        {"int remainder", kGL3, kVertex, [&](Tree& t) { return ints(t, OP_MODULO); }, "a % b;"},
        {"vector remainder by a scalar", kGL2, kVertex, [](Tree& t) { return t.Typed(t.Op(OP_ASSIGN_MODULO, t.Sym("v", I(3)), t.Sym("b", I())), I(3)); }, "v = ivec3(mod(vec3(v), float(b)));"},
        {"vector remainder", kGL3, kVertex, [](Tree& t) { return t.Typed(t.Op(OP_ASSIGN_MODULO, t.Sym("v", I(3)), t.Sym("w", I(3))), I(3)); }, "v %= w;"},
        {"and", kGL3, kVertex, [&](Tree& t) { return ints(t, OP_BITWISE_AND); }, "a & b;"},
        {"and", kGL2, kVertex, [&](Tree& t) { return ints(t, OP_BITWISE_AND); }, "Error: bit-wise operations are not supported.\n", true},
        {"shift-assign", kGL3, kVertex, [&](Tree& t) { return ints(t, OP_ASSIGN_LEFT_SHIFT); }, "a <<= b;"},
        {"shift-assign", kGL2, kVertex, [&](Tree& t) { return ints(t, OP_ASSIGN_LEFT_SHIFT); }, "Error: bit-wise operations are not supported.\n", true},
        {"complement", kGL2, kVertex, [](Tree& t) { return t.Typed(t.Op(OP_BITWISE_NOT, t.Sym("a", I())), I()); }, "Error: bit-wise operations are not supported.\n", true},
    };
    CheckSnippets(cases, sizeof(cases) / sizeof(cases[0]));
}

// The Shader XML's values are reached through the built-in structures.
TEST(GLSLTranslators, NamesTheStagesValues) {
    // Vertex inputs become _in_<id>, constants _const_<id>, and vertex outputs _vary_<id> in both
    // stages. Pixel outputs become gl_FragColor on kGL2 and _out_<id> on kGL3. face_direction
    // turns gl_FrontFacing into plus or minus one. In the vertex stage, instance_id exists only on
    // kGL3 and vertex_id on no target. A user symbol named 'constants' whose type is no structure
    // is left unchanged.
    const Snippet cases[] = {
        // The POSITION output is chosen by its own semantic, not by the name
        // of the POSITION input ("position" here).
        {"position output", kAllGL, kVertex, [](Tree& t) { return t.Assign(t.Out("screen"), t.In("position")); }, "gl_Position = _in_position;"},
        {"output named like the position input", kAllGL, kVertex, [](Tree& t) { return t.Assign(t.Out("uv", F(2)), t.Member("input", "position", F(4))); }, "_vary_uv = _in_position;"},
        {"int input", kAllGL, kVertex, [](Tree& t) { return t.Assign(t.Sym("b", I(4)), t.In("bones", I(4))); }, "b = ivec4(_in_bones);"},
        {"int input swizzled", kAllGL, kVertex, [](Tree& t) { return t.Assign(t.Sym("b", I()), t.Op(OP_SELECT, t.In("bones", I(4)), t.Sym("x", I()))); }, "b = ivec4(_in_bones).x;"},
        {"constant", kAllGL, kVertex, [](Tree& t) { return t.Assign(t.Sym("m", Type::Matrix(4)), t.Member("constants", "wvp", Type::Matrix(4))); }, "m = _const_wvp;"},
        {"pixel input", kAllGL, kPixel, [](Tree& t) { return t.Assign(t.Sym("c", F(2)), t.In("uv", F(2))); }, "c = _vary_uv;"},
        {"pixel output", kGL2, kPixel, [](Tree& t) { return t.Assign(t.Out("color"), t.Member("constants", "tint", F(4))); }, "gl_FragColor = _const_tint;"},
        {"pixel output", kGL3, kPixel, [](Tree& t) { return t.Assign(t.Out("color"), t.Member("constants", "tint", F(4))); }, "_out_color = _const_tint;"},
        {"user vector named like a structure", kAllGL, kVertex, [](Tree& t) { return t.Assign(t.Sym("a"), t.Op(OP_SELECT, t.Sym("constants", F(4)), t.Sym("x"))); }, "a = constants.x;"},
        {"face direction", GLSL21 | kGL3, kPixel, [](Tree& t) { return t.Assign(t.Sym("s"), t.In("face_direction", F())); }, "s = (gl_FrontFacing ? 1.0f : -1.0f);"},
        {"face direction", ESSL20, kPixel, [](Tree& t) { return t.Assign(t.Sym("s"), t.In("face_direction", F())); }, "s = (gl_FrontFacing ? 1.0 : -1.0);"},
        {"front facing", kAllGL, kPixel, [](Tree& t) { return t.Assign(t.Sym("f", Type::Scalar(TYPE_BOOL)), t.In("is_front_facing", Type::Scalar(TYPE_BOOL))); }, "f = gl_FrontFacing;"},
        {"instance id", kGL3, kVertex, [](Tree& t) { return t.Assign(t.Sym("i", I()), t.In("instance_id", I())); }, "i = gl_InstanceID;"},
        {"instance id", kGL2, kVertex, [](Tree& t) { return t.Assign(t.Sym("i", I()), t.In("instance_id", I())); }, "Error: 'input.instance_id' is not supported.\n", true},
        {"vertex id", kAllGL, kVertex, [](Tree& t) { return t.Assign(t.Sym("i", I()), t.In("vertex_id", I())); }, "Error: 'input.vertex_id' is not supported.\n", true},
        // In the pixel stage the names of the vertex stage's special inputs are
        // ordinary vertex outputs.
        {"vertex output named vertex_id", kAllGL, kPixel, [](Tree& t) { return t.Assign(t.Sym("v", F(2)), t.In("vertex_id", F(2))); }, "v = _vary_vertex_id;"},
        {"vertex output named instance_id", kAllGL, kPixel, [](Tree& t) { return t.Assign(t.Sym("v", F(2)), t.In("instance_id", F(2))); }, "v = _vary_instance_id;"},
    };
    CheckSnippets(cases, sizeof(cases) / sizeof(cases[0]));
}

// GLSL takes only bool conditions; ZKSL also takes int ones.
TEST(GLSLTranslators, ComparesIntConditionsWithZero) {
    // A block holding only break, so the loop bodies have one line to print.
    auto body = [](Tree& t) { return t.Block({t.Jump(OP_BREAK)}); };
    // An int condition is written as condition != 0, parenthesised when it is an operation: i + 1
    // gives (i + 1) != 0 and i-- gives (i--) != 0. A symbol or member access gets no parentheses.
    // Bool conditions stay as they are, the else-if branch is converted like the first, and an
    // int2 condition is refused.
    const Snippet cases[] = {
        {"if int", kAllGL, kVertex, [](Tree& t) { return t.If(t.Sym("i", I()), t.Block({})); }, "if (i != 0)\n\t{\n\t}"},
        {"if bool", kAllGL, kVertex, [](Tree& t) { return t.If(t.Sym("b", Type::Scalar(TYPE_BOOL)), t.Block({})); }, "if (b)\n\t{\n\t}"},
        {"if int sum", kAllGL, kVertex, [](Tree& t) { return t.If(t.Typed(t.Op(OP_ADD, t.Sym("i", I()), t.Lit("1", TYPE_INT)), I()), t.Block({})); }, "if ((i + 1) != 0)\n\t{\n\t}"},
        {"if int and", kGL3, kVertex, [](Tree& t) { return t.If(t.Typed(t.Op(OP_BITWISE_AND, t.Sym("i", I()), t.Lit("1", TYPE_INT)), I()), t.Block({})); }, "if ((i & 1) != 0)\n\t{\n\t}"},
        {"if int member", kAllGL, kVertex, [](Tree& t) { return t.If(t.Typed(t.Op(OP_SELECT, t.In("bones", I(4)), t.Sym("x", I())), I()), t.Block({})); }, "if (ivec4(_in_bones).x != 0)\n\t{\n\t}"},
        {"else if int", kAllGL, kVertex, [](Tree& t) { return t.If(t.Sym("b", Type::Scalar(TYPE_BOOL)), t.Block({}), t.If(t.Sym("i", I()), t.Block({}))); }, "if (b)\n\t{\n\t}\n\telse if (i != 0)\n\t{\n\t}"},
        {"while int", kAllGL, kVertex, [&](Tree& t) { return t.Loop(IterationNode::WHILE, nullptr, t.Sym("i", I()), nullptr, body(t)); }, "while (i != 0)\n\t{\n\t\tbreak;\n\t}"},
        {"do-while int", kAllGL, kVertex, [&](Tree& t) { return t.Loop(IterationNode::DO_WHILE, nullptr, t.Typed(t.Op(OP_POST_DECREMENT, t.Sym("i", I())), I()), nullptr, body(t)); }, "do\n\t{\n\t\tbreak;\n\t}\n\twhile ((i--) != 0);"},
        {"for int", kAllGL, kVertex, [&](Tree& t) { return t.Loop(IterationNode::FOR, nullptr, t.Sym("i", I()), t.Typed(t.Op(OP_PRE_DECREMENT, t.Sym("i", I())), I()), body(t)); }, "for (; i != 0; --i)\n\t{\n\t\tbreak;\n\t}"},
        {"if int2", kAllGL, kVertex, [](Tree& t) { return t.If(t.Sym("v", I(2)), t.Block({})); }, "Error: condition of type 'int2' is not supported.\n", true},
    };
    CheckSnippets(cases, sizeof(cases) / sizeof(cases[0]));
}

// A text of one target and stage that an empty main() is translated to.
struct StageText {
    // One target and stage and the text expected from translating an empty main. Each test decides
    // whether that text is the whole output or a part of it.
    int target;
    ShaderType stage;
    const char* expected;
};

// Whole texts of an empty main(): the declarations made from the Shader XML
// and the lines each dialect puts in front of them.
TEST(GLSLTranslators, DeclareTheShaderXMLValues) {
    // Each text must match exactly, blank lines included. Vertex stages declare inputs, constants
    // and varyings; pixel stages declare varyings, constants, samplers and outputs; main comes
    // last in both. ESSL20 pixel opens with a precision block that prefers highp when
    // GL_FRAGMENT_PRECISION_HIGH is defined. ESSL30 pixel sets highp outright and places its
    // output at location 0.
    const StageText cases[] = {
        {GLSL21, kVertex,
         "attribute vec4 _in_position;\nattribute vec4 _in_bones;\n\n"
         "uniform mat4 _const_wvp;\nuniform vec4 _const_palette[3];\n\n"
         "varying vec4 _vary_screen;\nvarying vec2 _vary_uv;\n\n"
         "void main()\n{\n}\n"},
        {ESSL20, kVertex,
         "attribute vec4 _in_position;\nattribute vec4 _in_bones;\n\n"
         "uniform mat4 _const_wvp;\nuniform vec4 _const_palette[3];\n\n"
         "varying vec4 _vary_screen;\nvarying vec2 _vary_uv;\n\n"
         "void main()\n{\n}\n"},
        {ESSL30, kVertex,
         "in vec4 _in_position;\nin vec4 _in_bones;\n\n"
         "uniform mat4 _const_wvp;\nuniform vec4 _const_palette[3];\n\n"
         "out vec4 _vary_screen;\nout vec2 _vary_uv;\n\n"
         "void main()\n{\n}\n"},
        {GLSL21, kPixel,
         "varying vec4 _vary_screen;\nvarying vec2 _vary_uv;\n\n"
         "uniform vec4 _const_tint;\n\n"
         "uniform sampler2D _tex_albedo;\nuniform samplerCube _tex_sky;\nuniform sampler3D _tex_volume;\n\n"
         "void main()\n{\n}\n"},
        {ESSL20, kPixel,
         "#if defined(GL_FRAGMENT_PRECISION_HIGH)\n\nprecision highp float;\nprecision highp int;\n"
         "precision highp sampler2D;\nprecision highp samplerCube;\n\n#else\n\nprecision mediump float;\n\n#endif\n\n"
         "varying vec4 _vary_screen;\nvarying vec2 _vary_uv;\n\n"
         "uniform vec4 _const_tint;\n\n"
         "uniform sampler2D _tex_albedo;\nuniform samplerCube _tex_sky;\nuniform sampler3D _tex_volume;\n\n"
         "void main()\n{\n}\n"},
        {GLSL31, kPixel,
         "in vec4 _vary_screen;\nin vec2 _vary_uv;\n\n"
         "uniform vec4 _const_tint;\n\n"
         "uniform sampler2D _tex_albedo;\nuniform samplerCube _tex_sky;\nuniform sampler3D _tex_volume;\n\n"
         "out vec4 _out_color;\n\n"
         "void main()\n{\n}\n"},
        {ESSL30, kPixel,
         "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
         "precision highp samplerCube;\nprecision highp sampler3D;\n\n"
         "in vec4 _vary_screen;\nin vec2 _vary_uv;\n\n"
         "uniform vec4 _const_tint;\n\n"
         "uniform sampler2D _tex_albedo;\nuniform samplerCube _tex_sky;\nuniform sampler3D _tex_volume;\n\n"
         "layout(location = 0) out vec4 _out_color;\n\n"
         "void main()\n{\n}\n"},
    };
    for (const StageText& c : cases) {
        Tree t;
        // An empty main, so all other text comes from the description and the dialect's prefix
        // lines.
        Outcome outcome = Translated(c.target, c.stage, t.List({t.Main({})}));
        EXPECT_STREQ(outcome.text.c_str(), c.expected) << GetTargetName(c.target) << (c.stage == kVertex ? " vertex" : " pixel");
    }
}

// A constant of both stages is declared in the ESSL20 vertex stage with the
// precision the pixel stage's block gives it, so that the stages link on a
// device without high precision in the pixel stage; the other constants,
// the pixel stage and the other dialects stay as they are.
TEST(GLSLTranslators, DeclareAConstantOfBothStagesAsThePixelStageDoes) {
    // palette becomes a constant of both stages when it is appended to the pixel constants with
    // the same id, type and count.
    ShaderInfo info = MakeInfo();
    info.pixel_constants.InsertLast(Constant("palette", F(4), 3));
    // What the other targets' vertex texts must contain: the shared constant with no precision and
    // no #if.
    const char* const plain = "uniform mat4 _const_wvp;\nuniform vec4 _const_palette[3];\n\n";
    const StageText cases[] = {
        {ESSL20, kVertex,
         "uniform mat4 _const_wvp;\n"
         "#if defined(GL_FRAGMENT_PRECISION_HIGH)\nuniform highp vec4 _const_palette[3];\n"
         "#else\nuniform mediump vec4 _const_palette[3];\n#endif\n\n"},
        {ESSL20, kPixel, "uniform vec4 _const_tint;\nuniform vec4 _const_palette[3];\n\n"},
        {ESSL30, kVertex, plain},
        {GLSL21, kVertex, plain},
        {GLSL31, kVertex, plain},
    };
    for (const StageText& c : cases) {
        Tree t;
        Outcome outcome = Translated(c.target, c.stage, t.List({t.Main({})}), info);
        // A substring check that pins down only the constants block. For the ESSL20 vertex stage,
        // wvp stays plain while palette gets highp or mediump under the same macro that the pixel
        // prefix tests.
        EXPECT_NE(strstr(outcome.text.c_str(), c.expected), nullptr)
            << GetTargetName(c.target) << (c.stage == kVertex ? " vertex" : " pixel") << "\n" << outcome.text.c_str();
    }
}

TEST(GLSLTranslators, NumbersSeveralPixelOutputsInES30) {
    // Adds a second pixel output after 'color'.
    ShaderInfo info = MakeInfo();
    ShaderPixelOutputVariable normal;
    normal.id = "normal";
    info.pixel_output.InsertLast(normal);
    // The first column only labels failures. ESSL30 numbers the outputs in insertion order from
    // location 0, while GLSL31 gives them no layout.
    const char* expected[][2] = {
        {"GLSL31", "out vec4 _out_color;\nout vec4 _out_normal;\n"},
        {"ESSL30", "layout(location = 0) out vec4 _out_color;\nlayout(location = 1) out vec4 _out_normal;\n"},
    };
    int targets[] = {GLSL31, ESSL30};
    for (int i = 0; i < 2; ++i) {
        Tree t;
        Outcome outcome = Translated(targets[i], kPixel, t.List({t.Main({})}), info);
        EXPECT_NE(strstr(outcome.text.c_str(), expected[i][1]), nullptr) << expected[i][0] << "\n" << outcome.text.c_str();
    }
}

// Varyings are interpolated floats; the 3.x dialects pass ints flat. (The
// interface refuses an int output on the older dialects, and a bool on
// all, before a translator runs.)
TEST(GLSLTranslators, DeclaresVaryingsOfTheirTypes) {
    struct Case {
        Type type;
        int target;
        ShaderType stage;
        const char* expected;  // a declaration line
    };
    // On the 3.x targets, ints are declared flat and keep ivec2, as out in the vertex stage and in
    // in the pixel stage. A mat3 on ESSL20 is declared as a plain varying.
    const Case cases[] = {
        {I(2), GLSL31, kVertex, "flat out ivec2 _vary_value;\n"},
        {I(2), GLSL31, kPixel, "flat in ivec2 _vary_value;\n"},
        {I(2), ESSL30, kVertex, "flat out ivec2 _vary_value;\n"},
        {I(2), ESSL30, kPixel, "flat in ivec2 _vary_value;\n"},
        {Type::Matrix(3), ESSL20, kVertex, "varying mat3 _vary_value;\n"},
    };
    for (const Case& c : cases) {
        ShaderInfo info = MakeInfo();
        // Appended after screen and uv with the same semantic as uv, so it is declared as
        // _vary_value.
        info.vertex_output.InsertLast(VertexOutput("value", c.type, OUTPUT_TEXTURE_COORDINATE));
        Tree t;
        Outcome outcome = Translated(c.target, c.stage, t.List({t.Main({})}), info);
        const char* label = GetTargetName(c.target);
        EXPECT_NE(strstr(outcome.text.c_str(), c.expected), nullptr) << label << "\n" << outcome.text.c_str();
    }
}

// Arrays with initialisers: array constructors, or for ES 1.00 one
// assignment per element.
TEST(GLSLTranslators, InitialisesArraysByDialect) {
    // float a[2] initialised from the list 1.0f, 2.0f. It is used inside main in the cases and at
    // global scope below.
    auto array = [](Tree& t) {
        Type type = F();
        type.array_size = 2;
        return t.Decl(type, {t.Init("a", type, t.List({t.Lit("1.0f"), t.Lit("2.0f")}))});
    };
    // Inside main, kGL3 and GLSL21 write an array constructor with one element per line. ESSL20
    // declares the array, then assigns each element with the f suffix dropped.
    const Snippet cases[] = {
        {"local", GLSL21 | kGL3, kVertex, array, "float a[2] = float[]\n\t(\n\t\t1.0f,\n\t\t2.0f\n\t);"},
        {"local", ESSL20, kVertex, array, "float a[2];\n\ta[0] = 1.0;\n\ta[1] = 2.0;"},
    };
    CheckSnippets(cases, sizeof(cases) / sizeof(cases[0]));

    // The same declaration placed before main, at global scope. ESSL20 refuses it, and the others
    // write the constructor after a blank line, without the extra tab of main's body.
    for (int target : kGLTargets) {
        Tree t;
        Outcome outcome = Translated(target, kVertex, t.List({array(t), t.Main({})}));
        if (target == ESSL20) {
            // Only the log is compared here; Translated already requires ok to be false once an
            // error is logged.
            EXPECT_STREQ(outcome.log.c_str(), "Error: array declarations in global scope are not supported.\n");
        } else {
            EXPECT_TRUE(outcome.ok) << GetTargetName(target) << outcome.log.c_str();
            EXPECT_NE(strstr(outcome.text.c_str(), "\n\nfloat a[2] = float[]\n(\n\t1.0f,\n\t2.0f\n);\n"),
                      nullptr)
                << GetTargetName(target) << "\n" << outcome.text.c_str();
        }
    }
}

// ES compilers refuse global initialisers they cannot fold.
TEST(GLSLTranslators, RefusesNonConstantGlobalInitialisersInES) {
    // constant says whether the initialiser must pass as a constant expression.
    struct Case {
        const char* label;
        std::function<ParserNode*(Tree&)> value;
        bool constant;
    };
    // Literals, const symbols, built-ins of literals and swizzled constructors of literals pass as
    // constant. A shader constant read in either form, a plain global, and a user function call do
    // not.
    const Case cases[] = {
        {"literal", [](Tree& t) { return t.Lit("1.0f"); }, true},
        {"const variable times literal", [](Tree& t) { return t.Op(OP_MULTIPLY, t.ConstSym("k", F()), t.Lit("2.0f")); }, true},
        {"built-in of a literal", [](Tree& t) { return t.BuiltIn("sin", OP_SIN, {t.Lit("1.0f")}); }, true},
        {"swizzled constructor", [](Tree& t) { return t.Op(OP_SELECT, t.BuiltIn("float2", OP_CONSTRUCT_FLOAT2, {t.Lit("1.0f")}), t.Sym("x")); }, true},
        {"shader constant", [](Tree& t) { return t.Op(OP_SELECT, t.Member("constants", "wvp", Type::Matrix(4)), t.Sym("x")); }, false},
        {"old-style shader constant", [](Tree& t) { return t.Constant("tint"); }, false},
        {"plain global", [](Tree& t) { return t.Op(OP_ADD, t.Sym("other"), t.Lit("1.0f")); }, false},
        {"user function", [](Tree& t) { return t.Call("shade", {t.Lit("1.0f")}); }, false},
    };
    for (const Case& c : cases) {
        for (int target : kGLTargets) {
            Tree t;
            ParserNode* declaration = t.Decl(F(), {t.Init("g", F(), c.value(t))});
            Outcome outcome = Translated(target, kVertex, t.List({declaration, t.Main({})}));
            // Only a non-constant initialiser on a target that shares a bit with ESSL is refused.
            // The other targets accept every case.
            bool refused = !c.constant && (target & ESSL);
            EXPECT_EQ(outcome.ok, !refused) << c.label << " / " << GetTargetName(target) << outcome.log.c_str();
            if (refused) {
                // The message names the global being declared, here 'g'.
                EXPECT_STREQ(outcome.log.c_str(), "Error: initializer of global variable 'g' must be a constant expression.\n")
                    << c.label << " / " << GetTargetName(target);
            }
        }
    }
    // The elements of a global array constructor are checked too.
    Tree t;
    // A global float[2] whose second element reads the shader constant tint. ESSL30 accepts global
    // arrays, so this refusal comes from the element, and the message names the array 'a'.
    Type type = F();
    type.array_size = 2;
    ParserNode* array = t.Decl(type, {t.Init("a", type, t.List({t.Lit("1.0f"), t.Constant("tint")}))});
    Outcome outcome = Translated(ESSL30, kVertex, t.List({array, t.Main({})}));
    EXPECT_STREQ(outcome.log.c_str(), "Error: initializer of global variable 'a' must be a constant expression.\n");
}

}  // namespace
}  // namespace ShaderTool
