// The guide's own words for the rows of its generated tables, and its
// probes. The rows themselves come from the program's tables (see
// shader_guide.h); a key here that no table has, or a row of a table that
// has no key here, stops the guide from being generated.
#include "shadertool/frontend/targets.h"
#include "tools/shader-tool/tests/shader_guide.h"

namespace ShaderGuide {

namespace {

// The stages' code around a statement of the pixel stage ("$").
const char* const kPixelStatement =
    "void main()\n{\n    $\n    output.color = float4(input.uv, 0.0, 1.0);\n}\n";
// Unlike the pixel frame above, whose "$" comes before the colour write, this vertex frame writes
// `output.position` and `output.uv` first and puts "$" last. A statement such as
// `output.position.x += float(input.instance_id);` therefore finds the position already written,
// and both outputs the frame names are set whatever the statement does.
const char* const kVertexStatement =
    "void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n    $\n}\n";

// Builds the whole GuideText in one pass, one braced list per field. It has internal linkage and
// is called only by GetGuideText below, which keeps the result. Every key written here has to
// match a row of the program's tables. Renaming a target, a semantic or a built-in in the program
// therefore means renaming its key here too, or generation stops.
GuideText MakeGuideText() {
    // Starts default-constructed, and each field below is replaced by assignment. A field this
    // function never assigns keeps whatever GuideText's own default gives it.
    GuideText text;

    // Each pair is an array id of a Shader XML file and its description. The ids are the ones the
    // probes write (`pixel_constants`, `vertex_output`, `info`, ...). The message row built with
    // `ExtraArray("pixel_constant", ...)` shows what becomes of an id outside this set: the array
    // is ignored and its constants are not there.
    text.arrays = {
        {"info",
         "`version`, `revision` and what else the table below lists; a file without it is not a Shader XML and is "
         "skipped"},
        {"constants",
         "general constants, each `id` and `value`; or a node with only `file`, which reads the `constants` array "
         "of another file"},
        {"vertex_input", "one node per vertex input: `id`, `semantic`"},
        {"vertex_constants", "the vertex stage's constants: `id`, `type`, optionally `count` and `semantic`"},
        {"vertex_output", "what the vertex stage hands on to the pixel stage: `id`, `type`, `semantic`"},
        {"pixel_constants", "the pixel stage's constants, written as the vertex stage's"},
        {"pixel_textures",
         "`id`, `type`, optionally `address_u`, `address_v`, `address_w`, `filter_mag`, `filter_min`, "
         "`filter_mip`, `source`"},
        {"pixel_output", "one node (`id`) per colour the pixel stage writes; at least one"},
        {"sources", "the code: `type`, optionally `target`, and either a character data section or `file`"},
    };

    // Keys are the `id`s of the nodes inside the `info` array, spelled as `Probe().Info` writes
    // them (`<node id="version" value="2"/>`). The `version` and `revision` texts state the pair 2
    // and 3 that the message rows near the end expect. Those rows also probe revision 1, the
    // refused case, and a target list of `~ESSL20`.
    text.info_entries = {
        {"version", "`2` (or higher): the file format's version"},
        {"revision", "`3` with version 2; revision 2 is the older form (below), revision 1 is refused"},
        {"tags", "free text, kept with the shader for the engine; the tool does nothing with it"},
        {"target",
         "the targets the file is written for, as a target list (below); when translating for other targets the "
         "file is skipped"},
        {"feature_level", "an older way to say the targets, read only when there is no `target`"},
    };

    // Keys are spelled as the target names the tool uses. The same words appear as
    // `ShaderTool::ESSL20`, `GLSL21`, `GLSL31` and `HLSL9` further down, and inside `~ESSL20` in a
    // target list. These descriptions are the only place here that ties a target to its API and
    // language version.
    text.targets = {
        {"ESSL20", "OpenGL ES 2.0 (GLSL ES 1.00)"},
        {"ESSL30", "OpenGL ES 3.0 (GLSL ES 3.00)"},
        {"GLSL21", "OpenGL 2.1 (GLSL 1.20)"},
        {"GLSL31", "OpenGL 3.1 (GLSL 1.40)"},
        {"HLSL9", "Direct3D 9 (shader model 3)"},
        {"HLSL11", "Direct3D 11, one binary per level of `-l`"},
        {"PSSL", "PSSL, written like HLSL11 with names of its own"},
    };

    // Keys are the `semantic` words of `vertex_input` nodes, exact and in capitals. The message
    // rows with `TEXTURE_COORDINATE_1` and `TEXCOORD0` probe the two ways a semantic fails: a
    // known word that no format allows, and no word at all. The refusal described in the
    // `TEXTURE_COORDINATE_1` row here has to agree with those rows.
    text.vertex_inputs = {
        {"POSITION", "the vertex position in model space; every format has it"},
        {"COLOR", "the vertex colour, each channel 0 to 1"},
        {"TEXTURE_COORDINATE_0", "the texture coordinate"},
        {"NORMAL", "the surface normal"},
        {"TEXTURE_COORDINATE_1",
         "a second texture coordinate; no vertex format has it, so a file that declares it is refused (carry one "
         "in `TANGENT`, below)"},
        {"TANGENT", "the tangent: the direction in which the texture's u grows across the surface"},
        {"BITANGENT", "the bitangent: the direction in which v grows"},
        {"4_BONE_INDICES", "the four bones that move the vertex, as indexes into an array of bone matrices"},
        {"4_BONE_WEIGHTS", "how much each of the four bones moves the vertex"},
    };

    // Keys are written as decimal strings and must match the format keys of the program's table.
    // Several descriptions name sample files (`normal_mapped.xml`, `skinning.xml`). The `47` row
    // names `_TEXTURE_COORDINATE_AXIS_V_POINTS_UP`, whose row in `predefined_names` below gives
    // the up and down cases that pick between `cross(normal, tangent)` and its negation.
    text.vertex_formats = {
        {"1",
         "position alone: depth and shadow passes (which write their depth into a colour output), flat colours "
         "from constants"},
        {"7", "sprites, text, particles, 2D and unlit meshes, full-screen passes"},
        {"15", "lit meshes"},
        {"47", "normal mapping, with the bitangent made in the shader: `cross(normal, tangent)` where v points up, "
         "`-cross(normal, tangent)` where it points down (`_TEXTURE_COORDINATE_AXIS_V_POINTS_UP`)"},
        {"111", "normal mapping with a full tangent frame (`normal_mapped.xml`)"},
        {"385", "skinned meshes, position alone"},
        {"399", "lit skinned meshes (`skinning.xml`)"},
        {"495", "normal-mapped skinned meshes"},
    };

    // Keys are the `semantic` words a constant may carry. `kTransformConstant` below uses
    // `WORLD_VIEW_PROJECTION_TRANSFORM`. A message row shows that the shorter
    // `WORLD_VIEW_PROJECTION` is no member of this set and is refused.
    text.constant_semantics = {
        {"WORLD_TRANSFORM", "the world transform: model space to world space"},
        {"WORLD_VIEW_TRANSFORM", "world and view: model space to view space"},
        {"WORLD_VIEW_PROJECTION_TRANSFORM", "world, view and projection: model space to clip space"},
        {"VIEW_TRANSFORM", "the view transform: world space to view space"},
        {"VIEW_PROJECTION_TRANSFORM", "view and projection: world space to clip space"},
    };

    // Vertex output semantics. The `TEXTURE_COORDINATE` row says a missing or unknown semantic
    // falls back to it without a message. That is why the message row with the misspelt `POSITON`
    // is reported as no output having `POSITION`, not as an unknown word.
    text.vertex_outputs = {
        {"COLOR", "a colour"},
        {"POSITION", "the clip-space position the vertex stage computes (one output, and only one, has it)"},
        {"TEXTURE_COORDINATE",
         "anything else the pixel stage reads, interpolated across the triangle (ints are handed on as they "
         "are); a missing or unknown semantic word gives this one, without a message"},
    };

    // Values of a texture node's `type`. They are exact, so the message row with `2d` in lower
    // case is refused. `3D` is the type the `target_features` and `messages` rows use to show a
    // file failing because one target lacks a feature.
    text.texture_types = {
        {"2D", "an ordinary image"},
        {"3D", "a volume, such as a colour look-up table"},
        {"CUBE", "six square faces looked up by a direction, such as an environment map"},
    };

    // Values of `address_u`, `address_v` and `address_w`. `REPEAT` is not among them and has a
    // message row of its own, which also states that the filters below are checked the same way.
    text.address_modes = {
        {"CLAMP", "the edge texels stretch on"},
        {"WRAP", "the image repeats"},
        {"MIRROR", "the image repeats, every other copy mirrored"},
    };

    // Values of `filter_mag`, `filter_min` and `filter_mip`. The parenthesised mip level in
    // `POINT` and `LINEAR` covers `filter_mip`, which chooses between levels rather than between
    // texels.
    text.filter_modes = {
        {"POINT", "the nearest texel (or mip level)"},
        {"LINEAR", "neighbouring texels (or mip levels) blended"},
        {"ANISOTROPIC", "anisotropic filtering"},
    };

    // Values of a `sources` node's `type`, one per stage. They match the two stages the probes
    // give code for, through `VertexCode` and `PixelCode`.
    text.source_types = {
        {"vertex", "the vertex stage"},
        {"pixel", "the pixel stage"},
    };

    // One line of meaning per built-in function, kept in alphabetical order. `atan2`, `frac`,
    // `lerp` and `rsqrt` come back in `renamed_functions` below with a drawn file, and the
    // sampling functions there add each target's limits. Worked example for `lerp`: `lerp(2.0,
    // 6.0, 0.25)` is 2 + (6 - 2) * 0.25 = 3.
    text.built_ins = {
        {"abs", "the absolute value"},
        {"acos", "the arc cosine, in radians"},
        {"all", "`true` when no component is 0"},
        {"any", "`true` when some component is not 0"},
        {"asin", "the arc sine, in radians"},
        {"atan", "the arc tangent, in radians"},
        {"atan2", "`atan2(y, x)`: the angle of the point (x, y), -π to π"},
        {"ceil", "the nearest whole number at or above"},
        {"clamp", "`clamp(x, low, high)`: x kept within low and high"},
        {"cos", "the cosine of radians"},
        {"cross", "the cross product"},
        {"degrees", "radians in degrees"},
        {"distance", "the distance between two points"},
        {"dot", "the dot product"},
        {"exp", "e to the power"},
        {"exp2", "2 to the power"},
        {"floor", "the nearest whole number at or below"},
        {"frac", "the fraction: `x - floor(x)`"},
        {"length", "the length of a vector"},
        {"lerp", "`lerp(a, b, t)`: `a + (b - a) * t`"},
        {"log", "the natural logarithm"},
        {"log2", "the logarithm to base 2"},
        {"max", "the greater, per component"},
        {"min", "the smaller, per component"},
        {"normalize", "the vector at length 1"},
        {"pow", "`pow(x, y)`: x to the power y"},
        {"radians", "degrees in radians"},
        {"reflect", "`reflect(i, n)`: the direction i reflected at a surface of normal n"},
        {"rsqrt", "`1 / sqrt(x)`"},
        {"sampleTexture", "the texture at a coordinate; the hardware picks the mip level"},
        {"sampleTextureGrad",
         "`sampleTextureGrad(t, c, dx, dy)`: the texture at c, the mip level picked from the coordinate's change "
         "per pixel, dx and dy"},
        {"sampleTextureLod", "`sampleTextureLod(t, c, level)`: the texture at c at that mip level"},
        {"sampleTextureLodOffset",
         "`sampleTextureLodOffset(t, c, level, offset)`: as `sampleTextureLod`, moved by whole texels"},
        {"saturate", "kept within 0 and 1"},
        {"sign", "-1, 0 or 1"},
        {"sin", "the sine of radians"},
        {"smoothstep", "`smoothstep(low, high, x)`: 0 up to low, 1 from high, a smooth S-curve between"},
        {"sqrt", "the square root"},
        {"step", "`step(edge, x)`: 0 where x is below edge, else 1"},
        {"tan", "the tangent of radians"},
        {"transpose", "the matrix with rows and columns swapped"},
    };

    // Names a file sees without defining them; each begins with `_`, which the `#define SCALE`
    // message row says cannot be defined. The π names are 0 in `#if`, so `#define FULL_TURN (_PI *
    // 2.0)` has no number to compute with, as its message row shows. `_TARGET` and `_TARGET_GROUP`
    // are for comparisons in `#if`.
    text.predefined_names = {
        {"_HALF_PI", "π / 2 as a float literal in code; 0 in `#if`"},
        {"_PI", "π as a float literal in code; 0 in `#if`"},
        {"_TWO_PI", "2π as a float literal in code; 0 in `#if`"},
        {"_TARGET", "the name of the target being translated for; compare it with a target's name in `#if`"},
        {"_TARGET_GROUP", "the name of the target's family; compare it with a family's name in `#if`"},
        {"_TEXTURE_COORDINATE_AXIS_V_POINTS_UP",
         "1 where the texture coordinate v grows upwards in the image, 0 where it grows downwards"},
    };

    text.directives = {
        {"define", "`#define NAME value`: a name for a number (or an expression that computes one), a quoted "
                   "text or another name; no macros with arguments, no redefinition"},
        {"elif", "`#elif expression`"},
        {"else", "`#else`"},
        {"endif", "`#endif`; at most 7 `#if` inside each other"},
        {"if", "`#if expression`: numbers, names, `+ - * /`, comparisons, `! && ||`, parentheses"},
        {"include", "`#include \"file\"`: the file's text, the path taken from the including file's folder"},
        {"defined", "in `#if`: 1 when NAME is defined, else 0"},
    };

    // These keys are phrases with spaces (`matrix product`, `not equal`), not identifiers, so they
    // must be copied exactly as the program's table spells them. Each value is the ZKSL spelling
    // the row stands for; `saturate` names itself.
    text.substituted_calls = {
        {"remainder", "`%`"},
        {"saturate", "`saturate`"},
        {"matrix product", "`*` with a matrix"},
        {"equal", "`==` of vectors or matrices"},
        {"not equal", "`!=` of vectors or matrices"},
    };

    // Each habit written in ZKSL but for the habit, so that its message is
    // the habit's.
    const char* const kGlobalStatement = "$\nvoid main()\n{\n    output.color = float4(1.0);\n}\n";
    // The statement alone forms the pixel `main`, so it must write `output.color` itself. The
    // `gl_FragColor` row uses this frame for both habit and form.
    const char* const kPixelMain = "void main()\n{\n    $\n}\n";
    // A vertex `main` that writes `output.uv` after the statement, so the statement has to supply
    // `output.position`. The `gl_Position` row and the world-view-projection row both fill it.
    const char* const kPositionStatement = "void main()\n{\n    $\n    output.uv = input.uv;\n}\n";
    // Declares `int i` before the statement and reads `r` after it, so the habit and the form must
    // both declare `r` from `i`. Worked: with `input.uv.x` = 0.7, `i` is int(5.6) = 5, and `i % 3`
    // is 2, as GLSL's `int(mod(5.0, 3.0))` is.
    const char* const kIntRemainder =
        "void main()\n{\n    int i = int(input.uv.x * 8.0);\n    $\n    output.color = float4(float(r));\n}\n";
    // Declares `flags` and reads a bool `on` through `?:`. The form reads bit 1 by halving and
    // taking the remainder. Flags 6 gives 6 / 2 = 3 and 3 % 2 = 1, so `on` is true, as (6 & 2) !=
    // 0 is. Flags 5 gives 2 and then 0, so `on` is false, as (5 & 2) is 0.
    const char* const kFlags =
        "void main()\n{\n    int flags = int(input.uv.x * 8.0);\n    $\n    output.color = float4(on ? 1.0 : 0.0);\n}\n";
    // Declares a float `x` from `input.uv.x` and reads a float `r`. Worked: x = 1.3 gives 1.3 -
    // 0.5 * floor(2.6) = 1.3 - 1.0 = 0.3, which is GLSL's `mod(1.3, 0.5)`.
    const char* const kFloatRemainder =
        "void main()\n{\n    float x = input.uv.x * 4.0;\n    $\n    output.color = float4(r);\n}\n";
    // A main that is there only where the "#if" of the habit holds.
    const char* const kMainIf = "$\nvoid main()\n{\n    output.color = float4(1.0);\n}\n#endif\n";
    // The row's defines go before `#if STEP == 4`, so `main` exists only when `STEP` comes out as
    // 4. With `TAPS` undefined, the habit defines `STEP` as 4 directly. The form defines
    // `STEP_TAPS` as 16 and `STEP` as (64 / 16) = 4. Its `/` never meets a zero `TAPS`, because
    // `STEP_TAPS` is 16 whenever `TAPS` is not defined.
    const char* const kMainIfStepIsFour =
        "$\n#if STEP == 4\nvoid main()\n{\n    output.color = float4(float(STEP));\n}\n#endif\n";
    // One `FLOAT4X4` vertex constant with the `WORLD_VIEW_PROJECTION_TRANSFORM` semantic. It is
    // handed to `VertexConstants` both for the habit `constants.world_view_projection *
    // input.position` and for the form with the operands swapped, both inside
    // `kPositionStatement`.
    const char* const kTransformConstant =
        "<node id=\"world_view_projection\" type=\"FLOAT4X4\" semantic=\"WORLD_VIEW_PROJECTION_TRANSFORM\"/>";
    // Places the row's line before a vertex `main` that already writes the position and uv
    // outputs. The `in vec2 uv;` and `out vec2 v_uv;` rows use it; the `attribute` row spells the
    // same text out in place.
    const char* const kVertexGlobal =
        "$\nvoid main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n}\n";
    // The default vertex inputs, and the outputs but for the position.
    const char* const kPositionColorUv =
        "<node id=\"position\" semantic=\"POSITION\"/><node id=\"color\" semantic=\"COLOR\"/>"
        "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>";
    // The `POSITION` vertex output. Rows join it with "$" or further nodes in a `std::string` and
    // pass `.c_str()`. That temporary lives until the end of the whole `text.porting = {...};`
    // statement, so the pointer stays valid while the chained Probe calls there run.
    const char* const kPositionOutput = "<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>";
    // `GOLDEN` is read only as `float(GOLDEN)`. The habit `0x9E3779B9u` and the form `0x9E3779B9`
    // both go before `main`. The explanation gives the form's value as -1640531527, which is
    // 2654435769 - 2^32, the same 32 bits read as a signed int.
    const char* const kUsesGolden = "$\nvoid main()\n{\n    output.color = float4(float(GOLDEN));\n}\n";
    // `FOG_DENSITY` is read as a float. The habit spreads its define over two lines with a
    // backslash, while the form keeps it on one.
    const char* const kUsesFogDensity = "$\nvoid main()\n{\n    output.color = float4(FOG_DENSITY);\n}\n";
    // `FLAG_B` is read through `float()`. The habit's `(1 << 1)` and the form's `2` have the same
    // value, so the row is only about the shift.
    const char* const kUsesFlag = "$\nvoid main()\n{\n    output.color = float4(float(FLAG_B));\n}\n";
    // The row's two lines go outside the functions, and `main` writes `w[0]` and reads it back.
    // Habit and form differ only in how the array size `TAPS` is given.
    const char* const kUsesTaps = "$\nvoid main()\n{\n    w[0] = 1.0;\n    output.color = float4(w[0]);\n}\n";
    // The statement declares `w` inside `main`, and the frame reads `w[1]`. That is 0.5 for both
    // `float[3](0.25, 0.5, 0.25)` and `{0.25, 0.5, 0.25}`.
    const char* const kUsesWeights = "void main()\n{\n    $\n    output.color = float4(w[1]);\n}\n";
    // A rotation and a tangent frame built in the code.
    const char* const kRotation =
        "void main()\n{\n    float c = cos(input.uv.x);\n    float s = sin(input.uv.x);\n    float2 uv = input.uv;\n"
        "    $\n    output.color = float4(uv, 0.0, 1.0);\n}\n";
    // `T`, `B` and `N` are the unit x, y and z axes, and `n` is (uv, 1). The form `T * n.x + B *
    // n.y + N * n.z` therefore gives `n` itself: uv (0.25, 0.5) yields `world` = (0.25, 0.5, 1).
    // The statement must declare `world`, which the frame writes into the colour.
    const char* const kTangentToWorld =
        "void main()\n{\n    float3 T = float3(1.0, 0.0, 0.0);\n    float3 B = float3(0.0, 1.0, 0.0);\n"
        "    float3 N = float3(0.0, 0.0, 1.0);\n    float3 n = float3(input.uv, 1.0);\n    $\n"
        "    output.color = float4(world, 1.0);\n}\n";
    // The same axis frame, here with `v` and a declared `local`. `float3(dot(v, T), dot(v, B),
    // dot(v, N))` is (v.x, v.y, v.z), so with this symmetric frame both directions agree. Only a
    // frame whose matrix is not symmetric would tell them apart.
    const char* const kWorldToTangent =
        "void main()\n{\n    float3 T = float3(1.0, 0.0, 0.0);\n    float3 B = float3(0.0, 1.0, 0.0);\n"
        "    float3 N = float3(0.0, 0.0, 1.0);\n    float3 v = float3(input.uv, 1.0);\n    $\n"
        "    output.color = float4(local, 1.0);\n}\n";
    // The files that draw the rows whose point is a value.
    const char* const kDrawnArithmetic = "tests/data/draw/porting_arithmetic.xml";
    // The drawn file for the row that multiplies `input.position` by the world-view-projection
    // constant, the only porting row that names it.
    const char* const kDrawnTransform = "tests/data/draw/porting_transform.xml";
    // Drawn for the `#ifdef`, mask and `STEP` rows. Worked for the mask row: MASK = 0x7FFFFFFC
    // gives MASK / 4 = 536870911 and MASK / 8 * 2 = 536870910, so the difference is 1 and bit 2 is
    // set. That matches the low bits 1100 of the mask.
    const char* const kDrawnPreprocessor = "tests/data/draw/porting_preprocessor.xml";
    // Drawn for the three rows about a matrix built in the code: the rotation, tangent to world,
    // and world to tangent.
    const char* const kDrawnMatrices = "tests/data/draw/porting_matrices.xml";
    // Each row holds a GLSL or HLSL habit, a probe around it, the ZKSL form, a probe for the form,
    // the explanation, and, for some rows, a drawn file. Where the form fits the same
    // surroundings, the same probe appears twice. Where the form is an XML node, its probe puts
    // the node at "$" in an array. Four rows have no form (precision, `dFdx`, `#version`, sampling
    // with a bias): their form is "" with a bare `Probe()`.
    text.porting = {
        {"attribute vec2 uv;",
         Probe().VertexCode("$\nvoid main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n}\n"),
         "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>",
         Probe().VertexInput("<node id=\"position\" semantic=\"POSITION\"/><node id=\"color\" semantic=\"COLOR\"/>$"),
         "A node of `vertex_input`, which the vertex stage reads as `input.uv`. Its semantic gives its type, and the "
         "inputs together make one of the [vertex formats](#vertex_input-and-the-vertex-formats)."},
        {"varying vec2 uv;",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(input.uv, 0.0, 1.0);\n}\n"),
         "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>",
         Probe().VertexOutput("<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>$"),
         "A node of `vertex_output`: the vertex stage writes `output.uv`, the pixel stage reads `input.uv` (see "
         "[vertex_output](#vertex_output))."},
        {"gl_Position = input.position;", Probe().VertexCode(kPositionStatement), "output.position = input.position;",
         Probe().VertexCode(kPositionStatement),
         "`position` is the id of the vertex output whose semantic is `POSITION`, which every file has."},
        {"uniform vec4 tint;", Probe().PixelCode(kGlobalStatement), "<node id=\"tint\" type=\"FLOAT4\"/>",
         Probe().PixelConstants("$").PixelCode("void main()\n{\n    output.color = constants.tint;\n}\n"),
         "A node of `pixel_constants`, or of `vertex_constants` for the vertex stage, read as `constants.tint` in "
         "every function of its stage. A constant is a `FLOAT4`, an `INT4` or a matrix: a `float` goes into the `x` "
         "of a `FLOAT4` (see [vertex_constants and pixel_constants](#vertex_constants-and-pixel_constants))."},
        {"uniform sampler2D image;", Probe().PixelCode(kGlobalStatement), "<node id=\"image\" type=\"2D\"/>",
         Probe().PixelTextures("$").PixelCode(
             "void main()\n{\n    output.color = sampleTexture(texture.image, input.uv);\n}\n"),
         "A node of `pixel_textures` (`CUBE` and `3D` for the other samplers), sampled in the pixel stage only, as "
         "`sampleTexture(texture.image, uv)` (see [pixel_textures](#pixel_textures))."},
        {"precision mediump float;", Probe().PixelCode(kGlobalStatement), "", Probe(),
         "Leave it out: each stage has the precision its target declares (see [Precision](#what-a-3d-pass-must-"
         "know-of-the-targets)). `highp`, `mediump` and `lowp` are no words of ZKSL either."},
        {"gl_FragColor = float4(1.0);", Probe().PixelCode(kPixelMain), "output.color = float4(1.0);",
         Probe().PixelCode(kPixelMain),
         "`color` is the id of a node of `pixel_output`; more nodes are more colours, as `gl_FragData[i]` were (see "
         "[pixel_output](#pixel_output))."},
        {"float4 p = gl_FragCoord;", Probe().PixelCode(kPixelStatement), "float4 p = input.position;",
         Probe().PixelCode(kPixelStatement),
         "`input.` holds the pixel's window position under the id of the `POSITION` vertex output on HLSL11 and "
         "PSSL only. For every target, hand on what the pixel stage needs in a `TEXTURE_COORDINATE` output (see "
         "[vertex_output](#vertex_output))."},
        {"bool front = gl_FrontFacing;", Probe().PixelCode(kPixelStatement), "bool front = input.is_front_facing;",
         Probe().PixelCode(kPixelStatement), "`input.face_direction` gives it as 1 or -1."},
        {"int r = int(mod(float(i), 3.0));", Probe().PixelCode(kIntRemainder), "int r = i % 3;",
         Probe().PixelCode(kIntRemainder),
         "`%` takes ints on every target, as GLSL ES 3.00's does; with a negative operand the targets disagree (see "
         "[Remainder](#what-a-3d-pass-must-know-of-the-targets)).",
         kDrawnArithmetic},
        {"float r = mod(x, 0.5);", Probe().PixelCode(kFloatRemainder), "float r = x - 0.5 * floor(x / 0.5);",
         Probe().PixelCode(kFloatRemainder),
         "GLSL's `mod` of floats, written out: ZKSL's `%` takes ints only.", kDrawnArithmetic},
        {"bool on = (flags & 2) != 0;", Probe().PixelCode(kFlags), "bool on = (flags / 2) % 2 == 1;",
         Probe().PixelCode(kFlags),
         "Bit 1 of an int from 0 up to 2^24 (16,777,216), within which the ints that go through floats on "
         "ESSL20, GLSL21 and HLSL9 are exact (see [How far ints are exact](#what-a-3d-pass-must-know-of-the-"
         "targets)); of a negative int the targets' `%` disagree. Bit k is `(flags / K) % 2 == 1` with K the k-th "
         "power of 2, up to bit 23, and `1 << 3` is 8 written out. ESSL30, GLSL31, HLSL11 and PSSL take the "
         "bit-wise operators (see [what each target takes](#what-each-target-takes)); the others refuse each one "
         "with the message, and HLSL11 too under `-l HLSL11_LOW`.",
         kDrawnArithmetic},
        {"float d = dFdx(input.uv.x);", Probe().PixelCode(kPixelStatement), "", Probe(),
         "ZKSL has no derivatives, `dFdy` and `fwidth` neither: take a texel's size from a constant the program "
         "sets (see [No derivatives, no texture size](#what-a-3d-pass-must-know-of-the-targets))."},
        {"output.position = constants.world_view_projection * input.position;",
         Probe().VertexConstants(kTransformConstant).VertexCode(kPositionStatement),
         "output.position = input.position * constants.world_view_projection;",
         Probe().VertexConstants(kTransformConstant).VertexCode(kPositionStatement),
         "A vector is multiplied by a matrix from the left only, and a constant's numbers are laid out for that "
         "(below).",
         kDrawnTransform},
        {"uv = float2x2(c, s, -s, c) * uv;", Probe().PixelCode(kRotation),
         "uv = float2(c, s) * uv.x + float2(-s, c) * uv.y;", Probe().PixelCode(kRotation),
         "GLSL's `mat2(c, s, -s, c) * uv`, a rotation. GLSL takes a matrix's numbers as its columns, here (c, s) and "
         "(-s, c), and the product adds the columns times the vector's components: the form takes the numbers in "
         "their order and is the same on every target. Not `uv * float2x2(c, s, -s, c)`: that translates "
         "everywhere, and gives GLSL's rotation on HLSL9, HLSL11 and PSSL, which take the numbers as rows, and the "
         "opposite rotation on the GL family.",
         kDrawnMatrices},
        {"float3 world = float3x3(T, B, N) * n;", Probe().PixelCode(kTangentToWorld),
         "float3 world = T * n.x + B * n.y + N * n.z;", Probe().PixelCode(kTangentToWorld),
         "GLSL's `mat3(T, B, N) * n`: the tangent frame's columns times `n`'s components, which turns a normal "
         "map's direction from tangent space into the space of T, B and N. Not `n * float3x3(T, B, N)`: that "
         "gives this on HLSL9, HLSL11 and PSSL and the next row's value on the GL family.",
         kDrawnMatrices},
        {"float3 local = v * float3x3(T, B, N);", Probe().PixelCode(kWorldToTangent),
         "float3 local = float3(dot(v, T), dot(v, B), dot(v, N));", Probe().PixelCode(kWorldToTangent),
         "GLSL's `v * mat3(T, B, N)`: the dot products with the columns, which turn a direction (to the light, to "
         "the eye) from the space of T, B and N into tangent space. The habit translates everywhere and gives "
         "GLSL's value on the GL family only: HLSL9, HLSL11 and PSSL take T, B and N as rows and compute "
         "`T * v.x + B * v.y + N * v.z` from it.",
         kDrawnMatrices},
        {"float a[0x10];", Probe().PixelCode(kPixelStatement), "float a[16];", Probe().PixelCode(kPixelStatement),
         "An array size is read as its leading decimal digits: `float a[010]` has 10 elements, where GLSL's has 8, "
         "and `0x10` is 0. A name defined as a number gives its value: after `#define SIZE 0x10`, `float a[SIZE]` "
         "has 16."},
        {"float f = 0180.0;", Probe().PixelCode(kPixelStatement), "float f = 180.0;",
         Probe().PixelCode(kPixelStatement),
         "After a leading `0` the digits up to the point or the exponent are read as octal: a digit from 0 to 7 "
         "after an 8 or a 9 there is refused, where GLSL reads a decimal float. `09.5` is a float. Leave the `0` "
         "out.",
         kDrawnArithmetic},
        {"#ifdef MOBILE", Probe().PixelCode("$\n#endif\nvoid main()\n{\n    output.color = float4(1.0);\n}\n"),
         "#if defined(MOBILE)", Probe().PixelCode("$\n#endif\nvoid main()\n{\n    output.color = float4(1.0);\n}\n"),
         "`#ifndef MOBILE` is `#if !defined(MOBILE)`; there is no `#undef` (see [the preprocessor](#the-"
         "preprocessor)).",
         kDrawnPreprocessor},
        {"#if (MASK & 4) != 0", Probe().Constants("<node id=\"MASK\" value=\"0x7FFFFFFC\"/>").PixelCode(kMainIf),
         "#if MASK / 4 - MASK / 8 * 2 == 1",
         Probe().Constants("<node id=\"MASK\" value=\"0x7FFFFFFC\"/>").PixelCode(kMainIf),
         "`#if` takes no `&`, `|`, `%` or shifts. This tests bit 2 of a mask from 0 to 0x7FFFFFFF (see [What the "
         "preprocessor works out](#what-the-preprocessor-works-out)).",
         kDrawnPreprocessor},
        {"#if defined(TAPS)\n#define STEP (64 / TAPS)\n#else\n#define STEP 4\n#endif",
         Probe().PixelCode(kMainIfStepIsFour),
         "#if defined(TAPS)\n#define STEP_TAPS TAPS\n#else\n#define STEP_TAPS 16\n#endif\n#define STEP (64 / STEP_TAPS)",
         Probe().PixelCode(kMainIfStepIsFour),
         "Here without `TAPS`. Every `#define`, `#if` and `#elif` is worked out, in a branch taken or not: divide by "
         "a name that is never 0 (see [What the preprocessor works out](#what-the-preprocessor-works-out)).",
         kDrawnPreprocessor},
        {"#version 330 core", Probe().PixelCode(kGlobalStatement), "", Probe(),
         "Leave it out: the texts carry no `#version` line, and the program that loads a GL-family text puts its "
         "target's in front (see the README's table and [Checking the outputs with a compiler](#checking-the-"
         "outputs-with-a-compiler)). A text writes the `#extension` lines it needs itself."},
        {"in vec2 uv;", Probe().VertexCode(kVertexGlobal), "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>",
         Probe().VertexInput("<node id=\"position\" semantic=\"POSITION\"/><node id=\"color\" semantic=\"COLOR\"/>$"),
         "In the vertex stage, as `attribute` (above): a node of `vertex_input`, read as `input.uv`. In the pixel "
         "stage an `in` is the vertex stage's `out` (next row). `in`, `out` and `inout` are reserved words, for "
         "parameters too."},
        {"out vec2 v_uv;", Probe().VertexCode(kVertexGlobal),
         "<node id=\"v_uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>",
         Probe()
             .VertexOutput((std::string(kPositionOutput) + "$").c_str())
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.v_uv = input.uv;\n}\n")
             .PixelCode("void main()\n{\n    output.color = float4(input.v_uv, 0.0, 1.0);\n}\n"),
         "In the vertex stage, as `varying` (above): a node of `vertex_output`, written as `output.v_uv`. The pixel "
         "stage reads it as `input.v_uv` and declares nothing: its `in vec2 v_uv;` goes."},
        {"layout(location = 0) out vec4 frag_color;", Probe().PixelCode(kGlobalStatement), "<node id=\"frag_color\"/>",
         Probe().PixelOutput("$").PixelCode("void main()\n{\n    output.frag_color = float4(1.0);\n}\n"),
         "In the pixel stage: a node of `pixel_output`, written as `output.frag_color`; the order of the nodes gives "
         "the render targets, the first the first (see [pixel_output](#pixel_output)). `layout` is no word of ZKSL, "
         "on inputs neither: a vertex input is known by its semantic."},
        {"in VertexData { vec2 uv; vec3 normal; } vin;", Probe().PixelCode(kGlobalStatement),
         "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>\n"
         "<node id=\"normal\" type=\"FLOAT3\" semantic=\"TEXTURE_COORDINATE\"/>",
         Probe()
             .VertexInput((std::string(kPositionColorUv) + "<node id=\"normal\" semantic=\"NORMAL\"/>").c_str())
             .VertexOutput((std::string(kPositionOutput) + "$").c_str())
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n"
                         "    output.normal = input.normal;\n}\n")
             .PixelCode("void main()\n{\n    output.color = float4(input.normal * 0.5 + 0.5, input.uv.x);\n}\n"),
         "Each member is a node of `vertex_output` of its own: the vertex stage writes `output.normal` where it "
         "wrote `vout.normal`, and the pixel stage reads `input.normal` where it read `vin.normal` (see "
         "[vertex_output](#vertex_output)). ZKSL has no blocks and no structures."},
        {"layout(std140) uniform Lights { vec4 light_color[4]; vec3 light_direction[4]; };",
         Probe().PixelCode(kGlobalStatement),
         "<node id=\"light_color\" type=\"FLOAT4\" count=\"4\"/>\n"
         "<node id=\"light_direction\" type=\"FLOAT4\" count=\"4\"/>",
         Probe().PixelConstants("$").PixelCode(
             "void main()\n{\n    output.color = constants.light_color[1] * constants.light_direction[1].z;\n}\n"),
         "Each member is a constant of its own, in `pixel_constants` (or `vertex_constants`), read as "
         "`constants.light_color[i]`: an array through `count`, a `vec3` or a `float` in a `FLOAT4` (see "
         "[vertex_constants and pixel_constants](#vertex_constants-and-pixel_constants)). There are no blocks: the "
         "program sets each constant."},
        {"<node id=\"uv1\" semantic=\"TEXTURE_COORDINATE_1\"/>",
         Probe().VertexInput((std::string(kPositionColorUv) + "$").c_str()), "<node id=\"uv1\" semantic=\"TANGENT\"/>",
         Probe()
             .VertexInput((std::string(kPositionColorUv) + "<node id=\"normal\" semantic=\"NORMAL\"/>$").c_str())
             .VertexOutput((std::string(kPositionOutput) +
                            "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>"
                            "<node id=\"uv1\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>")
                               .c_str())
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n"
                         "    output.uv1 = input.uv1.xy;\n}\n")
             .PixelCode("void main()\n{\n    output.color = float4(input.uv, input.uv1);\n}\n"),
         "No vertex format has a second texture coordinate: carry it in the `xy` of `TANGENT` (with `NORMAL`: see "
         "[the vertex formats](#vertex_input-and-the-vertex-formats)), read as `input.uv1.xy`. It is the game's own "
         "data, not in the target's v convention as `TEXTURE_COORDINATE_0` is: sampled as it is, it comes out "
         "mirrored in v on HLSL9, HLSL11 and PSSL, unless the mesh data or the code flips it (see the v axis, "
         "below).",
         "tests/data/draw/second_coordinate.xml"},
        {"#define GOLDEN 0x9E3779B9u", Probe().PixelCode(kUsesGolden), "#define GOLDEN 0x9E3779B9",
         Probe().PixelCode(kUsesGolden),
         "No suffix on an int, in a `#define` or in the code (`0x4u`, `1ll` and `5f` are refused alike); a float's "
         "`f` is taken (`1.5f`). `0x9E3779B9` keeps its 32 bits, as the int -1640531527 (see the literals under "
         "[ZKSL](#zksl))."},
        {"#define FOG_DENSITY \\\n0.25", Probe().PixelCode(kUsesFogDensity), "#define FOG_DENSITY 0.25",
         Probe().PixelCode(kUsesFogDensity),
         "A directive ends with its line, and there is no `\\` continuation, in the code neither: write the line "
         "whole."},
        {"#define FLAG_B (1 << 1)", Probe().PixelCode(kUsesFlag), "#define FLAG_B 2", Probe().PixelCode(kUsesFlag),
         "The preprocessor computes with `+ - * /` only (see [What the preprocessor works out](#what-the-"
         "preprocessor-works-out)): write the value, or a shift as a product, `(3 << 2)` as `(3 * 4)`."},
        {"const int TAPS = 4;\nfloat w[TAPS];", Probe().PixelCode(kUsesTaps), "#define TAPS 4\nfloat w[TAPS];",
         Probe().PixelCode(kUsesTaps),
         "An array size is digits or a name defined as a number (by a `#define`, a general constant or a `-d`); a "
         "`const int` is a variable there."},
        {"float w[3] = float[3](0.25, 0.5, 0.25);", Probe().PixelCode(kUsesWeights), "float w[3] = {0.25, 0.5, 0.25};",
         Probe().PixelCode(kUsesWeights),
         "An initializer list, as in C (`float w[] = {...}` takes its size from it); ZKSL has no array "
         "constructors. Outside the functions ESSL20 takes no initializer list (see [ZKSL](#zksl))."},
        {"float4 c = sampleTexture(texture.image, input.uv, -1.0);",
         Probe().PixelTextures("<node id=\"image\" type=\"2D\"/>").PixelCode(kPixelStatement), "", Probe(),
         "ZKSL samples without a bias (GLSL's third argument, HLSL's `SampleBias`), and without derivatives "
         "`sampleTextureGrad` cannot make one: there is no form. Where the level is known, `sampleTextureLod` "
         "samples at it (not on ESSL20)."},
    };

    // Each value adds only what differs beyond the renaming. The `mat` example checks out by hand.
    // The GL family takes (1, 2) and (3, 4) as columns, so (1, 0) times the matrix gives the dot
    // products with them, (1, 3). The HLSL family takes them as rows, and 1 * (1, 2) + 0 * (3, 4)
    // is (1, 2).
    text.renamed_types = {
        {"vec", "ZKSL has no bool vectors (`bvecN`)."},
        {"mat", "Square only. A matrix built from vectors or numbers takes them as columns on the GL family and as "
                "rows on the HLSL family, and `m[i]` is a column or a row alike. A product with a constant is the "
                "same everywhere; a product with a matrix built in the code differs between the families: "
                "`float2(1.0, 0.0) * float2x2(1.0, 2.0, 3.0, 4.0)` is (1, 3) on the GL family and (1, 2) on HLSL9, "
                "HLSL11 and PSSL (see [Constructors](#constructors), and the rows for a matrix built in the code in "
                "the table above)."},
        {"ivec", "ZKSL has no unsigned ints (`uint`, `uvecN`)."},
    };

    // Shared by the four renamed functions that compute a value, which are drawn to compare
    // results across targets.
    const char* const kDrawnBuiltIns = "tests/data/draw/builtins_renamed.xml";
    // Rows have two or three fields. `atan2`, `frac`, `lerp` and `rsqrt` carry `kDrawnBuiltIns`,
    // while the four sampling rows carry none and instead state the stage and the extension GLSL21
    // needs.
    text.renamed_functions = {
        {"atan2", "GLSL's `atan(y, x)` of two arguments, in the same order; `atan(x)` of one is ZKSL's too.",
         kDrawnBuiltIns},
        {"frac", "`x - floor(x)`.", kDrawnBuiltIns},
        {"lerp", "`lerp(a, b, t)`: `a + (b - a) * t`; `t` may be a `float` with vectors.", kDrawnBuiltIns},
        {"rsqrt", "`1 / sqrt(x)`.", kDrawnBuiltIns},
        {"sampleTexture",
         "The texture is `texture.<id>`, and its type (`2D`, `3D`, `CUBE`) picks the overload. Only the pixel stage "
         "samples."},
        {"sampleTextureGrad", "`sampleTextureGrad(t, c, dx, dy)`. GLSL21's text needs `GL_EXT_gpu_shader4`."},
        {"sampleTextureLod",
         "`sampleTextureLod(t, c, level)`, in the pixel stage only. GLSL21's text needs `GL_EXT_gpu_shader4`."},
        {"sampleTextureLodOffset",
         "`sampleTextureLodOffset(t, c, level, offset)`, the offset in whole texels. GLSL21's text needs "
         "`GL_EXT_gpu_shader4`."},
    };

    // Each row is a feature's name, a snippet and a probe, with no explanation and no target
    // field. Where the snippet is only a function's head (`mod`, `mul`, `texture2D`), the probe's
    // text after "$" supplies the body. Where the snippet is a node, the probe puts it at "$"
    // inside `PixelTextures`, `PixelOutput` or `VertexOutput`.
    text.target_features = {
        {"a 3D texture", "<node id=\"volume\" type=\"3D\"/>",
         Probe().PixelTextures("$").PixelCode(
             "void main()\n{\n    output.color = sampleTexture(texture.volume, float3(input.uv, 0.5));\n}\n")},
        {"two pixel outputs", "<node id=\"color\"/><node id=\"glow\"/>",
         Probe().PixelOutput("$").PixelCode(
             "void main()\n{\n    output.color = float4(input.uv, 0.0, 1.0);\n    output.glow = float4(1.0);\n}\n")},
        {"an `INT` vertex output", "<node id=\"n\" type=\"INT\" semantic=\"TEXTURE_COORDINATE\"/>",
         Probe()
             .VertexOutput("<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
                           "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>$")
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n"
                         "    output.n = 1;\n}\n")},
        {"a `BOOL` vertex output", "<node id=\"b\" type=\"BOOL\" semantic=\"TEXTURE_COORDINATE\"/>",
         Probe()
             .VertexOutput("<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
                           "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>$")
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n"
                         "    output.b = true;\n}\n")},
        {"bit-wise operators (`& | ^ ~ << >>` and their assignments)", "int bits = (int(input.uv.x) & 3) << 2;",
         Probe().PixelCode(kPixelStatement)},
        {"`input.instance_id` (vertex stage)", "output.position.x += float(input.instance_id);",
         Probe().VertexCode(kVertexStatement)},
        {"`input.vertex_id` (vertex stage)", "output.position.x += float(input.vertex_id);",
         Probe().VertexCode(kVertexStatement)},
        {"`input.face_direction` and `input.is_front_facing` (pixel stage)",
         "float side = input.is_front_facing ? input.face_direction : 0.0;", Probe().PixelCode(kPixelStatement)},
        {"a global array with an initializer list", "float weights[3] = {0.25, 0.5, 0.25};",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(weights[1]);\n}\n")},
        {"a global variable set from a call of a function", "float scale = twice(0.5);",
         Probe().PixelCode("float twice(float x)\n{\n    return x * 2.0;\n}\n$\nvoid main()\n{\n"
                           "    output.color = float4(scale);\n}\n")},
        {"a global variable set from a constant (`constants.`)", "float g = constants.tint.x;",
         Probe()
             .PixelConstants("<node id=\"tint\" type=\"FLOAT4\"/>")
             .PixelCode("$\nvoid main()\n{\n    output.color = float4(g);\n}\n")},
        {"`sampleTextureLodOffset` with an offset that is not constant",
         "float4 c = sampleTextureLodOffset(texture.image, input.uv, 0.0, int2(int(input.uv.x * 4.0), 0));",
         Probe().PixelTextures("<node id=\"image\" type=\"2D\"/>").PixelCode(kPixelStatement)},
        {"a write to a member of `input` (pixel stage)", "input.uv = input.uv * 2.0;",
         Probe().PixelCode(kPixelStatement)},
        {"a read of the `POSITION` output's `input` member (pixel stage)", "float4 p = input.position;",
         Probe().PixelCode(kPixelStatement)},
        {"a side effect in an operand of `&&`, `||` or `?:` that may be skipped, in a global variable's initializer",
         "int next = count > 0 ? count++ : 0;",
         Probe().PixelCode("int count = 0;\n$\nvoid main()\n{\n    output.color = float4(float(next));\n}\n")},
        {"a function named like a GLSL built-in function (`mod`)", "float mod(float x, float y)",
         Probe().PixelCode("$\n{\n    return x - y * floor(x / y);\n}\nvoid main()\n{\n"
                           "    output.color = float4(mod(input.uv.x, 0.5));\n}\n")},
        {"a function named like an HLSL function the texts call (`mul`)", "float4 mul(float4 v, float4x4 m)",
         Probe().PixelCode("$\n{\n    return v;\n}\nvoid main()\n{\n"
                           "    float4 v = float4(input.uv, 0.0, 1.0);\n    output.color = mul(v, float4x4(v, v, v, v));\n}\n")},
        {"a function named like a sampling function of GLSL (`texture2D`)", "float4 texture2D(float4 c)",
         Probe().PixelCode("$\n{\n    return c;\n}\nvoid main()\n{\n    output.color = texture2D(float4(input.uv, 0.0, 1.0));\n}\n")},
        {"a variable named like a function the text calls for another one, where that one is called (`mix`)",
         "float mix = 0.5;", Probe().PixelCode("void main()\n{\n    $\n    output.color = float4(lerp(0.0, 1.0, mix));\n}\n")},
        {"a variable `lerp` where `lerp` is called", "float lerp = 0.5;",
         Probe().PixelCode("void main()\n{\n    $\n    output.color = float4(lerp(0.0, 1.0, lerp));\n}\n")},
        {"a global variable named like a built-in function (`length`)", "float length = 0.5;",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(length);\n}\n")},
        {"a name that is a GLSL word (`filter`, `vec3`, `sampler2D`, ...: see below)", "float filter = 0.5;",
         Probe().PixelCode(kPixelStatement)},
        {"a name that is an HLSL word (`sampler`, `float4x3`, `half`, ...: see below)", "float sampler = 0.5;",
         Probe().PixelCode(kPixelStatement)},
        {"a name that begins like a macro of GLSL's compilers (`GL_ES`)", "float GL_ES = 0.5;",
         Probe().PixelCode(kPixelStatement)},
        {"an id of a vertex input, vertex output or pixel output that is an HLSL word (`point`)",
         "<node id=\"point\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>",
         Probe()
             .VertexOutput("<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>$")
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.point = input.uv;\n}\n")
             .PixelCode("void main()\n{\n    output.color = float4(input.point, 0.0, 1.0);\n}\n")},
    };

    // The message rows' second field is either 0 or one of these four, taken from `ShaderTool`'s
    // target constants under names the rows read by. No row below uses ESSL30, HLSL11 or PSSL
    // there.
    const int ESSL20_ONLY = ShaderTool::ESSL20;
    // Given to the message row where an `INT` vertex output is refused.
    const int GLSL21_ONLY = ShaderTool::GLSL21;
    // Given to the rows about reading `input.position` in the pixel stage, constants that differ
    // between the stages, nine pixel outputs, and `filter` as a name.
    const int GLSL31_ONLY = ShaderTool::GLSL31;
    // Given to the skipped-operand global initializer row and the `point` id row.
    const int HLSL9_ONLY = ShaderTool::HLSL9;
    // The literal one past 32 bits, in each place that reads an int.
    const char* const kUsesSeed = "$\nvoid main()\n{\n    output.color = float4(float(SEED));\n}\n";
    // Has no "$": the rows that use it bring `SEED` in through `Constants("$")` or `Define`, never
    // through the code text, so the literal is read only in those places.
    const char* const kSeedInMain = "void main()\n{\n    output.color = float4(float(SEED));\n}\n";
    // The statement declares `a` inside `main`, and the frame writes and reads `a[0]`, so the two
    // array-size rows differ only in the size.
    const char* const kSizedArray = "void main()\n{\n    $\n    a[0] = 1.0;\n    output.color = float4(a[0]);\n}\n";
    // 4294967296 is 2^32, one past 0xFFFFFFFF. 2147483648 is 2^31, whose 32 bits read as a signed
    // int are -2147483648, hence its own row. The `count` row gives only the constant, with no
    // code, so the size is met while the constants are read.
    text.literal_places = {
        {"the code", "int i = 4294967296;", Probe().PixelCode(kPixelStatement)},
        {"`#define`", "#define SEED 4294967296", Probe().PixelCode(kUsesSeed)},
        {"`#if`, `#elif`", "#if 4294967296 > 0", Probe().PixelCode(kMainIf)},
        {"an array size", "float a[4294967296];", Probe().PixelCode(kSizedArray)},
        {"an array size whose 32 bits are negative", "float a[2147483648];", Probe().PixelCode(kSizedArray)},
        {"a general constant", "<node id=\"SEED\" value=\"4294967296\"/>",
         Probe().Constants("$").PixelCode(kSeedInMain)},
        {"`-d`", "-dSEED=4294967296", Probe().Define("SEED", "4294967296").PixelCode(kSeedInMain)},
        {"`count`", "<node id=\"k\" type=\"FLOAT4\" count=\"4294967296\"/>", Probe().PixelConstants("$")},
    };

    // Each row is a snippet, a target field, the explanation and a probe that puts the snippet at
    // "$". Three rows have a description in parentheses instead: their probes carry the case
    // themselves (`PixelCodeUnended`, nine outputs written out, `WithoutInfo`). Some frames make
    // the fault: `#if QUALITY > 1` sits in `main` with no `#endif` after it, and a lone `#endif`
    // closes `main`.
    text.messages = {
        {"<node id=\"color/>", 0,
         "The file is no well-formed XML. The reader stops at the first fault, says what it expected there and "
         "the line where it noticed, which may lie past the mistake (here the quote missing after `color` is "
         "noticed in the next array), then shows the text from there on. Look at that line and the lines above "
         "it.",
         Probe().PixelOutput("$")},
        {"output.color = float4(w[k[0]]>0.5 ? 1.0 : 0.0);", 0,
         "The code stands in XML character data, which ends at the first `]]>`: here the one in `w[k[0]]>`, so "
         "the rest of the code reads as XML. Never write `]]>` in code; a blank is enough: `w[k[0]] > 0.5`.",
         Probe().PixelCode("void main()\n{\n    int k[2] = {1, 0};\n    float w[2] = {0.25, 0.75};\n    $\n}\n")},
        {"(a stage's code without the `]]>` that ends it)", 0,
         "The `<![CDATA[` before a stage's code has no `]]>` after it: end the code with `]]>` before its "
         "`</node>`.",
         Probe().PixelCodeUnended()},
        {"<node id=\"uv1\" semantic=\"TEXTURE_COORDINATE_1\"/>", 0,
         "The vertex inputs' semantics together make none of the vertex formats (here: no format has "
         "TEXTURE_COORDINATE_1). Use one of the formats' sets of semantics.",
         Probe().VertexInput("<node id=\"position\" semantic=\"POSITION\"/><node id=\"color\" semantic=\"COLOR\"/>"
                             "<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>$")},
        {"<node id=\"uv\" semantic=\"TEXCOORD0\"/>", 0,
         "The same for a semantic word that does not exist: the words are exact, in capitals.",
         Probe().VertexInput("<node id=\"position\" semantic=\"POSITION\"/><node id=\"color\" semantic=\"COLOR\"/>$")},
        {"<node id=\"fade\" type=\"FLOAT\"/>", 0,
         "A constant is a `FLOAT4`, an `INT4` or a matrix. Put a single value in the `x` of a `FLOAT4`.",
         Probe().PixelConstants("$")},
        {"<node id=\"wvp\" type=\"FLOAT4X4\" semantic=\"WORLD_VIEW_PROJECTION\"/>", 0,
         "Not one of the constant semantics.", Probe().VertexConstants("$")},
        {"<node id=\"image\" type=\"2d\"/>", 0, "The texture types are `2D`, `3D` and `CUBE`.",
         Probe().PixelTextures("$")},
        {"<node id=\"image\" type=\"2D\" address_u=\"REPEAT\"/>", 0,
         "Not one of the address modes; the filters are checked the same way.", Probe().PixelTextures("$")},
        {"<node id=\"volume\" type=\"3D\"/>", 0,
         "The file fails for every target, not only for ESSL20, and none of its outputs is kept, as with every "
         "refusal. Leave ESSL20 out with "
         "`<node id=\"target\" value=\"~ESSL20\"/>` in `info` (as `color_grade.xml` does), or give ESSL20 a file "
         "of its own.",
         Probe().PixelTextures("$").PixelCode(
             "void main()\n{\n    output.color = sampleTexture(texture.volume, float3(input.uv, 0.5));\n}\n")},
        {"float SCALE = 1.0;", 0,
         "Here the file has a general constant `SCALE`, which replaces the word `SCALE` everywhere in the code, "
         "so the line reads `float 2.000000 = 1.0;`. The same happens to a member (`output.SCALE`) or a parameter "
         "of that name: keep the constants' names apart, for example in capitals.",
         Probe().Constants("<node id=\"SCALE\" value=\"2.0\"/>").PixelCode(kPixelStatement)},
        {"#ifdef MOBILE", 0,
         "The preprocessor has `#if`, `#elif`, `#else`, `#endif`, `#define` and `#include` only: write "
         "`#if defined(MOBILE)`. Any other `#` line, `#pragma` too, is a syntax error.",
         Probe().PixelCode("$\n#endif\nvoid main()\n{\n    output.color = float4(1.0);\n}\n")},
        {"#define SCALE 3.0", 0,
         "A name defined already (here by a general constant) cannot be defined again, and names beginning with "
         "`_` cannot be defined at all.",
         Probe().Constants("<node id=\"SCALE\" value=\"2.0\"/>").PixelCode(
             "$\nvoid main()\n{\n    output.color = float4(SCALE);\n}\n")},
        {"#define FULL_TURN (_PI * 2.0)", 0,
         "`_PI`, `_HALF_PI` and `_TWO_PI` are float literals for the code only, and a name nothing defines (a "
         "variable's) is no number to the preprocessor either: a `#define` may stand for such a name alone "
         "(`#define TAU _TWO_PI`), but not compute with it. Compute in the code (`float full_turn = _PI * 2.0;`) "
         "or write the number (`#define FULL_TURN 6.2831853072`).",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(FULL_TURN);\n}\n")},
        {"<node id=\"BIAS\" value=\"0,5\"/>", 0,
         "A value that begins as a number must be one number as the code writes it: a point, not a comma "
         "(`0.5`), no sum, nothing after the digits (`5f` is not a float: write `5.0`), no 8 or 9 after a leading "
         "`0`. A value that begins otherwise is a text.",
         Probe().Constants("$")},
        {"#define SEED 0x9E3779B97F4A7C15", 0,
         "An int takes 32 bits in the code and in the preprocessor alike: up to `0xFFFFFFFF` (-1). A 64-bit "
         "constant pasted from C is refused wherever it stands, as a general constant and a `-d` too. Keep the "
         "32 bits the shader needs (`0x7F4A7C15`).",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(float(SEED));\n}\n")},
        {"#if QUALITY > 1", 0,
         "An `#if` without its `#endif`. The message stands at the end of the source, not at the `#if`: look "
         "for the `#if` whose `#endif` is missing.",
         Probe().PixelCode("void main()\n{\n$\n    output.color = float4(1.0);\n}\n")},
        {"#endif", 0, "An `#endif` with no `#if` open; a lone `#else` or `#elif` is refused the same way, by its "
                      "own word.",
         Probe().PixelCode("void main()\n{\n    output.color = float4(1.0);\n$\n}\n")},
        {"#include \"lighting.zksl\"", 0,
         "Includes nest at most as deep as the message says; deeper, here in a file that includes itself, is "
         "refused at the include that goes too deep.",
         Probe()
             .File("lighting.zksl", "#include \"lighting.zksl\"\n")
             .PixelCode("$\nvoid main()\n{\n    output.color = float4(1.0);\n}\n")},
        {"#include \"common/lighting.zksl\"", 0,
         "No file at that path, which is taken from the folder of the file that includes it (for a stage's code, "
         "the Shader XML's), not from the folder the tool is run in.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(1.0);\n}\n")},
        {"float4 c = texture2D(texture.image, input.uv);", 0,
         "ZKSL has its own names for what the target languages spell differently: `sampleTexture`, `lerp`, "
         "`frac`, `atan2`, `rsqrt`.",
         Probe().PixelTextures("<node id=\"image\" type=\"2D\"/>").PixelCode(kPixelStatement)},
        {"float4 c = texture.image.Sample(input.uv);", 0,
         "Textures have no methods: write `sampleTexture(texture.image, input.uv)`. A `syntax error` may follow "
         "the same line.",
         Probe().PixelTextures("<node id=\"image\" type=\"2D\"/>").PixelCode(kPixelStatement)},
        {"float4 c = constants.fade;", 0,
         "Here `fade` is a vertex constant, which the pixel stage does not see: each stage reads only the "
         "constants of its own array. Declare it in `pixel_constants` too, or hand it on as a vertex output. "
         "The same message comes when the array's id is misspelt (below).",
         Probe().VertexConstants("<node id=\"fade\" type=\"FLOAT4\"/>").PixelCode(kPixelStatement)},
        {"float4 c = sampleTexture(texture.image, float3(input.uv, 0.0));", 0,
         "No overload takes these arguments: a 2D texture is sampled with a `float2`.",
         Probe().PixelTextures("<node id=\"image\" type=\"2D\"/>").PixelCode(kPixelStatement)},
        {"float3 s = step(0.5, input.uv.xyx);", 0,
         "A built-in function takes one type T for all its T parameters (see [Built-in "
         "functions](#built-in-functions)): a scalar is not spread over a vector, as the target languages would. "
         "Write the scalar as a vector of the other argument's size: `step(float3(0.5), input.uv.xyx)`.",
         Probe().PixelCode(kPixelStatement)},
        {"int i = 1.5;", 0,
         "The message names neither side's type: compare them. Here a float goes into an int: only an int is made "
         "a float on its own; the other way, write `int(1.5)`.",
         Probe().PixelCode(kPixelStatement)},
        {"float4 c = input.uv.xyx;", 0,
         "The same for a vector of another size, here a `float3` into a `float4`: a vector is neither filled up "
         "nor cut on its own. Write `float4(input.uv.xyx, 1.0)`, or `.xyz` to take three components.",
         Probe().PixelCode(kPixelStatement)},
        {"float2 v = input.uv.xg;", 0,
         "A swizzle takes its letters from one set, `xyzw` or `rgba`; `xg` mixes the two. Write `.xy` or `.rg`. "
         "The same message comes for a letter the vector does not have (`input.uv.z`).",
         Probe().PixelCode(kPixelStatement)},
        {"input.uv = input.uv * 2.0;", 0,
         "Here in the vertex stage, whose inputs are read only, as are the constants, `const` variables and the "
         "special inputs: copy the value into a variable of your own and change that (`float2 uv = input.uv * "
         "2.0;`). In the pixel stage the GL family refuses writing an input too (\"writing to 'input.uv' is not "
         "supported.\"), though the HLSL family takes it: copy it there as well.",
         Probe().VertexCode(kVertexStatement)},
        {"float2 v = float2(input.uv, 1.0);", 0,
         "A constructor, which the message calls a function, takes as many components as its type holds, or a "
         "single scalar for all of them (`float4(1.0)`): here three for a `float2`. Leave out what is too many, "
         "or construct the larger type (`float3(input.uv, 1.0)`).",
         Probe().PixelCode(kPixelStatement)},
        {"float3 v = constants.rotation * input.uv.xyy;", 0,
         "A matrix is multiplied by a vector from the left only: write `input.uv.xyy * constants.rotation`, as "
         "positions are written `input.position * constants.world_view_projection`.",
         Probe().PixelConstants("<node id=\"rotation\" type=\"FLOAT3X3\"/>").PixelCode(kPixelStatement)},
        {"float r = input.uv.x % 0.5;", 0, "`%` takes ints; for floats write `x - y * floor(x / y)`.",
         Probe().PixelCode(kPixelStatement)},
        {"float f = count ? 1.0 : 0.0;", 0,
         "The condition of `?:` is a `bool`, never an `int` (which `if` and the loops take): write `count != 0 ? "
         "1.0 : 0.0`. A message for the `=` follows on the same line.",
         Probe().PixelCode("void main()\n{\n    int count = int(input.uv.x * 4.0);\n    $\n"
                           "    output.color = float4(f);\n}\n")},
        {"float w[2] = {1, 0.5};", 0,
         "In an initializer list every item must have the list's type: write `1.0`.",
         Probe().PixelCode(kPixelStatement)},
        {"float r = w[TAPS + 1];", 0,
         "Here after `#define TAPS 2`, with `float w[3]`. An index made of int literals, parentheses and `+ - * / "
         "%` is worked out as the code's 32-bit ints and checked against the size of the array, vector or matrix, "
         "as the targets' compilers check it; a `/` or `%` by 0 in it is refused with "
         "\"division by zero.\". An index that reads a variable or a `const` is not checked: keep it inside the "
         "array yourself.",
         Probe().PixelCode("#define TAPS 2\nvoid main()\n{\n    float w[3];\n    w[0] = 0.25;\n    w[1] = 0.5;\n"
                           "    w[2] = 0.25;\n    $\n    output.color = float4(r);\n}\n")},
        {"struct Light { float4 color; };", 0,
         "ZKSL has no structures; the other reserved words (`in`, `out`, `inout`, `uint`, `bool2`, ...) are refused "
         "the same way.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(1.0);\n}\n")},
        {"float do = 1.0;", 0,
         "A ZKSL keyword (here `do`; see [Statements](#zksl)) or type name cannot be a name, and the message says "
         "no more: look at the names on the line.",
         Probe().PixelCode(kPixelStatement)},
        {"static const float SCALE = 2.0;", 0,
         "ZKSL has no `static`, nor any qualifier but `const`: write `const float SCALE = 2.0;`, in a function or "
         "outside.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(1.0);\n}\n")},
        {"highp float d = 1.0;", 0,
         "ZKSL has no precision qualifiers (`highp`, `mediump`, `lowp`; a `precision` line is a `syntax error`): "
         "each stage has the precision its target declares (see [Precision](#what-a-3d-pass-must-know-of-the-"
         "targets)). Leave the word out.",
         Probe().PixelCode(kPixelStatement)},
        {"float total(float w[3]) { return w[0] + w[1] + w[2]; }", 0,
         "An array cannot be a parameter, and the message, at the `[`, says no more. Hand the elements over one "
         "by one, or declare the array outside the functions (without an initializer list, for ESSL20) and read "
         "it in the function.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(1.0);\n}\n")},
        {"float4 shade(Texture2D image, float2 uv)", 0,
         "A texture cannot be handed to a function: its type is no type of a parameter or a variable. Sample it "
         "in the function by its own name (`sampleTexture(texture.image, uv)`: `texture.` can be used in every "
         "function), or sample it in the caller and hand the colour over. A `syntax error` follows on the same "
         "line.",
         Probe()
             .PixelTextures("<node id=\"image\" type=\"2D\"/>")
             .PixelCode("$\n{\n    return sampleTexture(image, uv);\n}\nvoid main()\n{\n"
                        "    output.color = shade(texture.image, input.uv);\n}\n")},
        {"const float w[2] = {0.25, 0.75};", 0,
         "`const` arrays are refused: leave out `const`. An array with an initializer list is set in the code "
         "then (on ESSL20 element by element).",
         Probe().PixelCode(kPixelStatement)},
        {"float d = ddx(input.uv.x);", 0,
         "ZKSL has no derivative functions (`ddx`, `ddy`, `dFdx`, `dFdy`, `fwidth`) and no query of a texture's "
         "size: hand a texture's size, or one texel's, in as a constant (a `FLOAT4` of `pixel_constants`).",
         Probe().PixelCode(kPixelStatement)},
        {"float4 c = sampleTexture(texture.image, input.uv);", 0,
         "Here in the vertex stage, which has no `texture.`: textures are the pixel stage's. Sample in the pixel "
         "stage, or hand the value in as a constant.",
         Probe().PixelTextures("<node id=\"image\" type=\"2D\"/>").VertexCode(kVertexStatement)},
        {"<array id=\"pixel_constant\"><node id=\"tint\" type=\"FLOAT4\"/></array>", 0,
         "The array's id is misspelt (`pixel_constant` for `pixel_constants`). An array the tool does not know "
         "is ignored without a word, so the constants are not there; the message comes from the first use of "
         "one (here `output.color = constants.tint;`). Check the array's id before the constant's.",
         Probe()
             .ExtraArray("pixel_constant", "<node id=\"tint\" type=\"FLOAT4\"/>")
             .PixelCode("void main()\n{\n    output.color = constants.tint;\n}\n")},
        {"float2 uv() { return input.uv; }", 0,
         "`input` and `output` exist in `main` only: hand what a function needs to it as parameters. "
         "`constants.` and `texture.` can be used in every function.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(uv(), 0.0, 1.0);\n}\n")},
        {"float4 n = float4(input.normal, 0.0);", 0,
         "The pixel stage's `input` holds the vertex outputs, not the vertex inputs: add a vertex output and set "
         "it in the vertex stage.",
         Probe().PixelCode(kPixelStatement)},
        {"output.position = input.position;", 0,
         "Every vertex output must be set in the vertex stage's `main` (here `uv` is not).",
         Probe().VertexCode("void main()\n{\n    $\n}\n")},
        {"float4 color = float4(input.uv, 0.0, 1.0);", 0,
         "Every pixel output must be set in the pixel stage's `main` (here the colour goes to a variable instead).",
         Probe().PixelCode("void main()\n{\n    $\n}\n")},
        {"output.color = input.position;", GLSL31_ONLY,
         "The vertex stage writes its `POSITION` output to the target's own position, which the GL family and "
         "HLSL9 do not hand to the pixel stage; HLSL11 and PSSL give the pixel's window position there. Hand on "
         "what the pixel stage needs in a `TEXTURE_COORDINATE` output.",
         Probe().PixelCode("void main()\n{\n    $\n}\n")},
        {"<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITON\"/>", 0,
         "None of the vertex outputs has the semantic `POSITION` (an unknown word, here a misspelt one, makes a "
         "texture coordinate), so the vertex stage would place nothing on the screen.",
         Probe()
             .VertexOutput("$<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>")
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n}\n")},
        {"<node id=\"position\" type=\"FLOAT3\" semantic=\"POSITION\"/>", 0,
         "The `POSITION` output is the clip-space position, of four components on every target: declare it "
         "`FLOAT4` and write its `w` too (`float4(p, 1.0)` for a point `p`). The message gives the type the file "
         "declares.",
         Probe()
             .VertexOutput("$<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>")
             .VertexCode("void main()\n{\n    output.position = input.position.xyz;\n    output.uv = input.uv;\n}\n")},
        {"float fade(float x) { return x > 0.1 ? fade(x * 0.5) : x; }", 0,
         "A function calls itself, here directly; a cycle through other functions is refused the same way, at "
         "the call that closes it. No target runs recursion: write a loop.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(fade(input.uv.x));\n}\n")},
        {"float scaled(float x) { float y = x * 0.5; }", 0,
         "A function of a result type hands its value back with `return` and the value; this one has no "
         "`return` at all. End it with one (here `return x * 0.5;`); only a `void` function goes without.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(scaled(input.uv.x));\n}\n")},
        {"int shade(float x) { return 1; }", 0,
         "Overloads differ in their parameters, not in their result alone: this one has the parameters of the "
         "`float shade(float x)` above it, so it defines that function again. Give it another name.",
         Probe().PixelCode("float shade(float x)\n{\n    return x;\n}\n$\nvoid main()\n{\n"
                           "    output.color = float4(shade(0.5));\n}\n")},
        {"discard;", 0, "`discard` belongs to the pixel stage.", Probe().VertexCode(kVertexStatement)},
        {"return;", 0, "`main` ends at its end; use `if` and `else` around what is to be left out.",
         Probe().PixelCode("void main()\n{\n    output.color = float4(input.uv, 0.0, 1.0);\n    $\n}\n")},
        {"<array id=\"pixel_output\"></array>", 0, "Every file writes at least one colour.",
         Probe().PixelOutput("")},
        {"float4 c = sampleTextureLod(texture.image, input.uv, 0.0);", ESSL20_ONLY,
         "The target has no such function (see the table of built-in functions). Give the target a source of its "
         "own (`target` on the source), or leave it out of the file.",
         Probe().PixelTextures("<node id=\"image\" type=\"2D\"/>").PixelCode(kPixelStatement)},
        {"float weights[3] = {0.25, 0.5, 0.25};", ESSL20_ONLY,
         "ESSL20 cannot set an array outside the functions from an initializer list (see [what each target "
         "takes](#what-each-target-takes)). Declare it there without the list and set its elements in `main`, "
         "which ESSL20 takes, or declare it with its list inside the function that reads it. The message names "
         "no line: look for `= {` outside the functions.",
         Probe().PixelCode("$\nvoid main()\n{\n    output.color = float4(weights[1]);\n}\n")},
        {"float g = constants.tint.x;", ESSL20_ONLY,
         "ESSL20 and ESSL30 set a global variable from constant expressions only, and a value read from "
         "`constants.` is none (see [what each target takes](#what-each-target-takes)): declare the variable "
         "without it and set it in `main`, or read the constant where the value is needed. The message names no "
         "line: look at the globals' initializers.",
         Probe()
             .PixelConstants("<node id=\"tint\" type=\"FLOAT4\"/>")
             .PixelCode("$\nvoid main()\n{\n    output.color = float4(g);\n}\n")},
        {"int next = count > 0 ? count++ : 0;", HLSL9_ONLY,
         "A global variable's initializer, where the HLSL family cannot make an operand that the result may not "
         "need run only when it does (see [ZKSL](#zksl)): declare the variable without it and set it in `main`. "
         "The message names the operator, at its place.",
         Probe().PixelCode("int count = 0;\n$\nvoid main()\n{\n    output.color = float4(float(next));\n}\n")},
        {"<node id=\"n\" type=\"INT\" semantic=\"TEXTURE_COORDINATE\"/>", GLSL21_ONLY,
         "GLSL21 and ESSL20 hand on floats only: hand on a float and turn it back with `int()`. A `BOOL` output "
         "is refused the same way on every GL target.",
         Probe()
             .VertexOutput("<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
                           "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>$")
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n"
                         "    output.n = 1;\n}\n")},
        {"<node id=\"point\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>", HLSL9_ONLY,
         "HLSL9, HLSL11 and PSSL write the ids of the vertex inputs, vertex outputs and pixel outputs as they "
         "stand, as members of their structures, where a name the target refuses (see [Names each target "
         "refuses](#names-each-target-refuses)) cannot stand either: choose another id. A vertex input and a pixel "
         "output are refused alike, and on the GL family an id that holds `__`.",
         Probe()
             .VertexOutput("<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>$")
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.point = input.uv;\n}\n")
             .PixelCode("void main()\n{\n    output.color = float4(input.point, 0.0, 1.0);\n}\n")},
        {"<node id=\"tint color\" type=\"FLOAT4\"/>", 0,
         "An id is the name the code uses, and every text declares it whether the code uses it or not: write it "
         "of letters, digits and `_` only, at most 128 characters. The message names the id's kind (\"vertex "
         "input\", \"shader constant\", \"vertex output\", \"pixel texture\", \"pixel output\").",
         Probe().PixelConstants("$")},
        {"<node id=\"for\" type=\"FLOAT4\"/>", 0,
         "ZKSL's own words (its keywords, types and reserved words) cannot follow `constants.`, `input.`, "
         "`output.` or `texture.`: choose another id (see [Ids](#ids)).",
         Probe().PixelConstants("$")},
        {"<node id=\"face_direction\" type=\"FLOAT\" semantic=\"TEXTURE_COORDINATE\"/>", 0,
         "The pixel stage's `input.face_direction` is its special input, so the vertex output could never be "
         "read: choose another id. A vertex input named `instance_id` or `vertex_id` is refused the same way; "
         "the other stage's special names are free (see [Ids](#ids)).",
         Probe()
             .VertexOutput("<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
                           "<node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>$")
             .VertexCode("void main()\n{\n    output.position = input.position;\n    output.uv = input.uv;\n"
                         "    output.face_direction = 0.5;\n}\n")},
        {"<node id=\"texture\" type=\"FLOAT4\"/>", 0,
         "Here in a revision 2 file, whose code names its constants as they stand (`tint` for `constants.tint`), "
         "beside ZKSL's own `input`, `output` and `texture`: choose another id, or write revision 3, whose "
         "constants are members of `constants` (see [Ids](#ids)).",
         Probe().Info("<node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"2\"/>").PixelConstants("$")},
        {"<node id=\"wind\" type=\"FLOAT4X4\"/>", GLSL31_ONLY,
         "Here among the pixel constants, with a `FLOAT4` `wind` among the vertex constants. On the GL family "
         "both stages make one program with one constant of each name: declare a constant of both stages alike "
         "(the same type and count), or give the two their own ids. The HLSL family and PSSL take the file.",
         Probe().VertexConstants("<node id=\"wind\" type=\"FLOAT4\"/>").PixelConstants("$")},
        {"(nine nodes in `pixel_output`)", GLSL31_ONLY,
         "A target binds at most eight pixel outputs, HLSL9 and ESSL30 four; ESSL20 and GLSL21 one (\"does not "
         "support multiple pixel outputs.\"). The message gives the target's limit and the file's number.",
         Probe().PixelOutput("<node id=\"c0\"/><node id=\"c1\"/><node id=\"c2\"/><node id=\"c3\"/>"
                             "<node id=\"c4\"/><node id=\"c5\"/><node id=\"c6\"/><node id=\"c7\"/>"
                             "<node id=\"c8\"/>")},
        {"float filter = 0.5;", GLSL31_ONLY,
         "The name is a word of the target's language (see [Names each target refuses]"
         "(#names-each-target-refuses)): choose another. The message stands where the name is declared, as a "
         "variable, a parameter or a function.",
         Probe().PixelCode(kPixelStatement)},
        {"float floor = 1.5;", 0,
         "The target's compiler would take the name for the variable where the text calls the function of that "
         "name (here `floor(floor)`, which ZKSL reads as a call of `floor`); the message stands at the call. "
         "Rename the variable. The same holds for the names the texts call for other ZKSL names (see [Names each "
         "target refuses](#names-each-target-refuses)): `float mix` where `lerp` is called fails on the GL family.",
         Probe().PixelCode("void main()\n{\n    $\n    output.color = float4(floor(floor));\n}\n")},
        {"float shade = 0.5;", 0,
         "A global variable and a function of the file have one name, which the texts declare in one scope: "
         "rename one of them.",
         Probe().PixelCode("$\nfloat shade(float x)\n{\n    return x;\n}\nvoid main()\n{\n"
                           "    output.color = float4(shade(0.5));\n}\n")},
        {"<node id=\"target\" value=\"~ESSL20\"/>", ESSL20_ONLY,
         "The file leaves out every target asked for. It is skipped, and counts as translated.",
         Probe().Info("<node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/>$")},
        {"<node id=\"revision\" value=\"1\"/>", 0, "Write version 2, revision 3.",
         Probe().Info("<node id=\"version\" value=\"2\"/>$")},
        {"(no `info` array)", 0,
         "Without `info` the file is no Shader XML: it is skipped, and counts as translated.",
         Probe().WithoutInfo()},
    };
    // The filled GuideText, handed to `GetGuideText`'s static as its initializer.
    return text;
}

}  // namespace

// The one way into the guide's text for the rest of the program. Each call returns the same const
// object, built on the first call, so callers share it and cannot change it.
const GuideText& GetGuideText() {
    // A function-local static: C++ runs `MakeGuideText` once, on the first call, even when several
    // threads call at once, and the object lives until the program ends, so the returned reference
    // never dangles.
    static const GuideText text = MakeGuideText();
    return text;
}

}  // namespace ShaderGuide
