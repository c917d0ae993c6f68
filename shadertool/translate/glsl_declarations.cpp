// GLSL21Translator: what the GLSL dialects make of a Shader XML's
// description: the declarations of the stage's inputs, outputs, constants
// and textures, and the lines that go in front of them.
#include "shadertool/translate/glsl_translators.h"

namespace ShaderTool {

namespace {

// Only TYPE_INT counts as integer here, so DeclareVarying adds the integer qualifier just to
// int-typed varyings.
bool IsIntegerType(const Type& type) { return type.basic_type == TYPE_INT; }

// A linear search by id; the vertex stage uses it to find the constants that the pixel stage
// declares too.
bool HoldsConstant(const nArray<ShaderConstantVariable>& constants, const nString& id) {
    for (int i = 0; i < constants.count; ++i)
        if (constants[i].id == id) return true;
    return false;
}

}  // namespace

// Only the vertex stage looks for position semantics. Each loop keeps the last match. The stored
// pointers point into info's arrays, so info must outlive their use.
void GLSL21Translator::PreprocessShaderInfo(const ShaderInfo& info) {
    if (shader_type == VERTEX_SHADER) {
        for (int i = 0; i < info.vertex_input.count; ++i)
            if (info.vertex_input[i].semantic == INPUT_POSITION) position_input = &info.vertex_input[i];
        for (int i = 0; i < info.vertex_output.count; ++i)
            if (info.vertex_output[i].semantic == OUTPUT_POSITION) position_output = &info.vertex_output[i];
    }
}

// The vertex stage passes the pixel constants so that constants shared by both stages get the
// shared declaration. The pixel stage passes nullptr, so its constants always take the plain
// declaration.
void GLSL21Translator::ProcessShaderInfoDeclarations(const ShaderInfo& info) {
    if (shader_type == VERTEX_SHADER) {
        ProcessVertexInput(info);
        ProcessConstants(info.vertex_constants, &info.pixel_constants);
        ProcessVertexOutput(info);
    } else if (shader_type == PIXEL_SHADER) {
        ProcessPixelInput(info);
        ProcessConstants(info.pixel_constants, nullptr);
        ProcessPixelTextures(info);
        ProcessPixelOutput(info);
    }
}

// Attributes are float-based in every dialect: an int input is declared with
// the float type of its shape and converted where it is read.
void GLSL21Translator::ProcessVertexInput(const ShaderInfo& info) {
    for (int i = 0; i < info.vertex_input.count; ++i) {
        const ShaderVertexInputVariable& input = info.vertex_input[i];
        // Any non-float input becomes a float vector of the same size. For example, an int input
        // with vector_size 3 is declared as the float vector of size 3.
        Type declared = input.type.basic_type == TYPE_FLOAT ? input.type : Type::Vector(TYPE_FLOAT, input.type.vector_size);
        header.AppendFormatted(declaration_formats[DECLARE_VERTEX_INPUT], GetTypeName(declared).c_str(), input.id.c_str());
    }
}

void GLSL21Translator::ProcessConstants(const nArray<ShaderConstantVariable>& constants,
                                        const nArray<ShaderConstantVariable>* pixel_constants) {
    // With no constants nothing is written, not even the separating blank line.
    if (constants.count == 0) return;
    header.Append("\n");
    for (int i = 0; i < constants.count; ++i) {
        const ShaderConstantVariable& constant = constants[i];
        if (pixel_constants && HoldsConstant(*pixel_constants, constant.id))
            DeclareConstantOfBothStages(constant);
        else
            DeclareConstant(constant, "");
    }
}

// The precision is pasted directly before the type name, so a caller passes its trailing space, as
// in "highp ". An empty string adds nothing.
void GLSL21Translator::DeclareConstant(const ShaderConstantVariable& constant, const char* precision) {
    nString type_name = nString::Format("%s%s", precision, GetTypeName(constant.type).c_str());
    // A nonzero array_size selects the array format, which takes the size as a third argument.
    if (constant.type.array_size != 0)
        header.AppendFormatted(declaration_formats[DECLARE_CONSTANT_ARRAY], type_name.c_str(), constant.id.c_str(),
                               constant.type.array_size);
    else
        header.AppendFormatted(declaration_formats[DECLARE_CONSTANT], type_name.c_str(), constant.id.c_str());
}

// The base dialect has no precision qualifiers, so a shared constant is declared like any other.
void GLSL21Translator::DeclareConstantOfBothStages(const ShaderConstantVariable& constant) {
    DeclareConstant(constant, "");
}

void GLSL21Translator::DeclareVarying(const char* format, const ShaderVertexOutputVariable& output) {
    // The qualifier is written only when the dialect sets one; a null qualifier leaves int
    // varyings unqualified.
    if (IsIntegerType(output.type) && integer_varying_qualifier) header.Append(integer_varying_qualifier);
    header.AppendFormatted(format, GetTypeName(output.type).c_str(), output.id.c_str());
}

// The position output is declared as well, though it is written to
// gl_Position: the pixel stage declares every output as its input.
void GLSL21Translator::ProcessVertexOutput(const ShaderInfo& info) {
    if (info.vertex_output.count == 0) return;
    header.Append("\n");
    for (int i = 0; i < info.vertex_output.count; ++i)
        DeclareVarying(declaration_formats[DECLARE_VERTEX_OUTPUT], info.vertex_output[i]);
}

void GLSL21Translator::ProcessPixelInput(const ShaderInfo& info) {
    // The pixel inputs are the vertex outputs, under the same names, so the two stages match.
    for (int i = 0; i < info.vertex_output.count; ++i)
        DeclareVarying(declaration_formats[DECLARE_PIXEL_INPUT], info.vertex_output[i]);
}

void GLSL21Translator::ProcessPixelTextures(const ShaderInfo& info) {
    if (info.pixel_textures.count == 0) return;
    header.Append("\n");
    for (int i = 0; i < info.pixel_textures.count; ++i) {
        const ShaderTextureVariable& texture = info.pixel_textures[i];
        header.AppendFormatted(declaration_formats[DECLARE_TEXTURE], GetTextureTypeNameSuffix(texture.type),
                               texture.id.c_str());
    }
}

void GLSL21Translator::ProcessPixelOutput(const ShaderInfo& info) {
    const char* format = declaration_formats[DECLARE_PIXEL_OUTPUT];
    // An empty format means the dialect declares no pixel outputs, and nothing is written.
    if (format[0] == '\0' || info.pixel_output.count == 0) return;
    header.Append("\n");
    for (int i = 0; i < info.pixel_output.count; ++i) {
        const char* id = info.pixel_output[i].id.c_str();
        // With location layouts the output's index is passed first, so the second output gets
        // location 1.
        if (location_layout)
            header.AppendFormatted(format, i, id);
        else
            header.AppendFormatted(format, id);
    }
}

void GLSL21Translator::PostProcess() {
    // With no extensions the header is left unchanged.
    if (extensions.count == 0) return;
    nString lines;
    for (int i = 0; i < extensions.count; ++i) lines.AppendFormatted("#extension %s : require\n", extensions[i]);
    lines.Append("\n");
    // The extension lines are inserted at offset 0, so they come before every declaration already
    // in the header, followed by one blank line.
    header.Insert(0, lines.c_str());
}

}  // namespace ShaderTool
