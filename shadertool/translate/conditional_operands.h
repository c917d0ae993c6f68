// The operands of "&&", "||" and "?:" that run only when the result needs
// them: the right operand of "&&" and "||", and the two alternatives of
// "?:". ZKSL runs them as C and GLSL do, and the GL family's texts, which
// keep the operators, run them so; HLSL runs every operand of the three
// operators. Where such an operand has a side effect, the HLSL family
// writes the operator as statements that run it only when it is needed
// (hlsl_conditional_operands.cpp); this finds those operators.
//
// A side effect is an assignment, an increment or a decrement (of any
// variable), or a call of a user function that writes a global variable or
// discards, itself or through the functions it calls. A function that only
// reads is none: an operand that calls it may run every time, and is
// written as it stands.
#pragma once

#include "engine/base/narray.h"
#include "shadertool/translate/frontend.h"

namespace ShaderTool {

class ConditionalOperands {
public:
    // Examines the whole tree: every function and every global declaration.
    void Find(const AggregateNode* root);
    void Clear();

    // Whether no operator of the tree is to be written as statements.
    bool IsEmpty() const { return holding.count == 0; }
    // An "&&", "||" or "?:" whose operand that may be skipped has a side
    // effect.
    bool IsSplit(const ParserNode* node) const;
    // The node is such an operator or holds one: an expression, a
    // declaration, or (not asked of them) a statement around one.
    bool Holds(const ParserNode* node) const;

private:
    // Both in address order.
    nArray<const ParserNode*> split;
    nArray<const ParserNode*> holding;
};

// Whether the node is an operator node of that operator.
bool IsOperatorNode(const ParserNode* node, Operator op);

}  // namespace ShaderTool
