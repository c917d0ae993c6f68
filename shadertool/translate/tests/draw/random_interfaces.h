// Random Shader XML interfaces: vertex inputs of every vertex format,
// vertex outputs of every type of the Shader XML's type table with every
// semantic, in random order and number (at most kMaximumVertexOutputRows
// rows, a FLOATnXn counting n), one to ten pixel outputs, constants of
// every type a constant may have, arrays among them, in one stage or both
// (declared alike, or each stage with its own type or count), and textures
// of each kind, named by plain ids, by words of the languages the targets
// write (language_words.h), ZKSL's own among them, by the names of the
// stages' special inputs, or by an id another of the file's lists holds
// (a constant, a texture and a pixel output all named `c`). Now and then a
// vertex output is named `instance_id` or `vertex_id`, which the pixel
// stage reads as that output, and now and then the POSITION output is of
// another type than FLOAT4.
//
// Each file's code reads every input, constant and texture and writes
// every output: each vertex output's components are sums of the vertex
// inputs' and constants' components with weights of its own, and each
// pixel output's of the vertex outputs', the pixel constants' and the
// texture samples'. Every sum is affine in the pixel's place, so that what
// a pixel draws is known exactly; where the families' inputs differ (the
// texture coordinate's and the bitangent's direction, the rows of a
// texture), so do the values each family must draw. A matrix is written
// with rows equal to its columns, as the families lay out a matrix made of
// components the other way round. Int outputs sum whole constants, so that
// every vertex of a triangle hands on the same int.
//
// The file expects every refusal the tool makes for such an interface on
// exactly its targets, with its words, from the rules as the shader
// author's guide states them, written in the test and not asked of the
// tool: the reader's (an id that begins with "_", a vertex format that is
// none of the formats); the interface's on every target (an id that is a
// word of ZKSL, a vertex input or vertex output named like its reader's
// special input, a POSITION output that is no FLOAT4); the targets'
// capabilities (several pixel outputs, more than a target binds, 3D
// textures); the ids each target cannot write as it writes them (the HLSL
// family writes the ids of vertex inputs, vertex outputs and pixel outputs
// bare, and refuses its languages' words, its texts' own names and its
// sized type names; the GL family refuses "__");
// a constant the stages declare otherwise on the GL family, which declares
// it once for both; and the vertex output types (ints where a dialect has
// no int varyings, BOOL on the GL family). A file with a BOOL output
// leaves the HLSL family out: no compiler here says whether it may be
// interpolated there, and the drawing's converter cannot take it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ShaderTool {
namespace draw {

constexpr int kMaximumVertexOutputRows = 8;
constexpr int kMaximumPixelOutputs = 10;

// A value at a pixel on one family: c + x * X + y * Y, where X and Y are
// the pixel centre's place in clip space (X from -1 at the left to 1 at the
// right, Y from -1 at the bottom to 1 at the top).
struct Affine {
    double c = 0, x = 0, y = 0;
    double At(double X, double Y) const { return c + x * X + y * Y; }
    bool Varies() const { return x != 0 || y != 0; }
};

// What the GL family draws, and what the HLSL family and PSSL do.
struct FamilyValue {
    Affine gl, d3d;
};

struct InterfaceInput {
    std::string id;
    int semantic = 0;  // the row of kVertexInputSemantics
};

struct InterfaceOutput {
    std::string id;
    int type = 0;       // the row of kVariableTypes
    int semantic = -1;  // the row of kVertexOutputSemantics; -1 for none written
    std::vector<std::string> slots;  // the components' expressions, row by row
    std::vector<FamilyValue> values;  // and their values
};

struct InterfaceConstant {
    std::string id;
    int type = 0;        // the row of kVariableTypes
    int count = 1;
    int semantic = -1;   // the row of kConstantSemantics; -1 for none
    bool vertex = false, pixel = false;  // the stages that declare it
    std::vector<double> values;  // as the `set` mark gives them
};

struct InterfaceTexture {
    std::string id;
    int kind = 0;  // the row of kTextureTypes
    int modes[6] = {-1, -1, -1, -1, -1, -1};  // address u, v, w rows of kAddressModes, then filters; -1 missing
};

struct PixelOutput {
    std::string id;
    std::vector<std::string> channels;  // expressions
    std::vector<FamilyValue> values;
};

struct RandomInterface {
    int targets = 0;  // the file's target list
    std::vector<InterfaceInput> inputs;
    std::vector<InterfaceOutput> outputs;  // one POSITION output among them, a FLOAT4 but now and then
    std::vector<InterfaceConstant> constants;
    std::vector<InterfaceTexture> textures;
    std::vector<PixelOutput> pixel_outputs;
    std::vector<std::string> vertex_code, pixel_code;  // the lines of each stage's main
    // Pixels whose values the file expects, as (x, y) from the top-left.
    std::vector<std::pair<int, int>> pixels;
    int word_ids = 0, plain_ids = 0;
};

// What a file holds, for the reach of a run.
struct InterfaceReach {
    int files = 0;
    std::vector<int> formats;       // files per vertex format (kVertexFormats order)
    std::vector<int> output_types;  // outputs per type row
    std::vector<int> output_semantics;  // outputs per semantic row, then outputs without one
    std::vector<int> pixel_outputs;  // files per count, 1 to kMaximumPixelOutputs
    std::vector<int> constant_types;  // constants per type row
    int constant_arrays = 0, constants_of_both_stages = 0, transform_constants = 0;
    int constants_declared_otherwise = 0;  // ids the stages declare with another type or count
    std::vector<int> texture_kinds;  // textures per kind row
    int word_ids = 0, plain_ids = 0;
    int zksl_word_ids = 0, special_ids = 0;  // ids that are ZKSL's words, or name a special input
    int special_outputs_read = 0;  // vertex outputs named instance_id or vertex_id the pixel stage reads
    int ids_of_several_lists = 0;  // ids that more than one of a file's lists holds
    int matrix_before_its_semantic = 0;  // a matrix output before another output of its semantic
    int positions_of_other_types = 0;  // POSITION outputs that are no FLOAT4
    int refused = 0;  // file and target pairs that must refuse
    int drawn = 0;    // file and target pairs that must draw

    void Add(const RandomInterface& file);
    std::string Text() const;
};

class InterfaceGenerator {
public:
    explicit InterfaceGenerator(uint32_t seed);

    RandomInterface Next();

private:
    std::mt19937 random;
    std::vector<std::string> words;     // the words an id may be
    std::vector<std::string> specials;  // the names of the stages' special inputs
    std::vector<std::string> ids_so_far;  // of the file, in every list
    RandomInterface* ids = nullptr;  // the file whose ids are counted
    bool for_small_targets = false;

    int Below(int n);
    bool Chance(int percent) { return Below(100) < percent; }
    bool Untaken(const std::string& id, const std::vector<std::string>& taken) const;
    std::string Id(const char* plain_prefix, int index, int word_percent, std::vector<std::string>* taken,
                   bool from_other_lists = true);
    void ChooseInputs(RandomInterface* file, int word_percent);
    void ChooseOutputs(RandomInterface* file, int word_percent);
    void ChooseConstants(RandomInterface* file);
    InterfaceConstant Redeclared(InterfaceConstant& vertex, const std::vector<int>& types);
    void ChooseTextures(RandomInterface* file);
    void ChoosePixelOutputs(RandomInterface* file, int word_percent);
    void RetypePosition(RandomInterface* file);
    void SpoilOneThing(RandomInterface* file);
};

// The refusals `target` must make of the file, each the words of one
// message: empty where it must draw the file (or the file leaves it out).
std::vector<std::string> ExpectedRefusals(const RandomInterface& file, int target);

// The Shader XML, with its marks: the constants' values, the pixels each
// family must draw, and the refusals. False when it cannot be written whole.
bool WriteInterfaceFile(const std::string& path, const RandomInterface& file);

}  // namespace draw
}  // namespace ShaderTool
