// Random ZKSL programs of statements, for either stage: locals of every
// type, if and else, for, while and do loops with break and continue, user
// functions that read and change globals and elements of global arrays,
// chains of calls three and four deep down to such a write and functions
// that several others call, ++, -- and compound assignments inside
// expressions and indexes, swizzled and indexed left operands, local
// arrays and the constant arrays indexed by variables, declarations of
// several names after an array with an initializer list (in a for loop's
// header too), expression statements that begin with a constructor or a
// conversion, and &&, || and ?: whose operands have side effects, calls
// among them. Each program is one function that returns a float made of
// its globals and top-level locals at the end.
//
// A program is kept only where its value is defined and steady on every
// target, which the checks and the interpreter (random_program_checks.h)
// make sure of, replacing each node they name by a literal:
// - ints stay within ±2^16: ESSL20, GLSL21 and HLSL9 work ints out through
//   floats. Int division and remainder take non-negative operands only, as
//   the random expressions do;
// - floats are multiples of 2^-10 below 2^14 in size, so that every float
//   value on the way is exact on every target: + - and * of such values are
//   exact in a float where the result is one of them, and a division is by
//   a power of two only. Comparisons, floor() and int() then never see a
//   value that rounding might have moved;
// - no index leaves its array, even where it never runs, where a compiler
//   may work it out (glslang and spirv-cross fold an index from literals
//   and from variables whose values they know, and the HLSL path refuses
//   one out of range); vectors and matrices take literal indexes only;
// - every loop has a counter that only its own head changes and that stops
//   it after a few passes on every target, whatever else its condition says;
// - no operator leaves an order open: of two operands of one operator, of a
//   call's or constructor's arguments, of an assignment's target and value,
//   neither writes what the other reads or writes (&&, || and ?: evaluate in
//   order). An operand that only the HLSL family evaluates (the skipped one
//   of &&, || and ?:, which HLSL evaluates too where it has no side effect)
//   never indexes out of range nor has a value the targets disagree on;
// - a matrix is read by row or built from components only where it is
//   symmetric: the GL family takes a matrix's subscript and its components
//   as columns, the others as rows (tests/data/draw/matrix_layout.xml);
// - bit-wise operators (and transpose(), which ESSL20 lacks) only in
//   programs for the targets that take them;
// - no global's initializer calls a function: the texts declare the
//   globals before the functions, and no target compiles such a call;
// - what Mesa gets wrong on every target is left out: a postfix ++ or -- in
//   a target's index, min() and max() of saturate() and a constant, and a
//   variable index into a vector (random_program_checks.h).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shadertool/translate/tests/draw/random_expressions.h"

namespace ShaderTool {
namespace draw {

// The constant arrays the programs read, `constants.f` (FLOAT4) and
// `constants.n` (INT4), have this many elements.
constexpr int kConstantArrayCount = 4;

enum class Scalar { BOOL, INT, FLOAT };

struct ValueType {
    Scalar scalar = Scalar::FLOAT;
    int size = 1;  // a vector's components (1 for a scalar), a matrix's rows
    bool matrix = false;

    int Count() const { return matrix ? size * size : size; }
    bool IsVector() const { return !matrix && size > 1; }
    std::string Name() const;
    bool operator==(const ValueType& other) const {
        return scalar == other.scalar && size == other.size && matrix == other.matrix;
    }
    bool operator!=(const ValueType& other) const { return !(*this == other); }
};

enum class ExprKind {
    LITERAL,      // a scalar: text and value
    VARIABLE,     // variable
    CONSTANT,     // constants.f[i] or constants.n[i]: name in text, the index as operand
    INDEX,        // operand[0] [ operand[1] ]
    SWIZZLE,      // operand[0] . text
    PREFIX,       // text operand[0]: - ! ~ + ++ --
    POSTFIX,      // operand[0] text: ++ --
    BINARY,       // operand[0] text operand[1]
    ASSIGN,       // operand[0] text operand[1]: = += -= *= /= %= &= |= ^= <<= >>=
    CONDITIONAL,  // operand[0] ? operand[1] : operand[2]
    CALL,         // a user function
    BUILTIN,      // a built-in function named text
    CONSTRUCT,    // a constructor of `type`
    EMBEDDED,     // a side-effect-free text with its value: a random expression
};

struct Expr {
    ExprKind kind = ExprKind::LITERAL;
    ValueType type;
    std::string text;
    std::vector<double> value;  // LITERAL, EMBEDDED
    int variable = -1;          // VARIABLE
    int function = -1;          // CALL
    std::vector<std::unique_ptr<Expr>> operands;
};

enum class StmtKind { DECLARE, EXPRESSION, IF, FOR, WHILE, DO, BREAK, CONTINUE, RETURN, BLOCK, REMOVED };

struct Stmt {
    StmtKind kind = StmtKind::EXPRESSION;
    int variable = -1;                          // DECLARE
    std::unique_ptr<Expr> expr;                 // initializer, expression, condition, returned value
    std::vector<std::unique_ptr<Expr>> items;   // an array's initializer list
    std::vector<std::unique_ptr<Stmt>> more;    // DECLARE: the names after the first, each a DECLARE
    std::unique_ptr<Stmt> init;                 // FOR: the counter's declaration
    std::unique_ptr<Expr> step;                 // FOR
    std::vector<std::unique_ptr<Stmt>> body;    // IF's then, loops', BLOCK's
    std::vector<std::unique_ptr<Stmt>> orelse;  // IF's else
    bool braces = true;                         // a body of one statement may go without
    bool else_if = false;                       // IF: its else is the one IF of `orelse`
    bool checksum = false;                      // RETURN: the program's value
};

struct Variable {
    std::string name;
    ValueType type;
    int count = 0;       // array elements; 0 for no array
    int owner = -1;      // the function; -1 for a global
    bool counter = false;   // a loop's counter, which nothing but the loop writes
    bool observed = false;  // a global or a local of the entry's top level: part of the value
};

struct Function {
    std::string name;
    ValueType result;
    bool returns_void = false;
    std::vector<int> parameters;
    std::vector<std::unique_ptr<Stmt>> body;
};

enum class ProgramStage { VERTEX, PIXEL };

struct Program {
    ProgramStage stage = ProgramStage::PIXEL;
    std::vector<Variable> variables;  // globals and every function's parameters and locals
    // The declarations of globals with an initializer, in order; the other
    // globals are declared without one and set first by the entry.
    std::vector<std::unique_ptr<Stmt>> initializers;
    std::vector<Function> functions;  // callees before their callers; the last is the entry
    bool bitwise = false;             // for the targets of the bit-wise operators, which take transpose() too
    double value = 0;                 // what the entry returns

    const Function& Entry() const { return functions.back(); }
};

class ProgramGenerator {
public:
    explicit ProgramGenerator(uint32_t seed);
    ~ProgramGenerator();

    // The values of the constant arrays the next programs read.
    RandomConstants NewConstants();
    struct Kind {
        ProgramStage stage = ProgramStage::PIXEL;
        bool bitwise = false;  // bit-wise operators and transpose()
        // Every global declared with an initializer, some of them not
        // constant, which neither ES target takes.
        bool initializers = false;
    };
    // A program whose names begin with `prefix`, kept only where its value
    // is defined and steady; null where no try gave one.
    std::unique_ptr<Program> Next(const std::string& prefix, const Kind& kind, const RandomConstants& constants);

    struct Builder;

private:
    std::mt19937 random;
    ExpressionGenerator expressions;
};

}  // namespace draw
}  // namespace ShaderTool
