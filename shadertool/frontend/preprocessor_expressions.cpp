// Expressions of the if, elif and define directives: the values the
// grammar makes of its tokens, the calls of _IS_ARRAY_NODE_DEFINED, and
// the operators folded over constants, each fault reported where it
// arises and the value then taken as the int 0.
#include <cstring>
#include <limits>

#include "shadertool/frontend/int_arithmetic.h"
#include "shadertool/frontend/preprocessor_internal.h"
#include "shadertool/frontend/tokenizer.h"

namespace ShaderTool {

namespace {

// The one function-like macro that EvaluateFunctionCall accepts. A call of any other name is
// reported as undeclared and taken as 0.
const char* const kArrayNodeFunction = "_IS_ARRAY_NODE_DEFINED";

// Callers reach this only after IsNumeric has passed for both operands. An INT is converted to
// float, and every other kind hands back its float_value.
float AsFloat(const Constant& value) {
    return value.kind == Constant::INT ? static_cast<float>(value.int_value) : value.float_value;
}

// truth becomes 1 only for "true" and is 0 otherwise. The return is true only for "true" or
// "false", so "TRUE" gives truth 0 and returns false.
bool ReadBoolLiteral(const char* name, int& truth) {
    truth = std::strcmp(name, "true") == 0 ? 1 : 0;
    return truth == 1 || std::strcmp(name, "false") == 0;
}

// Takes the value by copy and only marks it. ValidateOperationResult later reports the fault and
// replaces the value with the int 0.
Constant WithFault(Constant value, int fault) {
    value.fault = fault;
    return value;
}

}  // namespace

// A negative length means the text is measured with strlen. At most kMaximumLength characters are
// copied and a terminator always follows, so out.text needs room for one more. If the maximum were
// 8, a 10-character text would keep 8 and return false, telling the caller the text was cut.
bool SetString(String& out, const char* text, int length) {
    if (!text) text = "";
    int full = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    int kept = full > String::kMaximumLength ? String::kMaximumLength : full;
    std::memcpy(out.text, text, kept);
    out.text[kept] = '\0';
    out.length = kept;
    return kept == full;
}

// The memset zeroes every field. That is why MakeFloat, MakeName and the others set only what
// differs from an int.
Constant Preprocessor::MakeInt(int value, const SourceLocation& location) {
    Constant constant;
    std::memset(&constant, 0, sizeof constant);
    constant.kind = Constant::INT;
    constant.int_value = value;
    constant.location = location;
    return constant;
}

Constant Preprocessor::MakeFloat(double value, const SourceLocation& location) {
    Constant constant = MakeInt(0, location);
    constant.kind = Constant::FLOAT;
    // A double beyond the float range has no float value; it is infinite.
    if (value > std::numeric_limits<float>::max()) {
        constant.float_value = std::numeric_limits<float>::infinity();
    } else if (value < -std::numeric_limits<float>::max()) {
        constant.float_value = -std::numeric_limits<float>::infinity();
    } else {
        constant.float_value = static_cast<float>(value);
    }
    return constant;
}

// The code's reading and range, refused where the code would refuse it.
Constant Preprocessor::MakeIntFromText(const Token& token) {
    IntLiteralValue literal = ReadIntLiteral(token.text);
    // The error is reported, but a value is still built from the bits cast to int, so parsing goes
    // on.
    if (!literal.FitsIn32Bits()) ReportError(token.location, kIntLiteralPast32Bits, token.text);
    return MakeInt(static_cast<int>(literal.bits), token.location);
}

// An overlong name is reported and kept in truncated form, so evaluation can continue.
Constant Preprocessor::MakeName(const Token& token) {
    Constant constant = MakeInt(0, token.location);
    constant.kind = Constant::STRING;
    if (!SetString(constant.string_value, token.text, token.length)) {
        ReportError(token.location, "text is longer than %i characters.", static_cast<int>(String::kMaximumLength));
    }
    return constant;
}

// A quoted text is stored just like a name. Only a definition's is_string_literal flag marks a
// STRING as a literal.
Constant Preprocessor::MakeStringLiteral(const Token& token) {
    return MakeName(token);
}

// The memset starts argument_count at 0, which AddFunctionCallArgument relies on.
FunctionCall Preprocessor::MakeFunctionCall(const Token& name) {
    FunctionCall call;
    std::memset(&call, 0, sizeof call);
    call.name = MakeName(name).string_value;
    call.location = name.location;
    return call;
}

// The calls are heap objects kept in a pool, and calls_used counts those in use. A new one is
// allocated only when every existing one is taken. The returned pointer stays valid even if the
// array of pointers grows.
FunctionCall* Preprocessor::KeepFunctionCall(const FunctionCall& call) {
    if (calls_used == calls.count) calls.InsertLast(new FunctionCall);
    FunctionCall* kept = calls[calls_used++];
    *kept = call;
    return kept;
}

void Preprocessor::AddFunctionCallArgument(FunctionCall& call, const Constant& argument) {
    // There are only two slots. Extra arguments are still counted, so a count above 2 makes
    // EvaluateFunctionCall refuse the call.
    if (call.argument_count < 2) call.arguments[call.argument_count] = SettleOperand(argument);
    ++call.argument_count;
}

Constant Preprocessor::GetConstantAsExpression(const Constant& constant, const Token& token) {
    if (constant.kind != Constant::STRING) return constant;
    ChainEnd end = FollowChain(constant.string_value, constant.location);
    Constant value = end.value;
    // The chain ended at a name with no value. That name keeps its text and ENDS_AT_NAME, so a
    // #define can pass the word on.
    if (end.is_name) {
        int truth = 0;
        bool is_bool = ReadBoolLiteral(end.value.string_value.text, truth);
        // A bool literal is 1 or 0 as in a condition in the code, while a
        // #define of it alone still hands the code the word.
        value = MakeInt(truth, constant.location);
        value.string_value = end.value.string_value;
        value.name_end = Constant::ENDS_AT_NAME;
        // Names other than true and false record their token so an unvalued name can be traced.
        // The token must therefore outlive the constant.
        value.unvalued_name = is_bool ? nullptr : &token;
    } else if (end.is_string_literal) {
        value.name_end = Constant::ENDS_AT_STRING_LITERAL;
        // Only a #define may take a quoted text, and only as a name's
        // whole value; it settles that once the definition is read.
        if (!reading_define) value = SettleOperand(value);
    }
    // Set after both branches, so a target-dependent step anywhere in the chain marks the value.
    value.reads_target_value = end.passed_target_value;
    return value;
}

// Only a string-literal end is a fault. The replacement 0 keeps reads_target_value, so target
// dependence is not lost.
Constant Preprocessor::SettleOperand(const Constant& operand) {
    if (operand.name_end != Constant::ENDS_AT_STRING_LITERAL) return operand;
    ReportError(operand.location, "expression evaluating to a string literal is not allowed.");
    Constant zero = MakeInt(0, operand.location);
    zero.reads_target_value = operand.reads_target_value;
    return zero;
}

// A result is never a bare name or literal, whatever its operands were. The left operand's
// unvalued name wins: in A + B with both unvalued, A's token is kept.
void Preprocessor::InheritFromOperands(Constant& result, const Constant& left, const Constant* right) {
    result.name_end = Constant::NO_NAME_END;
    result.unvalued_name = left.unvalued_name ? left.unvalued_name : right ? right->unvalued_name : nullptr;
    result.reads_target_value = left.reads_target_value || (right && right->reads_target_value);
}

// Matches the exact name against the whole table, predefinitions included. It does not follow
// chains or set target_dependent.
Constant Preprocessor::EvaluateDefined(const Token& name, const SourceLocation& location) {
    return MakeInt(GetDefinitionIndex(name.text) >= 0 ? 1 : 0, location);
}

Constant Preprocessor::EvaluateFunctionCall(const FunctionCall& call) {
    if (std::strcmp(call.name.text, kArrayNodeFunction) != 0) {
        ReportError(call.location, "undeclared function-like macro '%s'.", call.name.text);
        return MakeInt(0, call.location);
    }
    // Arguments were settled when they were added, so a quoted argument has become int 0 and fails
    // the STRING test.
    if (call.argument_count != 2 || call.arguments[0].kind != Constant::STRING ||
        call.arguments[1].kind != Constant::STRING) {
        ReportError(call.location, "invalid arguments.");
        return MakeInt(0, call.location);
    }
    bool exists = DoesNameExistInShaderInfoArray(call.arguments[0].string_value, call.arguments[1].string_value,
                                                 call.location);
    return MakeInt(exists ? 1 : 0, call.location);
}

namespace {

// A linear scan comparing each element's id exactly.
template <class T>
bool ListHoldsId(const nArray<T>& list, const char* id) {
    for (int i = 0; i < list.Count(); ++i) {
        if (std::strcmp(list[i].id.c_str(), id) == 0) return true;
    }
    return false;
}

}  // namespace

// Only these seven array names are known. Any other name is reported, and the call evaluates to 0.
bool Preprocessor::DoesNameExistInShaderInfoArray(const String& array, const String& name,
                                                  const SourceLocation& location) {
    const char* a = array.text;
    const char* id = name.text;
    if (std::strcmp(a, "constants") == 0) return ListHoldsId(info->constants, id);
    if (std::strcmp(a, "pixel_constants") == 0) return ListHoldsId(info->pixel_constants, id);
    if (std::strcmp(a, "pixel_output") == 0) return ListHoldsId(info->pixel_output, id);
    if (std::strcmp(a, "pixel_textures") == 0) return ListHoldsId(info->pixel_textures, id);
    if (std::strcmp(a, "vertex_constants") == 0) return ListHoldsId(info->vertex_constants, id);
    if (std::strcmp(a, "vertex_input") == 0) return ListHoldsId(info->vertex_input, id);
    if (std::strcmp(a, "vertex_output") == 0) return ListHoldsId(info->vertex_output, id);
    ReportError(location, "invalid array name.");
    return false;
}

Constant Preprocessor::EvaluateUnary(PreprocessorOperation operation, const Constant& written_operand,
                                     const SourceLocation& location) {
    // Settling first turns a string-literal operand into 0 and reports it once, before the numeric
    // test.
    const Constant operand = SettleOperand(written_operand);
    Constant result = MakeInt(0, location);
    if (!IsNumeric(operand)) {
        result = WithFault(result, Constant::NOT_NUMERIC);
    } else if (operation == PreprocessorOperation::NEGATE) {
        result = operand;
        result.location = location;
        // Negation keeps the operand's kind. Ints go through WrapSubtract from 0, and floats flip
        // their sign.
        if (operand.kind == Constant::INT) {
            result.int_value = WrapSubtract(0, operand.int_value);
        } else {
            result.float_value = -operand.float_value;
        }
    } else {
        // Logical not gives 1 when the operand is false and 0 otherwise, always as an int.
        result.int_value = IsTrue(operand) ? 0 : 1;
    }
    // Validation comes before inheriting because a faulted result is rebuilt by MakeInt. In the
    // other order that rebuild would wipe the inherited flags.
    ValidateOperationResult(result, location);
    InheritFromOperands(result, operand, nullptr);
    return result;
}

namespace {

// result arrives zeroed and located. Two ints stay int, and any float operand turns the operation
// into a float one.
Constant EvaluateArithmetic(PreprocessorOperation operation, const Constant& left, const Constant& right,
                            Constant result) {
    if (left.kind == Constant::INT && right.kind == Constant::INT) {
        int a = left.int_value;
        int b = right.int_value;
        switch (operation) {
        case PreprocessorOperation::MULTIPLY: result.int_value = WrapMultiply(a, b); break;
        case PreprocessorOperation::ADD: result.int_value = WrapAdd(a, b); break;
        case PreprocessorOperation::SUBTRACT: result.int_value = WrapSubtract(a, b); break;
        default:
            // The default case is DIVIDE. CheckIntDivision runs before a / b is computed, and any
            // fault it returns becomes the index used by ValidateOperationResult.
            if (IntDivisionFault fault = CheckIntDivision(a, b)) return WithFault(result, fault);
            result.int_value = a / b;
            break;
        }
        return result;
    }
    float a = AsFloat(left);
    float b = AsFloat(right);
    result.kind = Constant::FLOAT;
    switch (operation) {
    case PreprocessorOperation::MULTIPLY: result.float_value = a * b; break;
    case PreprocessorOperation::ADD: result.float_value = a + b; break;
    case PreprocessorOperation::SUBTRACT: result.float_value = a - b; break;
    // Float division has no check here, so its result follows float arithmetic.
    default: result.float_value = a / b; break;
    }
    return result;
}

// The default case answers NOT_EQUAL. EvaluateBinary sends here every operation that is neither
// arithmetic nor logical.
template <class Number>
bool CompareNumbers(PreprocessorOperation operation, Number a, Number b) {
    switch (operation) {
    case PreprocessorOperation::LESS: return a < b;
    case PreprocessorOperation::GREATER: return a > b;
    case PreprocessorOperation::LESS_EQUAL: return a <= b;
    case PreprocessorOperation::GREATER_EQUAL: return a >= b;
    case PreprocessorOperation::EQUAL: return a == b;
    default: return a != b;
    }
}

// Two ints are compared as ints, so that values beyond a float's precision
// keep their order; anything else as floats.
bool Compare(PreprocessorOperation operation, const Constant& left, const Constant& right) {
    if (left.kind == Constant::INT && right.kind == Constant::INT)
        return CompareNumbers(operation, left.int_value, right.int_value);
    return CompareNumbers(operation, AsFloat(left), AsFloat(right));
}

}  // namespace

Constant Preprocessor::EvaluateBinary(PreprocessorOperation operation, const Constant& written_left,
                                      const Constant& written_right, const SourceLocation& location) {
    const Constant left = SettleOperand(written_left);
    const Constant right = SettleOperand(written_right);
    // The result takes the left operand's location, while errors are reported at the operator's
    // location.
    Constant result = MakeInt(0, left.location);
    if (!IsNumeric(left) || !IsNumeric(right)) {
        result = WithFault(result, Constant::NOT_NUMERIC);
    } else {
        switch (operation) {
        case PreprocessorOperation::MULTIPLY:
        case PreprocessorOperation::DIVIDE:
        case PreprocessorOperation::ADD:
        case PreprocessorOperation::SUBTRACT:
            result = EvaluateArithmetic(operation, left, right, result);
            break;
        // Both operands were evaluated before this call, so nothing short-circuits and faults on
        // either side have already been reported.
        case PreprocessorOperation::LOGICAL_AND:
            result.int_value = IsTrue(left) && IsTrue(right) ? 1 : 0;
            break;
        case PreprocessorOperation::LOGICAL_OR:
            result.int_value = IsTrue(left) || IsTrue(right) ? 1 : 0;
            break;
        default:
            result.int_value = Compare(operation, left, right) ? 1 : 0;
            break;
        }
    }
    ValidateOperationResult(result, location);
    InheritFromOperands(result, left, &right);
    return result;
}

// Any fault other than NO_FAULT and NOT_NUMERIC indexes kIntDivisionFaultMessages. After the
// report, the result becomes int 0 at its own location.
void Preprocessor::ValidateOperationResult(Constant& result, const SourceLocation& location) {
    switch (result.fault) {
    case Constant::NO_FAULT: return;
    case Constant::NOT_NUMERIC: ReportError(location, "operands must be of numeric type."); break;
    default: ReportError(location, "%s", kIntDivisionFaultMessages[result.fault]); break;
    }
    result = MakeInt(0, result.location);
}

}  // namespace ShaderTool
