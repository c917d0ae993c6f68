// What keeps a random program (random_programs.h) defined and steady: the
// checks that read its text, and the interpreter that runs it as the GL
// family does. Each names the node where a program falls short, for the
// generator to replace by a literal, or none where the program is lost.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "shadertool/translate/tests/draw/random_programs.h"

namespace ShaderTool {
namespace draw {

struct Fault {
    const Expr* node = nullptr;  // null: the program as a whole
    std::string why;
};

// The variables an expression or a function reads and writes; a call
// counts the globals its function reads and writes, through its own calls
// too. An array or a vector counts as a whole.
struct Effects {
    std::set<int> reads, writes;
};

class ProgramEffects {
public:
    explicit ProgramEffects(const Program& program);
    Effects Of(const Expr& expr) const;
    const Effects& OfFunction(int function) const { return functions[static_cast<size_t>(function)]; }
    bool HasSideEffects(const Expr& expr) const { return !Of(expr).writes.empty(); }

private:
    std::vector<Effects> functions;
};

// The variable an assignment or an increment writes.
int TargetVariable(const Expr& target);

// How many calls down each function reaches a write of a global: 0 where
// it writes one itself, -1 where it reaches none. Callees come before
// their callers.
std::vector<int> SideEffectDepths(const Program& program);

// Whether an &&, || or ?: of the expression has a side effect in an
// operand that it may skip: the right one of && and ||, either of the
// alternatives of ?:.
bool HasSkippableSideEffect(const ProgramEffects& effects, const Expr& expression);
// Whether the GL compilers work the expression out before the shader runs:
// literals and what is made of them, as a global's initializer is on the
// ES targets.
bool IsConstantExpression(const Expr& expression);

// What of the forms that targets rewrite a program holds.
struct ProgramForms {
    bool skippable_side_effect = false;  // see HasSkippableSideEffect
    bool matrix_product_target = false;  // *= of a matrix product whose target has a side effect
    bool remainder_target = false;       // %= whose target has a side effect
    // In an operand that &&, || or ?: may skip, a call of a function that
    // writes a global two calls below it or deeper, and none above;
    bool deep_call = false;
    // ... a call of a function whose writes of globals are all of an
    // element (or a component) of one, itself or through its calls.
    bool element_call = false;
    // A function that writes a global, called by two functions or more,
    // one of which writes a global itself and a later one does not.
    bool shared_callee = false;
    // A declaration of several names whose first is an array with an
    // initializer list; such an array in a for loop's header.
    bool array_first_declaration = false;
    bool array_in_for_header = false;
    // An expression statement that begins with a constructor or a
    // conversion; one whose operand that &&, || or ?: may skip, with a
    // side effect there, is one.
    bool leading_constructor = false;
    bool skipped_constructor = false;
};
ProgramForms FormsOf(const Program& program);

// How many programs hold each form.
struct FormCounts {
    int skippable_side_effect = 0, matrix_product_target = 0, remainder_target = 0, deep_call = 0, element_call = 0,
        shared_callee = 0, array_first_declaration = 0, array_in_for_header = 0, leading_constructor = 0,
        skipped_constructor = 0;

    void Add(const Program& program);
};

// What the compilers work out before the shader runs (literals, and ?:,
// && and || whose condition is made of literals) and then refuse or get
// wrong: such an index that is not a literal within range, even where it
// never runs; all() or any() of such a vector, which glslang's HLSL front
// end folds wrongly (see random_expressions.h). And an index into a vector or a matrix that is not a literal: through the
// HLSL family's constant buffers Mesa takes
//     float3 g = constants.f[2].zzy;
//     int i = int(constants.f[1].w);  // 0
//     ... g[i] ...
// for constants.f[2][i], without the swizzle.
bool FindLiteralFault(const Program& program, Fault* fault);
// A postfix ++ or -- in the index of what an assignment or an increment
// writes, which Mesa's GLSL compiler gets wrong: after an earlier write
// through a variable index, within an if,
//     v9[v6] = 1.0;
//     if (constants.n[0].x < 0)
//         v9[v6--] = 3.75;
// writes 3.75 to the element v6 names after the decrement, on every GL
// text; the prefix forms are drawn right.
bool FindPostfixInTargetFault(const Program& program, Fault* fault);
// Two operands of one operator whose order the languages leave open that
// touch the same variable, one of them writing it.
bool FindOrderFault(const Program& program, Fault* fault);

// The values of a variable at the end of the program: its elements' components.
struct ObservedValue {
    int variable = -1;
    std::vector<std::vector<double>> elements;
};

// Runs the program as the GL family does; false with the fault where a
// value leaves the bounds of random_programs.h or an operation is
// undefined. `observed` takes the values of the observed variables where
// the entry returns.
bool RunProgram(const Program& program, const RandomConstants& constants, Fault* fault,
                std::vector<ObservedValue>* observed);

}  // namespace draw
}  // namespace ShaderTool
