// The HLSL-family translators. HLSL9Translator writes the shader model 2/3
// dialect (tex2D and friends, VFACE, POSITION and COLOR semantics) and is
// the base of HLSL11Translator (texture objects with sampler states, a
// constant buffer, SV_ semantics), which is the base of PSSLTranslator
// (ConstantBuffer, S_ semantics, its own sampling methods).
//
// Every dialect writes an entry point `main` that takes the stage's input
// structure (VertexInput or PixelInput) and returns its output structure
// (VertexOutput or PixelOutput); the structures, constants and textures are
// declared from the Shader XML after the body is written, because the body
// decides which special inputs the input structure carries.
#pragma once

#include "engine/base/narray.h"
#include "shadertool/translate/conditional_operands.h"
#include "shadertool/translate/hlsl_tables.h"
#include "shadertool/translate/translator.h"

namespace ShaderTool {

class HLSL9Translator : public Translator {
public:
    explicit HLSL9Translator(Log& log);

    void Reset() override;
    // The sampling functions get the texture kind and the level choice:
    // tex2D, texCUBE, tex2Dgrad, tex3Dlod.
    nString GetBuiltInFunctionName(const FunctionNode* call) override;
    // Keeps the lists the walk reads, and refuses the ids the stage
    // structures cannot hold.
    void PreprocessShaderInfo(const ShaderInfo& info) override;
    void ProcessFunctionCallNode(const FunctionNode* node) override;
    // Refuses function and parameter names that the dialect reserves, and
    // function names of the substituted calls, which would take the text's
    // calls over (IsReservedFunctionName).
    void ProcessFunctionDefinitionNode(const FunctionNode* node) override;
    void ProcessOperatorNode(const OperatorNode* node) override;
    // Matrix products and comparisons of vectors are written as functions.
    bool WritesOperatorBetweenOperands(const OperatorNode* node) const override;
    void ProcessShaderInfoDeclarations(const ShaderInfo& info) override;
    void ProcessSymbolNode(const SymbolNode* node) override;
    // Global variables are "static": HLSL takes other globals as constants.
    void ProcessVariableSequence(const AggregateNode* node) override;
    // The int scalar's name the texts write for an int constant's cast.
    void AddDialectNames() override;

    virtual void SetFacingDeclaration();
    virtual void SetInstanceIDDeclaration();
    virtual void SetVertexIDDeclaration();
    virtual void ProcessConstants(const nArray<ShaderConstantVariable>& constants);
    virtual void ProcessFaceDirectionMemberOperatorNode();
    virtual void ProcessInstanceIDMemberOperatorNode();
    virtual void ProcessIsFrontFacingMemberOperatorNode();
    virtual void ProcessPixelTextures(const ShaderInfo& info);
    virtual void ProcessVertexIDMemberOperatorNode();

    // HLSL runs every operand of "&&", "||" and "?:"; where one that ZKSL
    // runs only when the result needs it has a side effect, the statement
    // is written as statements that run it so (hlsl_conditional_operands.cpp).
    void PreprocessTree(const AggregateNode* root) override;
    bool SplitsStatement(const ParserNode* statement) const override;
    void ProcessSplitStatement(const ParserNode* statement) override;

    enum { kMaximumTextures = 8 };

protected:
    HLSL9Translator(Log& log, const HLSLDialect& dialect);

    void InitializeFunctionMap();
    nString GetConstantTypeName(const Type& type) const;
    void ProcessSampleTextureLodFunctionCallNode(const FunctionNode* node);
    void ProcessSignFunctionCallNode(const FunctionNode* node);
    // normalize(x) and reflect(i, n) of floats, through float2s.
    void ProcessScalarFormOfVectorFunctionCallNode(const FunctionNode* node);
    // True when the call was written as a cast.
    bool ProcessConstructorFunctionCallNode(const FunctionNode* node);
    // A constructor of one argument of another vector size: HLSL writes it
    // as a cast, "(float4)(x)".
    static bool WritesAsCast(const ParserNode* node);
    void ProcessMainFunctionDefinitionNode(const FunctionNode* node);
    // True when the product was written with mul().
    bool ProcessMultiplyOperatorNode(const OperatorNode* node);
    // True when the member selection was written here.
    bool ProcessMemberOperatorNode(const OperatorNode* node);
    // True for the special members of "input".
    bool ProcessInputMemberOperatorNode(const nString& member);
    // True when an unsigned vertex input was read through its int cast.
    bool ProcessUnsignedVertexInputNode(const nString& member);
    // True when a comparison of vectors or matrices was reduced to one bool.
    bool ProcessComparisonOperatorNode(const OperatorNode* node);
    // True when an element of an int constant array was written with its
    // cast.
    bool ProcessIntegerConstantElementNode(const OperatorNode* node);
    void ProcessVertexInput(const ShaderInfo& info);
    void ProcessVertexOutput(const ShaderInfo& info, const char* structure, bool withFacing, bool leadingLineBreak);
    void ProcessPixelOutput(const ShaderInfo& info);
    // Writes an expression as an operand that must bind at least as tightly
    // as `precedence` (as in C: 12 for "+", 14 for the right side of "*"),
    // in parentheses when it binds less tightly.
    void WriteOperand(const ParserNode* node, int precedence);
    // The name of the constant that holds the texture's reciprocal size,
    // declared in the header on first use.
    nString AddReciprocalTextureDimensionsConstant(const SymbolNode* texture);
    const char* GetMainReturnTypeName() const;
    const char* GetMainParameterTypeName() const;
    // `index` is the number of the output's first register of its semantic
    // (ProcessVertexOutput counts a matrix's rows).
    nString GetVertexOutputSemanticName(ShaderVertexOutputSemantic semantic, int index) const;
    // Writes an int constant: through a cast where constants are declared
    // with float types.
    void WriteIntegerConstant(const char* name, int vector_size);

    // --- Statements split at their conditional operands ---
    void WriteSplitExpressionStatement(const ParserNode* expression);
    void WriteSplitDeclaration(const AggregateNode* list);
    void WriteSplitLoop(const IterationNode* loop);
    // The loop's body in braces, after the step and the test of the pass;
    // `passed` names the bool that is set after the first pass, if any.
    void WriteSplitLoopBody(const IterationNode* loop, const nString& passed);
    void WriteLoopExit(const ParserNode* condition);
    // Writes, as statements in front of the one being written, what of the
    // expression runs up to its last operand that holds a split operator,
    // and that operator; writing the expression then writes the rest.
    void HoistOperands(const ParserNode* node);
    // The operand `slot` of `parent`, which runs before a later one that is
    // hoisted: it runs first, into a temporary; of a `place` (what is
    // written to, selected or indexed from), its indexes do.
    void HoistEarlierOperand(const ParserNode* parent, int slot, bool place);
    void HoistSplitOperator(const OperatorNode* node);
    void SaveInTemporary(const ParserNode* parent, int slot);
    // A variable's uses share one node: its use as operand `slot` of
    // `parent` is replaced through a copy of the parent.
    void ReplaceVariableUse(const ParserNode* parent, int slot, const nString& name);
    // Whether the node is now written as a temporary.
    bool IsTemporary(const ParserNode* node) const;
    nString NewTemporary();
    // "if (condition)", or "if (!condition)", with what runs before the
    // test written in front of it.
    void WriteSplitTest(const ParserNode* condition, bool negated);
    // A branch of a written "if": `temporary` = value, or the value as a
    // statement of its own when `temporary` is empty.
    void WriteSplitBranch(const nString& temporary, const ParserNode* value);
    void OpenBranch(bool braces);
    void CloseBranch(bool braces);
    void NextLine();
    // A global variable's initializer cannot be split.
    void RefuseSplitOperator(const ParserNode* declaration);
    // Where the messages of the statement being split name it.
    const ParserNode* SplitStatementPlace() const;

    ConditionalOperands conditional_operands;
    int temporary_count = 0;
    int hoisting_depth = 0;
    // The statement being split, innermost first.
    const ParserNode* split_statement = nullptr;
    // The copies and placeholders the replacements of the statement being
    // split write, destroyed after it.
    nArray<ParserNode*> split_nodes;

    const HLSLDialect& dialect;
    const char* facing_declaration;
    const char* instance_id_declaration;
    const char* vertex_id_declaration;
    const char* target_semantic;
    const char* position_semantic;
    const nArray<ShaderTextureVariable>* pixel_textures;
    // Set in pixel shaders only: a constant may not take the name of a
    // reciprocal texture size.
    const nArray<ShaderConstantVariable>* pixel_constants;
    // The vertex inputs, set in vertex shaders only: bone indices are
    // declared uint4 and read as int4.
    const nArray<ShaderVertexInputVariable>* vertex_inputs;
    bool reciprocal_dimensions_declared[kMaximumTextures];
    const char* constant_buffer_keyword;
};

class HLSL11Translator : public HLSL9Translator {
public:
    explicit HLSL11Translator(Log& log);

    // The warning pragma in front of the text.
    void PostProcess() override;
    void ProcessFunctionCallNode(const FunctionNode* node) override;
    // Bit-wise operators are refused in the low level.
    void CheckOperatorSupport(const OperatorNode* node) override;
    void ProcessConstants(const nArray<ShaderConstantVariable>& constants) override;
    void ProcessPixelTextures(const ShaderInfo& info) override;

    virtual const char* GetSamplerFunctionName(Operator op) const;
    // Sampling is a method of the texture object.
    bool WritesCallOf(const FunctionNode* overload) const override;

protected:
    HLSL11Translator(Log& log, const HLSLDialect& dialect);

    // texture.name sampled through its object: _tex_name.Sample(_smp_name, ...).
    void ProcessSampleTextureFunctionCallNode(const FunctionNode* node);
};

class PSSLTranslator : public HLSL11Translator {
public:
    explicit PSSLTranslator(Log& log);

    void ProcessFunctionCallNode(const FunctionNode* node) override;
    // Bit-wise operators at every level.
    void CheckOperatorSupport(const OperatorNode* node) override;

protected:
    // all() and any() take their argument as a bool vector.
    void ProcessAllOrAnyFunctionCallNode(const FunctionNode* node);
};

}  // namespace ShaderTool
