// The generator of random programs (random_programs.h): it builds a
// program, then lets the checks and the interpreter
// (random_program_checks.h) find where it falls short, and replaces each
// node they name by a literal until the program is defined and steady.
#include "shadertool/translate/tests/draw/random_programs.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "shadertool/translate/tests/draw/random_program_checks.h"

namespace ShaderTool {
namespace draw {

namespace {

const ValueType kBool{Scalar::BOOL, 1, false};
const ValueType kInt{Scalar::INT, 1, false};
const ValueType kFloat{Scalar::FLOAT, 1, false};

ValueType Vector(Scalar scalar, int size) { return ValueType{scalar, size, false}; }
ValueType Matrix(int size) { return ValueType{Scalar::FLOAT, size, true}; }

constexpr int kRepairs = 60;
// Loops in an entry and in another function: llvmpipe's compile time grows
// much faster than the count of loops in a text, and the HLSL family's
// texts, which reach it through glslang and spirv-cross with every function
// inlined, keep their loops; sixteen programs of six loops each took
// minutes.
constexpr int kEntryLoops = 2;
constexpr int kFunctionLoops = 1;
// The sizes of a program, at the most, which set how long the drivers take
// to compile sixteen programs: globals, functions besides the entry, their
// parameters and statements, the entry's statements, those of a block.
// Half the programs have a chain of calls in the place of one of those
// functions: three to five functions of a statement or two each.
constexpr int kGlobals = 2;
constexpr int kFunctions = 2;
constexpr int kParameters = 2;
constexpr int kFunctionStatements = 2;
constexpr int kEntryStatements = 5;
constexpr int kBlock = 2;
constexpr int kPrograms = 20;
// A term of a program's value stays below this, and the value below
// kLargestValue, so that a difference of 1 in any int shows and float
// rounding on the way to the picture does not.
constexpr double kLargestTerm = 256;
constexpr double kLargestValue = 1000;

const char* const kLetters[] = {"xyzw", "rgba"};

std::unique_ptr<Expr> Node(ExprKind kind, const ValueType& type, const std::string& text = "") {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->type = type;
    e->text = text;
    return e;
}

std::unique_ptr<Expr> With(std::unique_ptr<Expr> e, std::unique_ptr<Expr> a, std::unique_ptr<Expr> b = nullptr,
                           std::unique_ptr<Expr> c = nullptr) {
    for (auto* o : {&a, &b, &c})
        if (*o) e->operands.push_back(std::move(*o));
    return e;
}

std::unique_ptr<Expr> Clone(const Expr& e) {
    auto copy = Node(e.kind, e.type, e.text);
    copy->value = e.value;
    copy->variable = e.variable;
    copy->function = e.function;
    for (const auto& o : e.operands) copy->operands.push_back(Clone(*o));
    return copy;
}

std::unique_ptr<Stmt> Statement(StmtKind kind) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    return s;
}

}  // namespace

std::string ValueType::Name() const {
    if (matrix) return "float" + std::to_string(size) + "x" + std::to_string(size);
    std::string name = scalar == Scalar::BOOL ? "bool" : scalar == Scalar::INT ? "int" : "float";
    return size > 1 ? name + std::to_string(size) : name;
}

struct ProgramGenerator::Builder {
    Builder(std::mt19937& random, ExpressionGenerator& expressions, const RandomConstants& constants, Program& program,
            const std::string& prefix)
        : random(random), expressions(expressions), constants(constants), program(program), prefix(prefix) {}

    std::mt19937& random;
    ExpressionGenerator& expressions;
    const RandomConstants& constants;
    Program& program;
    std::string prefix;

    int function = -1;          // the function being built
    std::vector<int> visible;   // the variables its code may name now
    int loop_depth = 0;
    int loops = 0;  // in the function being built
    int block_depth = 0;
    bool calls_allowed = true;
    int effect_bias = 0;  // within the operands of &&, || and ?:

    int Below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

    // An index into `weights`, each chosen as often as its weight says.
    int Weighted(const std::vector<int>& weights) {
        int total = 0;
        for (int w : weights) total += w;
        int pick = Below(total);
        for (size_t i = 0; i < weights.size(); ++i) {
            if (pick < weights[i]) return static_cast<int>(i);
            pick -= weights[i];
        }
        return 0;
    }

    ValueType RandomType(bool with_bool, bool with_matrix) {
        static const ValueType types[] = {kFloat,          kInt,          Vector(Scalar::FLOAT, 2), Vector(Scalar::FLOAT, 3),
                                          Vector(Scalar::FLOAT, 4), Vector(Scalar::INT, 2), Vector(Scalar::INT, 3),
                                          Vector(Scalar::INT, 4),   kBool,        Matrix(2), Matrix(3), Matrix(4)};
        int b = with_bool ? 1 : 0, m = with_matrix ? 1 : 0;
        return types[Weighted({6, 6, 2, 2, 2, 1, 1, 1, 2 * b, m, m, m})];
    }

    const Variable& VariableAt(int id) const { return program.variables[static_cast<size_t>(id)]; }

    int NewVariable(const ValueType& type, int count, const char* kind) {
        Variable v;
        v.type = type;
        v.count = count;
        v.owner = function;
        v.observed = function < 0;
        int id = static_cast<int>(program.variables.size());
        v.name = function < 0 ? prefix + "g" + std::to_string(id) : kind + std::to_string(id);
        program.variables.push_back(v);
        return id;
    }

    // Variables the code may name, that a test picks.
    std::vector<int> Visible(const std::function<bool(const Variable&)>& test) const {
        std::vector<int> found;
        for (int id : visible)
            if (test(VariableAt(id))) found.push_back(id);
        return found;
    }

    int PickOf(const std::vector<int>& ids) { return ids[static_cast<size_t>(Below(static_cast<int>(ids.size())))]; }

    std::unique_ptr<Expr> VariableNode(int id) {
        auto e = Node(ExprKind::VARIABLE, VariableAt(id).type);
        e->variable = id;
        return e;
    }

    // ---- leaves ----

    std::unique_ptr<Expr> ScalarLiteral(Scalar scalar) {
        auto e = Node(ExprKind::LITERAL, ValueType{scalar, 1, false});
        double v = 0;
        if (scalar == Scalar::BOOL) {
            v = Below(2);
            e->text = v ? "true" : "false";
        } else if (scalar == Scalar::INT) {
            v = OneIn(5) ? -1 - Below(9) : Below(10);
            e->text = IntLiteral(static_cast<int>(v));
        } else {
            v = (Below(33) - 16) / 8.0;
            e->text = FloatLiteral(v);
        }
        e->value = {v};
        return e;
    }

    std::unique_ptr<Expr> Literal(const ValueType& t) {
        if (t.Count() == 1) return ScalarLiteral(t.scalar);
        if (t.matrix) return SymmetricMatrix(t.size, true);
        auto e = Node(ExprKind::CONSTRUCT, t, t.Name());
        for (int i = 0; i < t.size; ++i) e->operands.push_back(ScalarLiteral(t.scalar));
        return e;
    }

    // A matrix built from components: symmetric, so that it is the same
    // matrix whether a target takes the components as rows or as columns.
    // The mirrored components are the same expression twice, without side
    // effects.
    std::unique_ptr<Expr> SymmetricMatrix(int n, bool literals) {
        auto e = Node(ExprKind::CONSTRUCT, Matrix(n), Matrix(n).Name());
        std::vector<std::unique_ptr<Expr>> upper(static_cast<size_t>(n * n));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                size_t at = static_cast<size_t>(r * n + c);
                if (c < r)
                    upper[at] = Clone(*upper[static_cast<size_t>(c * n + r)]);
                else
                    upper[at] = literals || OneIn(2) ? ScalarLiteral(Scalar::FLOAT) : PureLeaf(kFloat);
            }
        for (auto& component : upper) e->operands.push_back(std::move(component));
        return e;
    }

    std::string Swizzle(int from, int size, bool distinct) {
        const char* letters = kLetters[Below(2)];
        std::string order(letters, static_cast<size_t>(from));
        std::shuffle(order.begin(), order.end(), random);
        std::string text;
        for (int i = 0; i < size; ++i)
            text += distinct ? order[static_cast<size_t>(i)] : letters[Below(from)];
        return text;
    }

    std::unique_ptr<Expr> SwizzleOf(std::unique_ptr<Expr> base, int size, bool distinct) {
        auto e = Node(ExprKind::SWIZZLE, Vector(base->type.scalar, size), Swizzle(base->type.size, size, distinct));
        return With(std::move(e), std::move(base));
    }

    std::unique_ptr<Expr> Constant(Scalar scalar) {
        auto e = Node(ExprKind::CONSTANT, Vector(scalar, 4), scalar == Scalar::FLOAT ? "f" : "n");
        return With(std::move(e), Index(kConstantArrayCount));
    }

    // A leaf without side effects: a variable, a component, a constant, a literal.
    std::unique_ptr<Expr> PureLeaf(const ValueType& t) {
        std::vector<int> same = Visible([&](const Variable& v) { return v.type == t && v.count == 0; });
        if (!same.empty() && OneIn(2)) return VariableNode(PickOf(same));
        if (t.Count() == 1 && t.scalar != Scalar::BOOL && OneIn(2)) return SwizzleOf(ConstantAt(t.scalar), 1, true);
        return Literal(t);
    }

    std::unique_ptr<Expr> Literal(const ValueType& t, int value) {
        auto e = Node(ExprKind::LITERAL, t, IntLiteral(value));
        e->value = {static_cast<double>(value)};
        return e;
    }

    std::unique_ptr<Expr> Leaf(const ValueType& t) {
        std::vector<int> same = Visible([&](const Variable& v) { return v.type == t && v.count == 0; });
        std::vector<int> arrays = Visible([&](const Variable& v) { return v.type == t && v.count > 0; });
        std::vector<int> wider = Visible([&](const Variable& v) {
            return !t.matrix && !v.type.matrix && v.type.scalar == t.scalar && v.type.size > 1 &&
                   v.type.size >= t.size && v.count == 0;
        });
        bool constant = !t.matrix && t.scalar != Scalar::BOOL;
        bool embedded = t == kInt;
        bool compare = t == kBool;
        switch (Weighted({same.empty() ? 0 : 5, arrays.empty() ? 0 : 2, wider.empty() ? 0 : 2, constant ? 2 : 0,
                          compare ? 1 : 2, embedded ? 1 : 0, compare ? 4 : 0})) {
        case 0: return VariableNode(PickOf(same));
        case 1: {
            int id = PickOf(arrays);
            auto e = Node(ExprKind::INDEX, t);
            return With(std::move(e), VariableNode(id), Index(VariableAt(id).count));
        }
        case 2: {
            int id = PickOf(wider);
            if (t.size == 1 && OneIn(3))
                return With(Node(ExprKind::INDEX, t), VariableNode(id), Literal(kInt, Below(VariableAt(id).type.size)));
            return SwizzleOf(VariableNode(id), t.size, false);
        }
        case 3: {
            auto c = Constant(t.scalar);
            return t.size == 4 ? std::move(c) : SwizzleOf(std::move(c), t.size, false);
        }
        case 5: return Embedded();
        case 6: return PureComparison();
        default: return Literal(t);
        }
    }

    // A bool that the shader works out as it runs, without side effects.
    std::unique_ptr<Expr> PureComparison() {
        static const char* const ops[] = {"<", ">", "<=", ">=", "==", "!="};
        ValueType s = OneIn(2) ? kInt : kFloat;
        return Binary(kBool, ops[Below(6)], PureLeaf(s), PureLeaf(s));
    }

    // What takes the place of a node the checks name: a literal, or a
    // constant's component, which no compiler works out before the shader
    // runs; an index within its range.
    std::unique_ptr<Expr> Replacement(const ValueType& t, int range) {
        if (range > 0) return Literal(kInt, Below(range));
        if (t == kBool && OneIn(2)) return PureComparison();
        if (t.Count() == 1 && t.scalar != Scalar::BOOL && OneIn(2)) return SwizzleOf(ConstantAt(t.scalar), 1, false);
        return Literal(t);
    }

    std::unique_ptr<Expr> ConstantAt(Scalar scalar) {
        auto e = Node(ExprKind::CONSTANT, Vector(scalar, 4), scalar == Scalar::FLOAT ? "f" : "n");
        return With(std::move(e), Literal(kInt, Below(kConstantArrayCount)));
    }

    // A random int expression of the expression generator: built-in
    // functions of floats made ints, at no risk to the value.
    std::unique_ptr<Expr> Embedded() {
        RandomExpression r;
        do r = expressions.Next(constants);
        while (!r.integer);
        auto e = Node(ExprKind::EMBEDDED, kInt, "(" + r.text + ")");
        e->value = {r.value};
        return e;
    }

    // An index; in a target, an increment there comes first (see
    // FindPostfixInTargetFault).
    std::unique_ptr<Expr> Index(int range, bool in_target = false) {
        std::vector<int> counters = Visible([](const Variable& v) { return v.counter; });
        std::vector<int> ints = Visible([](const Variable& v) { return v.type == kInt && v.count == 0 && !v.counter; });
        switch (Weighted({3, counters.empty() ? 0 : 3, ints.empty() ? 0 : 1, ints.empty() ? 0 : 2, 1})) {
        case 0: return Literal(kInt, Below(range));
        case 1: return VariableNode(PickOf(counters));
        case 2: return VariableNode(PickOf(ints));
        case 3: {
            static const char* const ops[] = {"++", "--"};
            auto e = Node(OneIn(2) || in_target ? ExprKind::PREFIX : ExprKind::POSTFIX, kInt, ops[Below(2)]);
            return With(std::move(e), VariableNode(PickOf(ints)));
        }
        default: return Gen(kInt, 1);
        }
    }

    // ---- targets ----

    // Something of type t that an assignment may write, or null.
    std::unique_ptr<Expr> Target(const ValueType& t) {
        auto writable = [](const Variable& v) { return !v.counter; };
        std::vector<int> same = Visible([&](const Variable& v) { return writable(v) && v.type == t && v.count == 0; });
        std::vector<int> arrays = Visible([&](const Variable& v) { return writable(v) && v.type == t && v.count > 0; });
        auto holds = [&](const Variable& v) {
            return writable(v) && !t.matrix && !v.type.matrix && v.type.scalar == t.scalar && v.type.size > 1 &&
                   v.type.size >= t.size;
        };
        std::vector<int> wider = Visible([&](const Variable& v) { return holds(v) && v.count == 0; });
        std::vector<int> wider_arrays = Visible([&](const Variable& v) { return holds(v) && v.count > 0; });
        if (same.empty() && arrays.empty() && wider.empty() && wider_arrays.empty()) return nullptr;
        int pick = Weighted({same.empty() ? 0 : 4, arrays.empty() ? 0 : 3, wider.empty() ? 0 : 3,
                             wider_arrays.empty() ? 0 : 2});
        if (pick == 0) return VariableNode(PickOf(same));
        if (pick == 1) {
            int id = PickOf(arrays);
            return With(Node(ExprKind::INDEX, t), VariableNode(id), Index(VariableAt(id).count, true));
        }
        std::unique_ptr<Expr> base;
        if (pick == 2) {
            base = VariableNode(PickOf(wider));
        } else {
            int id = PickOf(wider_arrays);
            base = With(Node(ExprKind::INDEX, VariableAt(id).type), VariableNode(id), Index(VariableAt(id).count, true));
        }
        if (t.size == 1 && OneIn(3)) {
            int size = base->type.size;
            return With(Node(ExprKind::INDEX, t), std::move(base), Literal(kInt, Below(size)));
        }
        return SwizzleOf(std::move(base), t.size, true);
    }

    struct AssignForm {
        const char* op;
        ValueType value;
    };

    std::vector<AssignForm> AssignForms(const ValueType& t) {
        std::vector<AssignForm> forms = {{"=", t}};
        if (t.scalar == Scalar::BOOL) return forms;
        ValueType scalar{t.scalar, 1, false};
        for (const char* op : {"+=", "-=", "*="}) {
            forms.push_back({op, t});
            if (t.Count() > 1) forms.push_back({op, scalar});
        }
        if (t.IsVector() && t.scalar == Scalar::FLOAT) forms.push_back({"*=", Matrix(t.size)});
        forms.push_back({"/=", t.scalar == Scalar::FLOAT ? kFloat : t});
        if (t.scalar == Scalar::INT) {
            forms.push_back({"%=", t});
            if (t.size > 1) forms.push_back({"%=", kInt});
        }
        if (t.scalar == Scalar::INT && program.bitwise)
            for (const char* op : {"&=", "|=", "^=", "<<=", ">>="}) forms.push_back({op, t});
        return forms;
    }

    // The right operand of a division or a shift: a power of two for
    // floats, a small count for shifts.
    std::unique_ptr<Expr> Divisor(const ValueType& t, const std::string& op, int depth) {
        if (op.compare(0, 2, "<<") == 0 || op.compare(0, 2, ">>") == 0) {
            if (t.size == 1 && !OneIn(4)) return Literal(kInt, Below(5));
            return Gen(t, depth);
        }
        if (t.scalar == Scalar::INT) {
            if (t.size == 1 && !OneIn(3)) return Literal(kInt, 1 + Below(9));
            return Gen(t, depth);
        }
        if (!OneIn(5)) {
            static const double powers[] = {0.25, 0.5, 2, 4, -2};
            auto e = Node(ExprKind::LITERAL, kFloat);
            e->value = {powers[Below(5)]};
            e->text = FloatLiteral(e->value[0]);
            return e;
        }
        return Gen(t, depth);
    }

    std::unique_ptr<Expr> Assignment(const ValueType& t, int depth) {
        auto target = Target(t);
        if (!target) return nullptr;
        return AssignmentTo(std::move(target), depth);
    }

    std::unique_ptr<Expr> AssignmentTo(std::unique_ptr<Expr> target, int depth) {
        ValueType t = target->type;
        std::vector<AssignForm> forms = AssignForms(t);
        const AssignForm& form = forms[static_cast<size_t>(Below(static_cast<int>(forms.size())))];
        std::string op = form.op;
        auto value = op == "/=" || op == "%=" || op == "<<=" || op == ">>=" ? Divisor(form.value, op, depth - 1)
                                                                             : Gen(form.value, depth - 1);
        return With(Node(ExprKind::ASSIGN, t, op), std::move(target), std::move(value));
    }

    std::unique_ptr<Expr> Increment(const ValueType& t) {
        if (t.scalar == Scalar::BOOL) return nullptr;
        auto target = Target(t);
        if (!target) return nullptr;
        return IncrementOf(std::move(target));
    }

    std::unique_ptr<Expr> IncrementOf(std::unique_ptr<Expr> target) {
        auto e = Node(OneIn(2) ? ExprKind::PREFIX : ExprKind::POSTFIX, target->type, OneIn(2) ? "++" : "--");
        return With(std::move(e), std::move(target));
    }

    // An assignment or an increment of a global: of an element of a global
    // array where there is one, most often.
    std::unique_ptr<Expr> GlobalWrite() {
        std::vector<int> globals = Visible([](const Variable& v) { return v.owner < 0; });
        std::vector<int> arrays = Visible([](const Variable& v) { return v.owner < 0 && v.count > 0; });
        if (globals.empty()) return nullptr;
        int id = !arrays.empty() && !OneIn(4) ? PickOf(arrays) : PickOf(globals);
        const Variable& global = VariableAt(id);
        std::unique_ptr<Expr> target = VariableNode(id);
        if (global.count > 0)
            target = With(Node(ExprKind::INDEX, global.type), std::move(target), Index(global.count, true));
        if (global.type.scalar != Scalar::BOOL && OneIn(3)) return IncrementOf(std::move(target));
        return AssignmentTo(std::move(target), 2);
    }

    // ---- expressions ----

    std::unique_ptr<Expr> Gen(const ValueType& t, int depth) {
        if (depth <= 0 || OneIn(3)) return Leaf(t);
        std::vector<int> functions = Callees([&](const Function& f) { return !f.returns_void && f.result == t; });
        std::vector<int> effectful;
        for (int f : functions)
            if (effect_bias > 0 && HasSideEffect(f)) effectful.push_back(f);
        int effects = effect_bias > 0 ? 6 : 2;
        switch (Weighted({8, effects, functions.empty() ? 0 : 3, 2, effectful.empty() ? 0 : 3})) {
        case 1: {
            auto e = OneIn(2) ? Increment(t) : Assignment(t, depth);
            if (e) return e;
            break;
        }
        case 2: return Call(PickOf(functions), depth);
        case 4: return Call(PickOf(effectful), depth);
        case 3: {
            ++effect_bias;
            auto e = With(Node(ExprKind::CONDITIONAL, t), Gen(kBool, depth - 1), Gen(t, depth - 1), Gen(t, depth - 1));
            --effect_bias;
            return e;
        }
        default: break;
        }
        return Operation(t, depth);
    }

    // The functions code may call now that a test picks.
    std::vector<int> Callees(const std::function<bool(const Function&)>& test) const {
        std::vector<int> found;
        for (size_t f = 0; calls_allowed && f < program.functions.size(); ++f)
            if (test(program.functions[f])) found.push_back(static_cast<int>(f));
        return found;
    }

    // How many calls down a function writes a global, as each is built
    // (SideEffectDepths); a call has a side effect where there is one.
    std::vector<int> effect_depths;
    bool HasSideEffect(int f) const { return effect_depths[static_cast<size_t>(f)] >= 0; }

    std::unique_ptr<Expr> Call(int f, int depth) {
        const Function& callee = program.functions[static_cast<size_t>(f)];
        auto e = Node(ExprKind::CALL, callee.returns_void ? kFloat : callee.result, callee.name);
        e->function = f;
        for (int p : callee.parameters) e->operands.push_back(Gen(VariableAt(p).type, depth - 1));
        return e;
    }

    std::unique_ptr<Expr> Binary(const ValueType& t, const std::string& op, std::unique_ptr<Expr> a,
                                 std::unique_ptr<Expr> b) {
        return With(Node(ExprKind::BINARY, t, op), std::move(a), std::move(b));
    }

    std::unique_ptr<Expr> Builtin(const ValueType& t, const std::string& name, std::unique_ptr<Expr> a,
                                  std::unique_ptr<Expr> b = nullptr, std::unique_ptr<Expr> c = nullptr) {
        return With(Node(ExprKind::BUILTIN, t, name), std::move(a), std::move(b), std::move(c));
    }

    std::unique_ptr<Expr> Operation(const ValueType& t, int depth) {
        if (t.scalar == Scalar::BOOL) return Condition(depth);
        if (t.matrix) return MatrixOperation(t, depth);
        return t.scalar == Scalar::INT ? IntOperation(t, depth) : FloatOperation(t, depth);
    }

    std::unique_ptr<Expr> Condition(int depth) {
        int d = depth - 1;
        switch (Weighted({5, 3, 3, 1, 1, 1})) {
        case 0: {
            ValueType s = OneIn(2) ? kInt : kFloat;
            static const char* const ops[] = {"<", ">", "<=", ">=", "==", "!="};
            return Binary(kBool, ops[Below(6)], Gen(s, d), Gen(s, d));
        }
        case 1:
        case 2: {
            // The right operand runs only sometimes: side effects there most.
            auto left = Gen(kBool, d);
            ++effect_bias;
            auto right = Gen(kBool, d);
            --effect_bias;
            return Binary(kBool, Below(2) ? "&&" : "||", std::move(left), std::move(right));
        }
        case 3: return With(Node(ExprKind::PREFIX, kBool, "!"), Gen(kBool, d));
        case 4: {
            ValueType v = RandomType(true, false);
            return Binary(kBool, OneIn(2) ? "==" : "!=", Gen(v, d), Gen(v, d));
        }
        default: {
            ValueType v = Vector(OneIn(2) ? Scalar::INT : Scalar::FLOAT, 2 + Below(3));
            return Builtin(kBool, OneIn(2) ? "all" : "any", Gen(v, d));
        }
        }
    }

    // A vector or scalar of the same scalar as t, or a scalar of it.
    std::unique_ptr<Expr> SameOrScalar(const ValueType& t, int depth) {
        return t.Count() > 1 && OneIn(3) ? Gen(ValueType{t.scalar, 1, false}, depth) : Gen(t, depth);
    }

    std::unique_ptr<Expr> Pieces(const ValueType& t, int depth) {
        auto e = Node(ExprKind::CONSTRUCT, t, t.Name());
        int left = t.size;
        if (OneIn(5)) return With(std::move(e), Gen(ValueType{t.scalar, 1, false}, depth));
        if (t.size < 4 && OneIn(5)) return With(std::move(e), Gen(Vector(t.scalar, t.size + 1 + Below(4 - t.size)), depth));
        while (left > 0) {
            int size = 1 + Below(std::min(left, t.size - 1));
            e->operands.push_back(Gen(Vector(t.scalar, size), depth));
            left -= size;
        }
        return e;
    }

    std::unique_ptr<Expr> IntOperation(const ValueType& t, int depth) {
        int d = depth - 1;
        bool scalar = t.size == 1;
        int bitwise = program.bitwise ? 3 : 0;
        switch (Weighted({6, 2, 1, scalar ? 2 : 0, 2, bitwise, bitwise ? 1 : 0, scalar ? 1 : 0})) {
        case 0: {
            static const char* const ops[] = {"+", "-", "*"};
            std::string op = ops[Below(3)];
            if (OneIn(4) && !scalar)
                return Binary(t, op, Gen(kInt, d), Gen(t, d));
            return Binary(t, op, Gen(t, d), SameOrScalar(t, d));
        }
        case 1: {
            std::string op = OneIn(2) ? "/" : "%";
            return Binary(t, op, Gen(t, d), Divisor(OneIn(2) ? kInt : t, op, d));
        }
        case 2: return With(Node(ExprKind::PREFIX, t, OneIn(4) ? "+" : "-"), Gen(t, d));
        case 3: return With(Node(ExprKind::CONSTRUCT, t, "int"), Gen(OneIn(4) ? kBool : kFloat, d));
        case 4: {
            if (!scalar) return Pieces(t, d);
            ValueType v = Vector(Scalar::INT, 2 + Below(3));
            if (OneIn(2)) return SwizzleOf(Gen(v, d), 1, false);
            return With(Node(ExprKind::INDEX, t), Gen(v, d), Literal(kInt, Below(v.size)));
        }
        case 5: {
            static const char* const ops[] = {"&", "|", "^", "<<", ">>"};
            std::string op = ops[Below(5)];
            return Binary(t, op, Gen(t, d), op.size() == 2 ? Divisor(t, op, d) : Gen(t, d));
        }
        case 6: return With(Node(ExprKind::PREFIX, t, "~"), Gen(t, d));
        default: return Embedded();
        }
    }

    std::unique_ptr<Expr> FloatOperation(const ValueType& t, int depth) {
        int d = depth - 1;
        bool scalar = t.size == 1;
        switch (Weighted({6, 2, 1, 3, 2, scalar ? 2 : 1, 2})) {
        case 0: {
            static const char* const ops[] = {"+", "-", "*"};
            std::string op = ops[Below(3)];
            if (OneIn(4) && !scalar) return Binary(t, op, Gen(kFloat, d), Gen(t, d));
            return Binary(t, op, Gen(t, d), SameOrScalar(t, d));
        }
        case 1: return Binary(t, "/", Gen(t, d), Divisor(scalar || !OneIn(3) ? kFloat : t, "/", d));
        case 2: return With(Node(ExprKind::PREFIX, t, "-"), Gen(t, d));
        case 3: {
            static const char* const unary[] = {"abs", "floor", "ceil", "frac", "sign", "saturate"};
            static const char* const binary[] = {"min", "max", "step"};
            if (OneIn(5)) return Builtin(t, "clamp", Gen(t, d), Literal(t), Literal(t));
            if (OneIn(2)) return Builtin(t, binary[Below(3)], Gen(t, d), Gen(t, d));
            return Builtin(t, unary[Below(6)], Gen(t, d));
        }
        case 4: {
            if (!scalar) return Pieces(t, d);
            if (OneIn(2)) return With(Node(ExprKind::CONSTRUCT, t, "float"), Gen(OneIn(4) ? kBool : kInt, d));
            ValueType v = Vector(Scalar::FLOAT, 2 + Below(3));
            return Builtin(t, "dot", Gen(v, d), Gen(v, d));
        }
        case 5: {
            // A component or a row: a vector of a vector or a matrix.
            if (OneIn(3)) {
                ValueType m = Matrix(scalar ? 2 + Below(3) : t.size);
                auto row = With(Node(ExprKind::INDEX, Vector(Scalar::FLOAT, m.size)), Gen(m, d), Literal(kInt, Below(m.size)));
                return scalar ? SwizzleOf(std::move(row), 1, false) : std::move(row);
            }
            ValueType v = Vector(Scalar::FLOAT, std::max(2, t.size) + Below(5 - std::max(2, t.size)));
            if (scalar && OneIn(2)) return With(Node(ExprKind::INDEX, t), Gen(v, d), Literal(kInt, Below(v.size)));
            return SwizzleOf(Gen(v, d), t.size, false);
        }
        default: {
            if (scalar) return Binary(t, "+", Gen(t, d), Gen(t, d));
            return Binary(t, "*", Gen(t, d), Gen(Matrix(t.size), d));
        }
        }
    }

    std::unique_ptr<Expr> MatrixOperation(const ValueType& t, int depth) {
        int d = depth - 1;
        switch (Weighted({4, 3, 1, 1, 1, 2, t.size < 4 ? 1 : 0})) {
        case 0: {
            std::string op = OneIn(2) ? "+" : "-";
            if (OneIn(4)) return Binary(t, op, Gen(kFloat, d), Gen(t, d));
            return Binary(t, op, Gen(t, d), SameOrScalar(t, d));
        }
        case 1: {
            if (OneIn(3)) return Binary(t, "*", Gen(kFloat, d), Gen(t, d));
            return Binary(t, "*", Gen(t, d), SameOrScalar(t, d));
        }
        case 2: return Binary(t, "/", Gen(t, d), Divisor(kFloat, "/", d));
        case 3: return With(Node(ExprKind::PREFIX, t, "-"), Gen(t, d));
        // ESSL20 has no transpose(); the programs for the targets of the
        // bit-wise operators do without ESSL20.
        case 4: return program.bitwise ? Builtin(t, "transpose", Gen(t, d)) : Gen(t, d);
        case 5: return SymmetricMatrix(t.size, false);
        default: return With(Node(ExprKind::CONSTRUCT, t, t.Name()), Gen(Matrix(t.size + 1 + Below(4 - t.size)), d));
        }
    }

    // An operand of && or ||, or a loop's condition beside its counter:
    // side effects often.
    std::unique_ptr<Expr> BiasedCondition(int depth) {
        ++effect_bias;
        auto e = Gen(kBool, depth);
        --effect_bias;
        return e;
    }

    // ---- statements ----

    using Statements = std::vector<std::unique_ptr<Stmt>>;

    void Block(Statements* into, int count, int depth) {
        size_t scope = visible.size();
        ++block_depth;
        for (int i = 0; i < count; ++i) AddStatement(into, depth);
        --block_depth;
        visible.resize(scope);
    }

    bool entry = false;

    void Declare(Statements* into, const ValueType& t, int count) {
        int id = NewVariable(t, count, "v");
        program.variables[static_cast<size_t>(id)].observed = entry && block_depth == 0;
        auto s = Statement(StmtKind::DECLARE);
        s->variable = id;
        if (count == 0) {
            s->expr = Gen(t, 2);
            into->push_back(std::move(s));
        } else if (OneIn(2)) {
            for (int k = 0; k < count; ++k) s->items.push_back(Gen(t, 1));
            into->push_back(std::move(s));
        } else {
            into->push_back(std::move(s));
            for (int k = 0; k < count; ++k) {
                auto set = Statement(StmtKind::EXPRESSION);
                auto element = With(Node(ExprKind::INDEX, t), VariableNode(id), Literal(kInt, k));
                set->expr = With(Node(ExprKind::ASSIGN, t, "="), std::move(element), Gen(t, 1));
                into->push_back(std::move(set));
            }
        }
        visible.push_back(id);
    }

    // A declaration of several names whose first is an array with an
    // initializer list: "float3 v4[2] = {a, b}, v5 = v4[1], v6;". The later
    // names are never arrays; each initializer may read the names before it.
    std::unique_ptr<Stmt> ArrayFirst(const ValueType& t, int count, int names, bool observed) {
        int id = NewVariable(t, count, "v");
        program.variables[static_cast<size_t>(id)].observed = observed;
        auto s = Statement(StmtKind::DECLARE);
        s->variable = id;
        for (int k = 0; k < count; ++k) s->items.push_back(Gen(t, 1));
        visible.push_back(id);
        for (int n = 0; n < names; ++n) {
            auto name = Statement(StmtKind::DECLARE);
            name->variable = NewVariable(t, 0, "v");
            program.variables[static_cast<size_t>(name->variable)].observed = observed;
            if (!OneIn(4)) name->expr = Gen(t, 2);
            visible.push_back(name->variable);
            s->more.push_back(std::move(name));
        }
        return s;
    }

    // A compound assignment whose target has a side effect in its index:
    // the forms that go through a helper on the targets that rewrite them.
    std::unique_ptr<Expr> IndexedCompound() {
        std::vector<int> ints = Visible([](const Variable& v) { return v.type == kInt && v.count == 0 && !v.counter; });
        std::vector<int> arrays = Visible([](const Variable& v) {
            return !v.counter && v.count > 0 && (v.type.matrix || v.type.scalar != Scalar::BOOL);
        });
        if (ints.empty() || arrays.empty()) return nullptr;
        static const char* const ops[] = {"++", "--"};
        auto index = With(Node(ExprKind::PREFIX, kInt, ops[Below(2)]), VariableNode(PickOf(ints)));
        int id = PickOf(arrays);
        ValueType t = VariableAt(id).type;
        auto target = With(Node(ExprKind::INDEX, t), VariableNode(id), std::move(index));
        if (t.scalar == Scalar::FLOAT && (t.matrix || (t.size > 1 && !OneIn(3))))
            return With(Node(ExprKind::ASSIGN, t, "*="), std::move(target), Gen(t.matrix ? t : Matrix(t.size), 1));
        if (t.scalar == Scalar::FLOAT)
            return With(Node(ExprKind::ASSIGN, t, "*="), std::move(target), Gen(kFloat, 1));
        // An int element, or some components of one.
        if (t.size > 1 && OneIn(2)) {
            target = SwizzleOf(std::move(target), 1 + Below(t.size), true);
            t = target->type;
        }
        return With(Node(ExprKind::ASSIGN, t, "%="), std::move(target), Divisor(kInt, "%=", 1));
    }

    // A call of a function that writes a global, in an operand that &&, ||
    // or ?: may skip, made a bool: the HLSL family, which evaluates every
    // operand of these, must see the write however deep the calls that
    // reach it, and write the operator as statements. A function that
    // writes a global only through its calls is picked most often.
    std::unique_ptr<Expr> SkippedCall() {
        std::vector<int> callees = Callees([](const Function& f) { return !f.returns_void && f.result.Count() == 1; });
        std::vector<int> weights;
        for (int f : callees) weights.push_back(effect_depths[static_cast<size_t>(f)] > 0 ? 3 : HasSideEffect(f) ? 1 : 0);
        if (std::all_of(weights.begin(), weights.end(), [](int w) { return w == 0; })) return nullptr;
        auto call = Call(callees[static_cast<size_t>(Weighted(weights))], 1);
        if (call->type != kBool) {
            static const char* const ops[] = {"<", ">", "<=", ">=", "==", "!="};
            ValueType t = call->type;
            call = Binary(kBool, ops[Below(6)], std::move(call), PureLeaf(t));
        }
        switch (Below(4)) {
        case 0: return Binary(kBool, "&&", PureComparison(), std::move(call));
        case 1: return Binary(kBool, "||", PureComparison(), std::move(call));
        case 2: return With(Node(ExprKind::CONDITIONAL, kBool), PureComparison(), std::move(call), PureComparison());
        default: return With(Node(ExprKind::CONDITIONAL, kBool), PureComparison(), PureComparison(), std::move(call));
        }
    }

    // An increment or an assignment of type t, or null.
    std::unique_ptr<Expr> Effect(const ValueType& t) { return OneIn(2) ? Increment(t) : Assignment(t, 2); }

    // A value made by a constructor or a conversion, of an operand with a
    // side effect where `effect` says: int(x += 0.5), float3(v4++) (a cast
    // on HLSL9), float2(i++, 0.5).
    std::unique_ptr<Expr> Constructed(bool effect) {
        auto operand = [&](const ValueType& t) {
            auto e = effect ? Effect(t) : nullptr;
            return e ? std::move(e) : Gen(t, 1);
        };
        Scalar scalar = OneIn(2) ? Scalar::INT : Scalar::FLOAT;
        switch (Below(3)) {
        case 0: {
            ValueType t{scalar, 1, false};
            return With(Node(ExprKind::CONSTRUCT, t, t.Name()), operand(scalar == Scalar::INT ? kFloat : kInt));
        }
        case 1: {
            ValueType t = Vector(scalar, 2 + Below(2));
            ValueType wider = Vector(scalar, t.size + 1 + Below(4 - t.size));
            return With(Node(ExprKind::CONSTRUCT, t, t.Name()), operand(wider));
        }
        default: {
            ValueType t = Vector(scalar, 2 + Below(3));
            auto e = Node(ExprKind::CONSTRUCT, t, t.Name());
            int at = Below(t.size);
            ValueType piece{scalar, 1, false};
            for (int k = 0; k < t.size; ++k) e->operands.push_back(k == at ? operand(piece) : Gen(piece, 1));
            return e;
        }
        }
    }

    // What begins with a constructor or a conversion: the value itself, a
    // comparison of it (always where `as_bool` says), a component of it or
    // a sum.
    std::unique_ptr<Expr> LeadingConstructor(bool effect, bool as_bool) {
        auto made = Constructed(effect);
        ValueType t = made->type;
        int form = as_bool ? 1 : Below(3);
        if (form == 1) {
            static const char* const ops[] = {"<", ">", "<=", ">=", "==", "!="};
            const char* op = t.size == 1 ? ops[Below(6)] : ops[4 + Below(2)];
            return Binary(kBool, op, std::move(made), PureLeaf(t));
        }
        if (form == 2) {
            if (t.size > 1) return SwizzleOf(std::move(made), 1, false);
            static const char* const ops[] = {"+", "-", "*"};
            return Binary(t, ops[Below(3)], std::move(made), PureLeaf(t));
        }
        return made;
    }

    // An expression statement that begins with a constructor or a
    // conversion, its value unused: "int(i++);", "float(x += 0.5) > 1.0;";
    // or such an expression in an operand that &&, || or ?: may skip, which
    // the HLSL family writes as a statement of its own:
    // "b || float(i++) > 0.5;", "b ? i++ : int(i);".
    std::unique_ptr<Expr> ConstructorStatement() {
        switch (Below(3)) {
        case 0: return LeadingConstructor(true, false);
        case 1: return Binary(kBool, OneIn(2) ? "&&" : "||", PureComparison(), LeadingConstructor(true, true));
        default: {
            auto lead = LeadingConstructor(!OneIn(3), false);
            ValueType t = lead->type;
            auto other = Effect(t);
            if (!other) other = Gen(t, 1);
            auto e = Node(ExprKind::CONDITIONAL, t);
            if (OneIn(2)) return With(std::move(e), PureComparison(), std::move(lead), std::move(other));
            return With(std::move(e), PureComparison(), std::move(other), std::move(lead));
        }
        }
    }

    std::unique_ptr<Expr> ExpressionStatement(int depth) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            ValueType t = RandomType(true, true);
            std::unique_ptr<Expr> e;
            switch (Weighted({6, 2, 2, 2, 2, 2})) {
            case 0: e = Assignment(t, depth); break;
            case 1: e = Increment(t); break;
            case 2: e = IndexedCompound(); break;
            case 3: {
                std::vector<int> callees = Callees([](const Function&) { return true; });
                if (!callees.empty()) e = Call(PickOf(callees), depth);
                break;
            }
            case 4: e = SkippedCall(); break;
            default: e = ConstructorStatement(); break;
            }
            if (e) return e;
        }
        return nullptr;
    }

    void AddStatement(Statements* into, int depth) {
        bool in_function = !entry;
        int jumps = loop_depth > 0 ? 2 : 0;
        bool loop = depth > 0 && loops < (entry ? kEntryLoops : kFunctionLoops) && loop_depth < (entry ? 2 : 1);
        switch (Weighted({3, 8, depth > 0 ? 3 : 0, loop ? 3 : 0, jumps,
                          in_function && depth > 0 ? 1 : 0, depth > 0 ? 1 : 0})) {
        case 0:
            if (OneIn(5)) {
                bool observed = entry && block_depth == 0;
                into->push_back(ArrayFirst(RandomType(true, true), 2 + Below(2), 1 + Below(2), observed));
                return;
            }
            Declare(into, RandomType(true, true), OneIn(4) ? 2 + Below(3) : 0);
            return;
        case 2: into->push_back(If(depth)); return;
        case 3: Loop(into, depth); return;
        case 4: {
            auto s = Statement(StmtKind::IF);
            s->expr = BiasedCondition(2);
            s->body.push_back(Statement(OneIn(2) ? StmtKind::BREAK : StmtKind::CONTINUE));
            s->braces = OneIn(2);
            into->push_back(std::move(s));
            return;
        }
        case 5: {
            auto s = Statement(StmtKind::IF);
            s->expr = BiasedCondition(2);
            auto r = Statement(StmtKind::RETURN);
            const Function& f = current;
            if (!f.returns_void) r->expr = Gen(f.result, 2);
            s->body.push_back(std::move(r));
            s->braces = OneIn(2);
            into->push_back(std::move(s));
            return;
        }
        case 6: {
            auto s = Statement(StmtKind::BLOCK);
            Block(&s->body, 1 + Below(kBlock), depth - 1);
            into->push_back(std::move(s));
            return;
        }
        default: {
            auto e = ExpressionStatement(2);
            if (!e) return;
            auto s = Statement(StmtKind::EXPRESSION);
            s->expr = std::move(e);
            into->push_back(std::move(s));
            return;
        }
        }
    }

    // A body that may go without braces: one statement that holds no other
    // (an if inside would take an else meant for the outer one).
    static bool Simple(const Statements& body) {
        if (body.size() != 1) return false;
        StmtKind k = body[0]->kind;
        return k == StmtKind::EXPRESSION || k == StmtKind::BREAK || k == StmtKind::CONTINUE || k == StmtKind::RETURN;
    }

    std::unique_ptr<Stmt> If(int depth) {
        auto s = Statement(StmtKind::IF);
        if (OneIn(4)) s->expr = SkippedCall();
        if (!s->expr) s->expr = OneIn(8) ? Gen(kInt, 2) : BiasedCondition(2);
        Block(&s->body, 1 + Below(kBlock), depth - 1);
        if (OneIn(2)) {
            if (OneIn(3)) {
                s->else_if = true;
                s->orelse.push_back(If(depth - 1));
            } else {
                Block(&s->orelse, 1 + Below(kBlock), depth - 1);
            }
        }
        s->braces = !(Simple(s->body) && (s->orelse.empty() || Simple(s->orelse)) && !s->else_if && OneIn(3));
        return s;
    }

    // The counter stops the loop after `bound` passes on every target: it
    // grows once a pass whatever the pass does, and the loop goes on only
    // where it is below the bound.
    std::unique_ptr<Expr> CounterTest(int counter, int bound, bool step) {
        auto count = VariableNode(counter);
        if (step) count = With(Node(ExprKind::POSTFIX, kInt, "++"), std::move(count));
        return Binary(kBool, "<", std::move(count), Literal(kInt, bound));
    }

    // The counter's test alone, or with another condition before or after it.
    std::unique_ptr<Expr> LoopCondition(std::unique_ptr<Expr> test) {
        switch (Below(3)) {
        case 0: return test;
        case 1: return Binary(kBool, "&&", std::move(test), BiasedCondition(2));
        default: return Binary(kBool, "&&", BiasedCondition(2), std::move(test));
        }
    }

    // A for loop's header declares its counter, or an int array with an
    // initializer list and then the counter, or an array of any type alone
    // where the counter is declared before the loop, as a while loop's is.
    enum class ForHeader { COUNTER, ARRAY_THEN_COUNTER, ARRAY };

    void Loop(Statements* into, int depth) {
        ++loops;
        int bound = 1 + Below(4);
        int kind = Below(3);
        ForHeader header = kind != 0 ? ForHeader::COUNTER : static_cast<ForHeader>(std::max(0, Below(4) - 1));
        bool counter_in_header = kind == 0 && header != ForHeader::ARRAY;
        auto s = Statement(kind == 0 ? StmtKind::FOR : kind == 1 ? StmtKind::WHILE : StmtKind::DO);
        size_t scope = visible.size();
        int counter = NewVariable(kInt, 0, "i");
        program.variables[static_cast<size_t>(counter)].counter = true;
        // A counter declared in a for loop's header ends with its loop.
        program.variables[static_cast<size_t>(counter)].observed = entry && block_depth == 0 && !counter_in_header;
        auto declare = Statement(StmtKind::DECLARE);
        declare->variable = counter;
        declare->expr = Literal(kInt, 0);
        if (!counter_in_header) {
            into->push_back(std::move(declare));
            visible.push_back(counter);
            scope = visible.size();
        }
        if (kind == 0) {
            if (header == ForHeader::COUNTER) {
                s->init = std::move(declare);
            } else if (header == ForHeader::ARRAY_THEN_COUNTER) {
                s->init = ArrayFirst(kInt, 2 + Below(2), 0, false);
                s->init->more.push_back(std::move(declare));
            } else {
                s->init = ArrayFirst(RandomType(true, true), 2 + Below(2), Below(2), false);
            }
            if (counter_in_header) visible.push_back(counter);
            s->expr = LoopCondition(CounterTest(counter, bound, false));
            s->step = ForStep(counter);
        } else {
            s->expr = LoopCondition(CounterTest(counter, bound, true));
        }
        ++loop_depth;
        Block(&s->body, 1 + Below(kBlock + 1), depth - 1);
        --loop_depth;
        s->braces = !(Simple(s->body) && OneIn(3));
        visible.resize(scope);
        into->push_back(std::move(s));
    }

    std::unique_ptr<Expr> ForStep(int counter) {
        switch (Below(4)) {
        case 0: return With(Node(ExprKind::POSTFIX, kInt, "++"), VariableNode(counter));
        case 1: return With(Node(ExprKind::PREFIX, kInt, "++"), VariableNode(counter));
        case 2: return With(Node(ExprKind::ASSIGN, kInt, "+="), VariableNode(counter), Literal(kInt, 1));
        default: {
            // A step of 1 or 2 whose condition may have a side effect: the
            // loop still ends on every target.
            auto choice = With(Node(ExprKind::CONDITIONAL, kInt), BiasedCondition(2), Literal(kInt, 1), Literal(kInt, 2));
            return With(Node(ExprKind::ASSIGN, kInt, "+="), VariableNode(counter), std::move(choice));
        }
        }
    }

    // ---- functions ----

    Function current;

    void StartFunction(bool is_entry) {
        entry = is_entry;
        loops = 0;
        function = static_cast<int>(program.functions.size());
        current = Function();
        visible.clear();
        for (size_t v = 0; v < program.variables.size(); ++v)
            if (program.variables[v].owner < 0 && !is_entry) visible.push_back(static_cast<int>(v));
    }

    void EndFunction() {
        program.functions.push_back(std::move(current));
        effect_depths = SideEffectDepths(program);
    }

    void BuildFunction(bool is_entry) {
        StartFunction(is_entry);
        if (is_entry) {
            current.name = prefix;
            current.result = kFloat;
            BuildEntryBody();
        } else {
            current.name = prefix + "f" + std::to_string(function);
            current.returns_void = OneIn(5);
            current.result = current.returns_void ? kFloat : RandomType(true, true);
            for (int p = Below(kParameters + 1); p > 0; --p) {
                int id = NewVariable(RandomType(true, true), 0, "a");
                current.parameters.push_back(id);
                visible.push_back(id);
            }
            for (int n = 1 + Below(kFunctionStatements); n > 0; --n) AddStatement(&current.body, 1);
            if (!current.returns_void) {
                auto r = Statement(StmtKind::RETURN);
                r->expr = Gen(current.result, 2);
                current.body.push_back(std::move(r));
            }
        }
        EndFunction();
    }

    // A chain of small functions, each calling the one before it, the
    // first of which writes a global (an element of a global array, most
    // often): the entry may call them three and four calls deep from that
    // write, in operands that &&, || and ?: may skip among others. Half the
    // chains have one more function that calls a function of the chain
    // after the link above it, which writes a global of its own as well: a
    // search for side effects that goes up from a function to its callers
    // meets one caller already found before one it has yet to find.
    void BuildChain() {
        int writer = BuildLink(-1, true);
        int links = 2 + Below(2);
        int shared = OneIn(2) ? Below(links) : -1;
        for (int l = 0; l < links; ++l) BuildLink(writer + l, l == shared);
        if (shared >= 0) BuildLink(writer + shared, false);
    }

    // A function of a chain: a scalar result, which && and || take, or none.
    int BuildLink(int callee, bool writes) {
        static const ValueType results[] = {kBool, kInt, kFloat};
        StartFunction(false);
        current.name = prefix + "f" + std::to_string(function);
        current.returns_void = OneIn(4);
        current.result = current.returns_void ? kFloat : results[Below(3)];
        if (OneIn(2)) {
            int id = NewVariable(OneIn(2) ? kInt : kFloat, 0, "a");
            current.parameters.push_back(id);
            visible.push_back(id);
        }
        if (writes || callee < 0) AddExpression(&current.body, GlobalWrite());
        std::unique_ptr<Expr> value;
        if (callee >= 0) {
            const Function& called = program.functions[static_cast<size_t>(callee)];
            auto call = Call(callee, 1);
            if (!current.returns_void && !called.returns_void && called.result == current.result && OneIn(2))
                value = std::move(call);
            else
                AddExpression(&current.body, std::move(call));
        }
        if (!current.returns_void) {
            auto r = Statement(StmtKind::RETURN);
            r->expr = value ? std::move(value) : Gen(current.result, 1);
            current.body.push_back(std::move(r));
        }
        EndFunction();
        return static_cast<int>(program.functions.size()) - 1;
    }

    static void AddExpression(Statements* into, std::unique_ptr<Expr> e) {
        if (!e) return;
        auto s = Statement(StmtKind::EXPRESSION);
        s->expr = std::move(e);
        into->push_back(std::move(s));
    }

    void BuildEntryBody() {
        // The globals first, each from what is set before it.
        calls_allowed = false;
        for (size_t v = 0; v < program.variables.size(); ++v) {
            if (program.variables[v].owner >= 0) continue;
            if (initialized) {
                visible.push_back(static_cast<int>(v));
                continue;
            }
            const Variable& global = program.variables[v];
            int id = static_cast<int>(v);
            for (int k = 0; k < std::max(1, global.count); ++k) {
                auto target = VariableNode(id);
                if (global.count > 0)
                    target = With(Node(ExprKind::INDEX, global.type), std::move(target), Literal(kInt, k));
                AddExpression(&current.body, With(Node(ExprKind::ASSIGN, global.type, "="), std::move(target),
                                                  Gen(global.type, 1)));
            }
            visible.push_back(id);
        }
        calls_allowed = true;
        // Locals of every kind, arrays among them, so that targets abound.
        for (int n = 1 + Below(2); n > 0; --n) Declare(&current.body, RandomType(true, true), 0);
        Declare(&current.body, kInt, 0);
        Declare(&current.body, RandomType(false, true), 2 + Below(3));
        for (int n = 2 + Below(kEntryStatements - 1); n > 0; --n) AddStatement(&current.body, 2);
        auto r = Statement(StmtKind::RETURN);
        r->checksum = true;
        current.body.push_back(std::move(r));
    }

    void Build(bool with_initializers) {
        function = -1;
        initialized = with_initializers;
        // Global arrays, which the entry sets element by element, where no
        // global has an initializer: ESSL20 takes no global array's.
        for (int n = 1 + Below(kGlobals); n > 0; --n)
            NewVariable(RandomType(true, true), !initialized && OneIn(2) ? 2 + Below(2) : 0, "g");
        if (initialized) BuildInitializers();
        // A chain takes the place of one of the other functions.
        bool chain = OneIn(2);
        if (chain) BuildChain();
        for (int f = Below(kFunctions + (chain ? 0 : 1)); f > 0; --f) BuildFunction(false);
        BuildFunction(true);
    }

    // Every global with an initializer: a literal for the first ones, then
    // one or two whose initializers read them and constants, and change
    // them, often in an operand of &&, || or ?:. No call: a global's
    // initializer stands before the functions.
    void BuildInitializers() {
        calls_allowed = false;
        visible.clear();
        size_t plain = program.variables.size();
        for (size_t v = 0; v < plain; ++v) Initialize(static_cast<int>(v), Literal(program.variables[v].type));
        for (int n = 1 + Below(2); n > 0; --n) {
            ValueType t = RandomType(true, true);
            ++effect_bias;
            auto value = Gen(t, 2);
            --effect_bias;
            Initialize(NewVariable(t, 0, "g"), std::move(value));
        }
        calls_allowed = true;
    }

    void Initialize(int global, std::unique_ptr<Expr> value) {
        auto s = Statement(StmtKind::DECLARE);
        s->variable = global;
        s->expr = std::move(value);
        program.initializers.push_back(std::move(s));
        visible.push_back(global);
    }

    bool initialized = false;

    // ---- repairs ----

    struct Slot {
        std::unique_ptr<Expr>* holder = nullptr;
        Stmt* statement = nullptr;  // set where the holder is an expression statement's whole expression
        bool fixed = false;         // a loop's condition or step, which must stay as built
        int range = 0;              // an index's range, 0 where the holder is no index
    };

    // The deepest holder on the way to `node` that may take a literal: not
    // a target, nor an index of a target's array where the node is that
    // array.
    bool FindIn(std::unique_ptr<Expr>* holder, const Expr* node, Slot here, Slot* found) {
        Expr* e = holder->get();
        Slot self = here;
        self.holder = holder;
        if (e == node) {
            *found = self;
            return true;
        }
        for (size_t i = 0; i < e->operands.size(); ++i) {
            bool target = i == 0 && (e->kind == ExprKind::ASSIGN ||
                                     ((e->kind == ExprKind::PREFIX || e->kind == ExprKind::POSTFIX) &&
                                      (e->text == "++" || e->text == "--")));
            bool base = i == 0 && (e->kind == ExprKind::INDEX || e->kind == ExprKind::SWIZZLE);
            Slot next;
            if (i == 1 && (e->kind == ExprKind::INDEX)) next.range = IndexRange(*e);
            if (e->kind == ExprKind::CONSTANT) next.range = kConstantArrayCount;
            if (FindIn(&e->operands[i], node, next, found)) {
                // A target, and the base of what is indexed or swizzled,
                // stand for their operator.
                if ((target || base) && IsWithinTarget(*found, e, i)) *found = self;
                return true;
            }
        }
        return false;
    }

    // Whether the holder found lies in the target chain below operand i of e.
    static bool IsWithinTarget(const Slot& found, const Expr* e, size_t i) {
        const Expr* walk = e->operands[i].get();
        while (walk) {
            if (found.holder->get() == walk) return true;
            if (walk->kind != ExprKind::INDEX && walk->kind != ExprKind::SWIZZLE) return false;
            walk = walk->operands[0].get();
        }
        return false;
    }

    int IndexRange(const Expr& index_node) const {
        const Expr& base = *index_node.operands[0];
        if (base.kind == ExprKind::VARIABLE && VariableAt(base.variable).count > 0) return VariableAt(base.variable).count;
        return base.type.size;
    }

    bool FindSlot(Statements& list, const Expr* node, Slot* found) {
        for (auto& s : list)
            if (FindSlot(*s, node, found)) return true;
        return false;
    }

    bool FindSlot(Stmt& s, const Expr* node, Slot* found) {
        Slot here;
        if (s.expr) {
            Slot root = here;
            root.statement = s.kind == StmtKind::EXPRESSION ? &s : nullptr;
            root.fixed = s.kind == StmtKind::FOR || s.kind == StmtKind::WHILE || s.kind == StmtKind::DO;
            if (FindIn(&s.expr, node, root, found)) {
                if (found->holder != &s.expr) found->statement = nullptr, found->fixed = false;
                return true;
            }
        }
        if (s.step) {
            Slot step = here;
            step.fixed = true;
            if (FindIn(&s.step, node, step, found)) {
                if (found->holder != &s.step) found->fixed = false;
                return true;
            }
        }
        for (auto& item : s.items)
            if (FindIn(&item, node, here, found)) return true;
        if (s.init && FindSlot(*s.init, node, found)) return true;
        return FindSlot(s.more, node, found) || FindSlot(s.body, node, found) || FindSlot(s.orelse, node, found);
    }

    // Replaces what a fault names by a literal; false where it cannot.
    bool Repair(const Fault& fault) {
        if (!fault.node) return false;
        Slot slot;
        bool found = FindSlot(program.initializers, fault.node, &slot);
        for (size_t f = 0; f < program.functions.size() && !found; ++f)
            found = FindSlot(program.functions[f].body, fault.node, &slot);
        if (!found || slot.fixed) return false;
        if (slot.statement) {
            slot.statement->kind = StmtKind::REMOVED;
            return true;
        }
        ValueType t = (*slot.holder)->type;
        // What the replacement replaces may be named in no other function.
        function = -1;
        visible.clear();
        *slot.holder = Replacement(t, slot.range);
        return true;
    }

    // A variable's element in the program's value: its components weighed
    // apart (1, 1/2, 1/4, 1/8; a matrix's columns by 1, 1/8, 1/64, 1/512
    // besides), so that components that trade places show.
    static void Term(const Variable& v, const std::string& name, const std::vector<double>& c, std::string* term,
                     double* value) {
        static const char* const weights[] = {"1.0", "0.5", "0.25", "0.125"};
        static const char* const column_weights[] = {"1.0", "0.125", "0.015625", "0.001953125"};
        int n = v.type.size;
        std::string vector = "float" + std::to_string(n);
        std::string rows, columns;
        *value = 0;
        for (int i = 0; i < n; ++i) {
            rows += std::string(i ? ", " : "") + weights[i];
            columns += std::string(i ? ", " : "") + column_weights[i];
        }
        if (v.type.matrix) {
            for (int r = 0; r < n; ++r)
                for (int col = 0; col < n; ++col)
                    *value += c[static_cast<size_t>(r * n + col)] * std::ldexp(1, -r - 3 * col);
            *term = "dot(" + vector + "(" + rows + ") * " + name + ", " + vector + "(" + columns + "))";
            return;
        }
        for (int i = 0; i < n; ++i) *value += c[static_cast<size_t>(i)] * std::ldexp(1, -i);
        if (n > 1 && v.type.scalar == Scalar::FLOAT) {
            *term = "dot(" + name + ", " + vector + "(" + rows + "))";
        } else if (n > 1) {
            // No float vector is made of an int vector: component by component.
            for (int i = 0; i < n; ++i)
                *term += std::string(i ? " + " : "(") + "float(" + name + "." + "xyzw"[i] + ")" +
                         (i ? std::string(" * ") + weights[i] : "");
            *term += ")";
        } else {
            *term = v.type.scalar == Scalar::FLOAT ? name : "float(" + name + ")";
        }
    }

    // The value of the program: its observed variables at the end, the
    // terms that keep it small enough to show a difference of 1 in an int.
    void Sum(const std::vector<ObservedValue>& observed, double* total, std::string* text) {
        *total = 0;
        double size = 0;
        for (const ObservedValue& o : observed) {
            const Variable& v = VariableAt(o.variable);
            for (size_t k = 0; k < o.elements.size(); ++k) {
                const std::vector<double>& c = o.elements[k];
                if (std::any_of(c.begin(), c.end(), [](double x) { return std::isnan(x); })) continue;
                std::string term;
                double value = 0;
                Term(v, v.name + (v.count > 0 ? "[" + std::to_string(k) + "]" : ""), c, &term, &value);
                if (std::fabs(value) > kLargestTerm || size + std::fabs(value) > kLargestValue) continue;
                size += std::fabs(value);
                *total += value;
                *text += (text->empty() ? "" : " + ") + term;
            }
        }
        if (text->empty()) *text = "0.0";
    }
};

ProgramGenerator::ProgramGenerator(uint32_t seed) : random(seed), expressions(seed * 2654435761u + 1) {}
ProgramGenerator::~ProgramGenerator() = default;

RandomConstants ProgramGenerator::NewConstants() { return expressions.NewConstants(); }

std::unique_ptr<Program> ProgramGenerator::Next(const std::string& prefix, const Kind& kind,
                                                const RandomConstants& constants) {
    for (int attempt = 0; attempt < kPrograms; ++attempt) {
        auto program = std::make_unique<Program>();
        program->stage = kind.stage;
        program->bitwise = kind.bitwise;
        Builder builder(random, expressions, constants, *program, prefix);
        builder.Build(kind.initializers);
        for (int repair = 0; repair < kRepairs; ++repair) {
            Fault fault;
            std::vector<ObservedValue> observed;
            if (!FindLiteralFault(*program, &fault) && !FindPostfixInTargetFault(*program, &fault) &&
                !FindOrderFault(*program, &fault) &&
                RunProgram(*program, constants, &fault, &observed)) {
                std::string text;
                builder.Sum(observed, &program->value, &text);
                Stmt& last = *program->functions.back().body.back();
                last.expr = Node(ExprKind::EMBEDDED, kFloat, text);
                last.expr->value = {program->value};
                return program;
            }
            if (!builder.Repair(fault)) break;
        }
    }
    return nullptr;
}

}  // namespace draw
}  // namespace ShaderTool
