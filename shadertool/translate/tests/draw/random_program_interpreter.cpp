// The interpreter of random programs: runs a program as the GL family does
// (&&, || and ?: evaluate only the operands their result needs) and stops
// at the first value or operation that random_programs.h rules out. What
// the GL family skips is also run on a copy of the state: the operand of
// &&, || and ?:, which the HLSL family runs where it has no side effect,
// and the branch, loop body, loop step or test, or rest of a block that
// does not run, whose indexes glslang and spirv-cross work out where the
// variables' values are known. There any value may come, but no index may
// leave its range, and no operation may have a value the targets do not
// agree on (an int division by zero or of a negative operand, a shift out
// of range).
#include <algorithm>
#include <cmath>

#include "shadertool/translate/tests/draw/random_program_checks.h"

namespace ShaderTool {
namespace draw {

namespace {

constexpr double kLargestInt = 65536;
constexpr double kLargestFloat = 16384;
constexpr double kGrid = 1024;
constexpr int kStepLimit = 100000;

struct Value {
    ValueType type;
    double c[16] = {};
    bool defined = true;
};

Value Zero(const ValueType& type) {
    Value v;
    v.type = type;
    return v;
}

bool OnGrid(double x) { return std::fabs(x) <= kLargestFloat && std::floor(x * kGrid) == x * kGrid; }

// A divisor every target divides by exactly.
bool PowerOfTwo(double x) {
    int exponent = 0;
    return x != 0 && std::fabs(std::frexp(x, &exponent)) == 0.5 && exponent >= -9 && exponent <= 11;
}

// An int of a value, which on an operand only the HLSL family runs may
// be anything: clamped, and 0 for what is no number.
int32_t ToInt(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<int32_t>(std::min(std::max(x, -2147483648.0), 2147483647.0));
}

bool Symmetric(const Value& m) {
    int n = m.type.size;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            if (m.c[i * n + j] != m.c[j * n + i]) return false;
    return true;
}

int ComponentOf(char letter) {
    switch (letter) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    default: return 3;
    }
}

// The operator of a compound assignment: "+=" works as "+".
std::string OperatorOf(const Expr& e) {
    if (e.kind != ExprKind::ASSIGN) return e.text;
    return e.text.substr(0, e.text.size() - 1);
}

class Interpreter {
public:
    Interpreter(const Program& program, const RandomConstants& constants) : program(program), constants(constants) {
        for (const Variable& v : program.variables) {
            Value unset = Zero(v.type);
            unset.defined = false;
            slots.push_back(std::vector<Value>(static_cast<size_t>(std::max(1, v.count)), unset));
        }
    }

    bool Run(Fault* fault, std::vector<ObservedValue>* at_end) {
        observed = at_end;
        // The globals' initializers run before the entry.
        ExecList(program.initializers);
        ExecList(program.Entry().body);
        if (failed) *fault = first;
        return !failed;
    }

private:
    enum class Flow { NEXT, BREAK, CONTINUE, RETURN };

    // What a target names: a variable's element, and some of its
    // components (all when none are listed).
    struct Ref {
        int variable = -1;
        int element = 0;
        std::vector<int> components;
    };

    const Program& program;
    const RandomConstants& constants;
    std::vector<std::vector<Value>> slots;  // by variable: its elements
    Value returned;
    int steps = 0;
    int speculative = 0;
    bool failed = false;
    Fault first;
    std::vector<ObservedValue>* observed = nullptr;

    // Outside the operands only the HLSL family runs, anything out of
    // bounds loses the program there; inside them only a hazard does.
    void Fail(const Expr* node, const char* why, bool hazard) {
        if ((speculative && !hazard) || failed) return;
        failed = true;
        first.node = node;
        first.why = why;
    }

    bool Step() {
        if (++steps > kStepLimit) Fail(nullptr, "it runs too long", true);
        return !failed;
    }

    static bool Truth(const Value& v) { return v.c[0] != 0; }

    Value Checked(const Expr& e, Value v) {
        for (int i = 0; i < v.type.Count(); ++i) {
            double x = v.c[i];
            if (v.type.scalar == Scalar::INT && !(std::fabs(x) <= kLargestInt && x == std::floor(x)))
                Fail(&e, "an int leaves the range every target works out exactly", false);
            if (v.type.scalar == Scalar::FLOAT && !OnGrid(x))
                Fail(&e, "a float is not one every target works out exactly", false);
        }
        return v;
    }

    // Products summed: exact in any order while each product and the sum
    // of their sizes are.
    void CheckSum(const Expr& e, const std::vector<double>& products) {
        double size = 0;
        for (double p : products) {
            if (!OnGrid(p)) Fail(&e, "a product is not one every target works out exactly", false);
            size += std::fabs(p);
        }
        if (size > kLargestFloat) Fail(&e, "a sum of products may round", false);
    }

    // Runs an operand the GL family skips on a copy of the state, once with
    // the state as it is and, for ?:, once after the other operand.
    void Speculate(const Expr& e) {
        OnCopy([&] { Eval(e); });
    }

    template <typename Run>
    void OnCopy(const Run& run) {
        if (failed) return;
        std::vector<std::vector<Value>> kept = slots;
        Value kept_returned = returned;
        ++speculative;
        run();
        --speculative;
        slots = kept;
        returned = kept_returned;
    }

    // Code that never runs: glslang and spirv-cross work out an index from
    // the values variables hold there where those are known, and the HLSL
    // path refuses one out of range. Run on a copy of the state, it must
    // not index out of range with the values the variables hold.
    void SpeculateStatements(const std::vector<std::unique_ptr<Stmt>>& list) {
        if (!list.empty()) OnCopy([&] { ExecList(list); });
    }

    // A jump leaves the rest of its list unrun, which the compilers see too.
    Flow ExecList(const std::vector<std::unique_ptr<Stmt>>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            Flow flow = Exec(*list[i]);
            if (flow == Flow::NEXT) continue;
            // Each of the rest, whatever jumps it holds itself.
            if (i + 1 < list.size() && !failed)
                OnCopy([&] {
                    for (size_t j = i + 1; j < list.size() && !failed; ++j) Exec(*list[j]);
                });
            return flow;
        }
        return Flow::NEXT;
    }

    Flow Exec(const Stmt& s) {
        if (!Step()) return Flow::RETURN;
        switch (s.kind) {
        case StmtKind::DECLARE: Declare(s); return Flow::NEXT;
        case StmtKind::EXPRESSION: Eval(*s.expr); return Flow::NEXT;
        case StmtKind::IF: {
            bool condition = Truth(Eval(*s.expr));
            SpeculateStatements(condition ? s.orelse : s.body);
            return ExecList(condition ? s.body : s.orelse);
        }
        case StmtKind::FOR: {
            Exec(*s.init);
            int passes = 0, steps = 0;
            for (; !failed && Truth(Eval(*s.expr)); ++passes) {
                Flow flow = ExecList(s.body);
                if (flow == Flow::BREAK) break;
                if (flow == Flow::RETURN) return flow;
                Eval(*s.step);
                ++steps;
            }
            if (passes == 0) SpeculateStatements(s.body);
            if (steps == 0) Speculate(*s.step);
            return failed ? Flow::RETURN : Flow::NEXT;
        }
        case StmtKind::WHILE: {
            int passes = 0;
            for (; !failed && Truth(Eval(*s.expr)); ++passes) {
                Flow flow = ExecList(s.body);
                if (flow == Flow::BREAK) break;
                if (flow == Flow::RETURN) return flow;
            }
            if (passes == 0) SpeculateStatements(s.body);
            return failed ? Flow::RETURN : Flow::NEXT;
        }
        case StmtKind::DO: {
            bool tested = false;
            for (;;) {
                Flow flow = ExecList(s.body);
                if (flow == Flow::BREAK) break;
                if (flow == Flow::RETURN) return flow;
                tested = true;
                if (failed || !Truth(Eval(*s.expr))) break;
            }
            if (!tested) Speculate(*s.expr);
            return failed ? Flow::RETURN : Flow::NEXT;
        }
        case StmtKind::BREAK: return Flow::BREAK;
        case StmtKind::CONTINUE: return Flow::CONTINUE;
        case StmtKind::RETURN:
            if (s.checksum && !speculative) Observe();
            if (s.expr) returned = Eval(*s.expr);
            return Flow::RETURN;
        case StmtKind::BLOCK: return ExecList(s.body);
        case StmtKind::REMOVED: return Flow::NEXT;
        }
        return Flow::NEXT;
    }

    void Declare(const Stmt& s) {
        std::vector<Value>& slot = slots[static_cast<size_t>(s.variable)];
        for (Value& v : slot) v.defined = false;
        for (size_t k = 0; k < s.items.size(); ++k) slot[k] = Eval(*s.items[k]);
        if (s.expr) slot[0] = Eval(*s.expr);
        for (const auto& name : s.more) Declare(*name);
    }

    void Observe() {
        if (!observed) return;
        observed->clear();
        for (size_t v = 0; v < program.variables.size(); ++v) {
            if (!program.variables[v].observed) continue;
            ObservedValue value;
            value.variable = static_cast<int>(v);
            for (const Value& element : slots[v]) {
                std::vector<double> components(element.c, element.c + element.type.Count());
                if (!element.defined) components.assign(components.size(), NAN);
                value.elements.push_back(components);
            }
            observed->push_back(value);
        }
    }

    Value Eval(const Expr& e) {
        if (!Step()) return Zero(e.type);
        switch (e.kind) {
        case ExprKind::LITERAL:
        case ExprKind::EMBEDDED: {
            Value v = Zero(e.type);
            std::copy(e.value.begin(), e.value.end(), v.c);
            return v;
        }
        case ExprKind::VARIABLE: {
            const Value& v = slots[static_cast<size_t>(e.variable)][0];
            if (!v.defined) Fail(&e, "a variable is read before it is set", false);
            return v;
        }
        case ExprKind::CONSTANT: return Constant(e);
        case ExprKind::INDEX: return Index(e);
        case ExprKind::SWIZZLE: {
            Value base = Eval(*e.operands[0]);
            Value v = Zero(e.type);
            for (size_t i = 0; i < e.text.size(); ++i) v.c[i] = base.c[ComponentOf(e.text[i])];
            return v;
        }
        case ExprKind::PREFIX:
        case ExprKind::POSTFIX:
            if (e.text == "++" || e.text == "--") return Increment(e);
            return Unary(e, Eval(*e.operands[0]));
        case ExprKind::BINARY: return BinaryExpr(e);
        case ExprKind::ASSIGN: return Assign(e);
        case ExprKind::CONDITIONAL: {
            bool condition = Truth(Eval(*e.operands[0]));
            const Expr& taken = *e.operands[condition ? 1 : 2];
            const Expr& skipped = *e.operands[condition ? 2 : 1];
            Speculate(skipped);
            Value v = Eval(taken);
            Speculate(skipped);
            return v;
        }
        case ExprKind::CALL: return Call(e);
        case ExprKind::BUILTIN:
        case ExprKind::CONSTRUCT: {
            std::vector<Value> arguments;
            for (const auto& o : e.operands) arguments.push_back(Eval(*o));
            return e.kind == ExprKind::BUILTIN ? Builtin(e, arguments) : Construct(e, arguments);
        }
        }
        return Zero(e.type);
    }

    int IndexValue(const Expr& index, int range, const Expr& blame) {
        int i = ToInt(Eval(index).c[0]);
        if (i < 0 || i >= range) {
            Fail(&blame, "an index leaves its range", true);
            return 0;
        }
        return i;
    }

    Value Constant(const Expr& e) {
        int i = IndexValue(*e.operands[0], kConstantArrayCount, e);
        Value v = Zero(e.type);
        for (int c = 0; c < 4; ++c)
            v.c[c] = e.type.scalar == Scalar::FLOAT ? constants.floats[static_cast<size_t>(i * 4 + c)]
                                                     : constants.ints[static_cast<size_t>(i * 4 + c)];
        return v;
    }

    const Variable* ArrayOf(const Expr& base) const {
        if (base.kind != ExprKind::VARIABLE) return nullptr;
        const Variable& v = program.variables[static_cast<size_t>(base.variable)];
        return v.count > 0 ? &v : nullptr;
    }

    Value Index(const Expr& e) {
        const Expr& base = *e.operands[0];
        if (const Variable* array = ArrayOf(base)) {
            int i = IndexValue(*e.operands[1], array->count, e);
            const Value& v = slots[static_cast<size_t>(base.variable)][static_cast<size_t>(i)];
            if (!v.defined) Fail(&e, "an element is read before it is set", false);
            return v;
        }
        Value whole = Eval(base);
        int i = IndexValue(*e.operands[1], base.type.size, e);
        Value v = Zero(e.type);
        if (!base.type.matrix) {
            v.c[0] = whole.c[i];
            return v;
        }
        if (!Symmetric(whole)) Fail(&e, "a row of a matrix that is not symmetric", false);
        for (int c = 0; c < base.type.size; ++c) v.c[c] = whole.c[i * base.type.size + c];
        return v;
    }

    Ref Locate(const Expr& target, const Expr& blame) {
        Ref ref;
        if (target.kind == ExprKind::VARIABLE) {
            ref.variable = target.variable;
            return ref;
        }
        const Expr& base = *target.operands[0];
        if (target.kind == ExprKind::SWIZZLE) {
            Ref inner = Locate(base, blame);
            ref = inner;
            ref.components.clear();
            for (char letter : target.text) {
                int c = ComponentOf(letter);
                ref.components.push_back(inner.components.empty() ? c : inner.components[static_cast<size_t>(c)]);
            }
            return ref;
        }
        if (const Variable* array = ArrayOf(base)) {
            ref.variable = base.variable;
            ref.element = IndexValue(*target.operands[1], array->count, blame);
            return ref;
        }
        Ref inner = Locate(base, blame);
        int c = IndexValue(*target.operands[1], base.type.size, blame);
        ref = inner;
        ref.components = {inner.components.empty() ? c : inner.components[static_cast<size_t>(c)]};
        return ref;
    }

    Value Read(const Ref& ref, const ValueType& type, const Expr& blame) {
        const Value& element = slots[static_cast<size_t>(ref.variable)][static_cast<size_t>(ref.element)];
        if (!element.defined) Fail(&blame, "a target is read before it is set", false);
        if (ref.components.empty()) return element;
        Value v = Zero(type);
        for (size_t i = 0; i < ref.components.size(); ++i) v.c[i] = element.c[ref.components[i]];
        return v;
    }

    void Write(const Ref& ref, const Value& value, const Expr& blame) {
        if (failed) return;
        Value& element = slots[static_cast<size_t>(ref.variable)][static_cast<size_t>(ref.element)];
        if (ref.components.empty()) {
            Value stored = value;
            stored.type = element.type;
            element = stored;
            return;
        }
        if (!element.defined) Fail(&blame, "a component of a value not yet set is written", false);
        for (size_t i = 0; i < ref.components.size(); ++i) element.c[ref.components[i]] = value.c[i];
    }

    Value Increment(const Expr& e) {
        Ref ref = Locate(*e.operands[0], e);
        Value old = Read(ref, e.type, e);
        Value changed = old;
        for (int i = 0; i < e.type.Count(); ++i) changed.c[i] += e.text == "++" ? 1 : -1;
        changed = Checked(e, changed);
        Write(ref, changed, e);
        return e.kind == ExprKind::PREFIX ? changed : old;
    }

    Value Assign(const Expr& e) {
        Ref ref = Locate(*e.operands[0], e);
        Value value = Eval(*e.operands[1]);
        if (e.text != "=") value = Binary(e, Read(ref, e.type, e), value);
        value.type = e.type;
        Write(ref, value, e);
        return value;
    }

    Value Unary(const Expr& e, const Value& a) {
        Value v = Zero(e.type);
        for (int i = 0; i < e.type.Count(); ++i) {
            double x = a.c[i];
            v.c[i] = e.text == "-" ? -x : e.text == "!" ? (x == 0) : e.text == "~" ? -x - 1 : x;
        }
        return Checked(e, v);
    }

    Value BinaryExpr(const Expr& e) {
        if (e.text == "&&" || e.text == "||") {
            bool left = Truth(Eval(*e.operands[0]));
            Value v = Zero(e.type);
            if (left == (e.text == "||")) {
                Speculate(*e.operands[1]);
                v.c[0] = left;
                return v;
            }
            v.c[0] = Truth(Eval(*e.operands[1]));
            return v;
        }
        Value a = Eval(*e.operands[0]);
        Value b = Eval(*e.operands[1]);
        return Binary(e, a, b);
    }

    // Both operands' components, a scalar standing for each.
    static double At(const Value& v, int i) { return v.type.Count() == 1 ? v.c[0] : v.c[i]; }

    Value Binary(const Expr& e, const Value& a, const Value& b) {
        std::string op = OperatorOf(e);
        Value v = Zero(e.type);
        if (op == "<" || op == ">" || op == "<=" || op == ">=") {
            double x = a.c[0], y = b.c[0];
            v.c[0] = op == "<" ? x < y : op == ">" ? x > y : op == "<=" ? x <= y : x >= y;
            return v;
        }
        if (op == "==" || op == "!=") {
            bool equal = true;
            for (int i = 0; i < a.type.Count(); ++i) equal = equal && a.c[i] == b.c[i];
            v.c[0] = equal == (op == "==");
            return v;
        }
        if (op == "*" && b.type.matrix && (a.type.matrix || a.type.IsVector())) return Product(e, a, b);
        for (int i = 0; i < e.type.Count(); ++i) {
            double x = At(a, i), y = At(b, i);
            if (!Arithmetic(e, op, x, y, &v.c[i])) return v;
        }
        return Checked(e, v);
    }

    // An operation whose value the targets do not agree on is a hazard even
    // where only the HLSL family runs it: a compiler may work that value out
    // and index with it. A float divided by what is not a power of two has
    // one value, only not an exact one.
    bool Arithmetic(const Expr& e, const std::string& op, double x, double y, double* r) {
        bool integer = e.type.scalar == Scalar::INT;
        if (op == "+") *r = x + y;
        else if (op == "-") *r = x - y;
        else if (op == "*") *r = x * y;
        else if (op == "/" && !integer) {
            *r = x / y;
            if (!PowerOfTwo(y)) Fail(&e, "a float is divided by what is not a power of two", false);
        } else if (op == "/" || op == "%") {
            // The languages agree on non-negative operands only.
            if (x < 0 || y < 1) {
                Fail(&e, "an int division or remainder of a negative operand or by zero", true);
                return false;
            }
            *r = op == "/" ? std::trunc(x / y) : std::fmod(x, y);
        } else {
            int32_t p = ToInt(x), q = ToInt(y);
            bool shift = op == "<<" || op == ">>";
            if (shift && (q < 0 || q > (op == "<<" ? 15 : 31))) {
                Fail(&e, "a shift by a count out of range", true);
                return false;
            }
            if (op == "&") *r = p & q;
            else if (op == "|") *r = p | q;
            else if (op == "^") *r = p ^ q;
            else if (op == "<<") *r = static_cast<int32_t>(static_cast<uint32_t>(p) << q);
            else *r = p >> q;
        }
        return true;
    }

    // A vector or a matrix times a matrix, as the HLSL family's mul() and
    // the GL family's products of the same matrices give it.
    Value Product(const Expr& e, const Value& a, const Value& b) {
        Value v = Zero(e.type);
        int n = b.type.size;
        int rows = a.type.matrix ? n : 1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < n; ++c) {
                std::vector<double> products;
                for (int k = 0; k < n; ++k) products.push_back(a.c[r * n + k] * b.c[k * n + c]);
                CheckSum(e, products);
                for (double p : products) v.c[r * n + c] += p;
            }
        return Checked(e, v);
    }

    Value Builtin(const Expr& e, const std::vector<Value>& a) {
        const std::string& f = e.text;
        Value v = Zero(e.type);
        if (f == "dot") {
            std::vector<double> products;
            for (int i = 0; i < a[0].type.Count(); ++i) products.push_back(a[0].c[i] * a[1].c[i]);
            CheckSum(e, products);
            for (double p : products) v.c[0] += p;
            return Checked(e, v);
        }
        if (f == "all" || f == "any") {
            bool all = true, any = false;
            for (int i = 0; i < a[0].type.Count(); ++i) all = all && a[0].c[i] != 0, any = any || a[0].c[i] != 0;
            v.c[0] = f == "all" ? all : any;
            return v;
        }
        if (f == "transpose") {
            int n = e.type.size;
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) v.c[r * n + c] = a[0].c[c * n + r];
            return v;
        }
        if (f == "min" || f == "max") CheckSaturatedBound(e, f == "min", a[0], a[1]);
        if (f == "clamp") {
            // min(max(x, low), high)
            Value low = a[0];
            for (int i = 0; i < e.type.Count(); ++i) low.c[i] = std::max(a[0].c[i], a[1].c[i]);
            CheckSaturatedBound(e, false, a[0], a[1]);
            CheckSaturatedBound(e, true, low, a[2]);
        }
        for (int i = 0; i < e.type.Count(); ++i) {
            double x = a[0].c[i];
            double y = a.size() > 1 ? a[1].c[i] : 0;
            double z = a.size() > 2 ? a[2].c[i] : 0;
            double& r = v.c[i];
            if (f == "abs") r = std::fabs(x);
            else if (f == "floor") r = std::floor(x);
            else if (f == "ceil") r = std::ceil(x);
            else if (f == "frac") r = x - std::floor(x);
            else if (f == "sign") r = x > 0 ? 1 : x < 0 ? -1 : 0;
            else if (f == "saturate") r = std::min(std::max(x, 0.0), 1.0);
            else if (f == "min") r = std::min(x, y);
            else if (f == "max") r = std::max(x, y);
            else if (f == "step") r = y >= x ? 1 : 0;
            else if (f == "clamp") {
                if (y > z) Fail(&e, "clamp() with its bounds the wrong way round", false);
                r = std::min(std::max(x, y), z);
            }
        }
        return Checked(e, v);
    }

    // Mesa's GLSL compiler takes min(c, saturate(v)) of a constant c for
    // saturate(min(c, v)), on every target, where c's value is known to it
    // (a literal vector, or one worked out from literals through variables):
    //     float2 v8 = min(float2(-0.75, -0.5), saturate(v.xy));
    // is 0 where c is below 0 (max(): 1 where c is above 1). Either operand
    // may be a saturate(), through a variable too: where one lies within 0
    // and 1 and the other below 0 (above 1 for max()), the program is lost;
    // clamp() is a max() and a min().
    void CheckSaturatedBound(const Expr& e, bool min, const Value& a, const Value& b) {
        auto within = [](const Value& v) {
            for (int i = 0; i < v.type.Count(); ++i)
                if (v.c[i] < 0 || v.c[i] > 1) return false;
            return true;
        };
        auto beyond = [&](const Value& v) {
            for (int i = 0; i < v.type.Count(); ++i)
                if (min ? v.c[i] < 0 : v.c[i] > 1) return true;
            return false;
        };
        if ((within(a) && beyond(b)) || (within(b) && beyond(a)))
            Fail(&e, "min() or max() that Mesa may take for saturate() of it", false);
    }

    Value Construct(const Expr& e, const std::vector<Value>& a) {
        Value v = Zero(e.type);
        const ValueType& t = e.type;
        if (t.Count() == 1) {
            double x = a[0].c[0];
            if (t.scalar == Scalar::INT && !(std::fabs(x) < 2147483648.0))
                Fail(&e, "an int of a float out of the ints' range", true);
            v.c[0] = t.scalar == Scalar::INT ? std::trunc(x) : t.scalar == Scalar::BOOL ? (x != 0) : x;
            return Checked(e, v);
        }
        if (a.size() == 1 && a[0].type.Count() == 1) {
            for (int i = 0; i < t.Count(); ++i) v.c[i] = a[0].c[0];
            return v;
        }
        if (a.size() == 1 && t.matrix) {
            // The top left of a larger matrix.
            int n = t.size, m = a[0].type.size;
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) v.c[r * n + c] = a[0].c[r * m + c];
            return v;
        }
        int i = 0;
        for (const Value& part : a)
            for (int k = 0; k < part.type.Count() && i < t.Count(); ++k) v.c[i++] = part.c[k];
        if (t.matrix && !Symmetric(v)) Fail(&e, "a matrix built from components that is not symmetric", false);
        return v;
    }

    Value Call(const Expr& e) {
        std::vector<Value> arguments;
        for (const auto& o : e.operands) arguments.push_back(Eval(*o));
        const Function& f = program.functions[static_cast<size_t>(e.function)];
        for (size_t i = 0; i < arguments.size(); ++i) slots[static_cast<size_t>(f.parameters[i])][0] = arguments[i];
        Flow flow = ExecList(f.body);
        if (f.returns_void) return Zero(e.type);
        if (flow != Flow::RETURN) Fail(&e, "a function ends without a value", false);
        Value v = returned;
        v.type = e.type;
        return v;
    }
};

}  // namespace

bool RunProgram(const Program& program, const RandomConstants& constants, Fault* fault,
                std::vector<ObservedValue>* observed) {
    Interpreter interpreter(program, constants);
    return interpreter.Run(fault, observed);
}

}  // namespace draw
}  // namespace ShaderTool
