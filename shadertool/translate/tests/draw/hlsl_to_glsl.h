// Turns a translated HLSL9, HLSL11 or PSSL pair into GLSL 4.50 that a GL
// driver draws: glslangValidator's HLSL front end reads each stage into
// SPIR-V, and spirv-cross writes that out as GLSL. What the texts compute is
// therefore what an HLSL front end reads in them, with one exception that
// no drawing this way can check: glslang reads an int % as SPIR-V's OpSMod
// (the remainder takes the sign of the right operand, where HLSL's takes
// the left one's), and spirv-cross writes OpSMod as GLSL's %, which leaves
// a negative operand's remainder undefined.
//
// spirv-cross writes every value into a temporary of its own
// (--force-temporary). Left to forward expressions into the places that
// use them, it writes a loop's update of a variable before a value that
// reads the variable's old value: from glslang's SPIR-V of
//     float v = -1.625;
//     for (int i = 0; v != 9.0 && i < 4; i++)
//         v = constants.f[i].x;
// it writes `i++;` and then `v = constants.f[i].x;`, and a for loop's
// step `i += n[k--].x == 1 ? 1 : 2` reads n[k - 1]; the SPIR-V is right.
//
// Seven things are set right on the way, none of which changes what a text
// computes:
// - PSSL's own names become HLSL's (its constant buffer keyword, semantics
//   and two sampling methods), as the shader author's guide renames them.
// - HLSL9's vertex stage writes its position with Shader Model 3's output
//   semantic POSITION, which glslang does not take as the position (not even
//   with --hlsl-dx9-compatible); it is read as SV_Position.
// - HLSL9's pixel stage reads the face as VFACE, a float that is positive
//   on a front face, and PSSL as a float of S_FRONT_FACE; glslang takes
//   neither as the front face (VFACE becomes an input no stage writes). Both
//   are read from SV_IsFrontFace, as 1 on a front face and -1 on a back one.
// - HLSL9 declares its samplers without a type, and glslang takes each for
//   a 2D one; each is declared with the type of its texture.
// - glslang numbers a stage's inputs and outputs by their order in each
//   structure and takes no notice of their semantics, where Direct3D links
//   a pixel input to the vertex output of its semantic. The locations are
//   set again from the semantics, so each pixel input reads the vertex
//   output of its semantic, and a matrix takes a location per row from its
//   own, as it takes a register per row in Direct3D: texts whose registers
//   overlap (a float3x3 at TEXCOORD0 and a float2 at TEXCOORD1) give two
//   outputs one location, which the driver refuses to link, as a Direct3D
//   compiler refuses them. The constant blocks of the two stages, which
//   spirv-cross names alike, get a name per stage.
// - glslang's HLSL front end defines GLSL's macros, which no HLSL
//   compiler does: the texts' names that begin with GL_ are undefined in
//   front of them (UndefineGLSLMacros).
// - spirv-cross keeps the texts' names, and renames those GLSL 4.50
//   reserves, but not four that Mesa still refuses (GLSL 1.30 to 1.50
//   reserved them): image1DShadow, image2DShadow and their arrays get a
//   trailing underscore, and so does every name that begins with GL_,
//   which Mesa may define as a macro (GL_EXT_gpu_shader4).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ShaderTool {
namespace draw {

// Empty when glslangValidator and spirv-cross can be run; else what is
// missing, with the package that brings it.
std::string FindHLSLConverters();

struct GLSLPair {
    std::string vertex;
    std::string pixel;
};

struct SamplerKind {
    std::string id;
    int kind = 0;  // TextureKind: 2D, 3D, cube
};

// `samplers` are the Shader XML's textures. On failure `text_refused`,
// when given, says whether glslang or spirv-cross refused a text (rather
// than the scratch files failing).
bool ConvertHLSLPair(int target, const std::string& vertex, const std::string& pixel,
                     const std::vector<SamplerKind>& samplers, GLSLPair* pair, std::string* error,
                     bool* text_refused = nullptr);

// The text steps on their own, for tests.
std::string RenamePSSLToHLSL(const std::string& text);
std::string ReadSM3VertexPositionAsSVPosition(const std::string& text);
std::string TypeSM3Samplers(const std::string& text, const std::vector<SamplerKind>& samplers);
// Replaces `declaration` of the face in a pixel text by SV_IsFrontFace, and
// every read of it by 1 or -1.
std::string ReadFacingAsFrontFace(const std::string& text, const std::string& declaration);
// The locations of the varyings of an HLSL pair, by the semantics of the
// members of its VertexOutput and PixelInput structures: TEXCOORDn at n,
// COLORn at n past every texture coordinate's rows.
struct VaryingLocations {
    std::map<std::string, int> vertex_outputs;  // by id
    std::map<std::string, int> pixel_inputs;    // by id
    int first_free = 0;                         // past every place above
};
VaryingLocations LocateVaryings(const std::string& vertex_hlsl, const std::string& pixel_hlsl);
// Rewrites `layout(location = N)` of the stage's varyings (vertex outputs
// named "_entryPointOutput_<id>", pixel inputs named "input_<id>") to the
// location of <id>, and appends `suffix` to the name of every uniform
// block.
std::string MatchInterface(const std::string& glsl, bool vertex_stage, const VaryingLocations& locations,
                           const char* suffix);
// Renames, as whole words, the names Mesa refuses in GLSL 4.50 that
// spirv-cross passes on.
std::string RenameNamesMesaReserves(const std::string& glsl);

}  // namespace draw
}  // namespace ShaderTool
