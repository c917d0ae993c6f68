#include "shadertool/translate/tests/draw/random_program_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "shadertool/translate/tests/draw/random_program_checks.h"
#include "shadertool/translate/tests/draw/random_run.h"

namespace ShaderTool {
namespace draw {

namespace {

const char* const kChannels = "xyzw";

// Every third literal of a file goes through the preprocessor: a general
// constant, a -d (a define mark), a #define above or below the code, a
// #define or a -d of another definition, or a #define of an expression of
// one, each in the turn of the forms an int or a float may take there
// (hexadecimal, octal, with or without a point, an exponent, an f, and a
// minus sign where the value is negative). What the code reads must be the
// literal's value, which the interpreter has worked out: the definitions
// change the text, never the value.
constexpr int kSpelledEvery = 3;

enum class Way {
    GENERAL_CONSTANT,     // <node id="K1" value="0x3"/>
    OPTION,               // -dK1=0x3
    DEFINE_ABOVE,         // #define K1 0x3 above the code
    DEFINE_BELOW,         // #define K1 0x3 below the code
    DEFINE_TO_BELOW,      // #define K1 K2 above #define K2 0x3
    DEFINE_TO_ABOVE,      // #define K2 0x3 above #define K1 K2
    DEFINE_OF_CONSTANT,   // #define K1 K2 of the general constant K2
    OPTION_OF_CONSTANT,   // -dK1=K2 of the general constant K2
    OPTION_TO_DEFINE,     // -dK1=K2 of #define K2 0x3 below the code
    DEFINE_OF_EXPRESSION  // #define K2 0x3, then #define K1 (K2 + 0)
};
constexpr int kWays = 10;

// An int as the preprocessor reads it: decimal, 0x, 0X or octal.
std::string IntForm(int value, int form) {
    unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    char text[32];
    const char* formats[] = {"%u", "0x%x", "0X%X", "0%o"};
    snprintf(text, sizeof text, formats[form], magnitude);
    return (value < 0 ? "-" : "") + std::string(text);
}
constexpr int kIntForms = 4;

// A float as the preprocessor reads it, with or without a point, an
// exponent and an f. The literals are multiples of 1/1000, so that a
// thousandfold is whole.
std::string FloatForm(double value, int form) {
    double magnitude = std::fabs(value);
    long thousandths = std::lround(magnitude * 1000);
    char text[64];
    switch (form) {
    case 0: snprintf(text, sizeof text, "%.3f", magnitude); break;
    case 1: snprintf(text, sizeof text, "%.3ff", magnitude); break;
    case 2: snprintf(text, sizeof text, "%lde-3", thousandths); break;
    case 3: snprintf(text, sizeof text, "%.3fE0F", magnitude); break;
    case 4: snprintf(text, sizeof text, "%lde-3f", thousandths); break;
    default: snprintf(text, sizeof text, "%.4fe-1", magnitude * 10); break;
    }
    return (value < 0 ? "-" : "") + std::string(text);
}
constexpr int kFloatForms = 6;

// The definitions a file's literals go through, which the file writes
// where each belongs.
class Spellings {
public:
    struct Pair {
        std::string name, value;
    };
    std::vector<Pair> constants;  // the general constants
    std::vector<Pair> options;    // the -d definitions
    // Each stage's #define lines above and below its code.
    std::vector<std::string> above[2], below[2];

    // What stands in the code in place of a literal of a stage's program:
    // the literal, or the name of a definition that gives its value.
    std::string Of(const Expr& e, ProgramStage stage) {
        bool int_literal = e.type.scalar == Scalar::INT, float_literal = e.type.scalar == Scalar::FLOAT;
        if (e.type.Count() != 1 || !(int_literal || float_literal) || literals++ % kSpelledEvery != 0) return e.text;
        int& turn = int_literal ? int_turn : float_turn;
        Way way = static_cast<Way>(turn % kWays);
        // Every way meets every form in turn.
        int form = turn / kWays;
        ++turn;
        std::string value = int_literal ? IntForm(static_cast<int>(e.value[0]), form % kIntForms)
                                        : FloatForm(e.value[0], form % kFloatForms);
        return Define(way, value, int_literal ? "0" : "0.0", static_cast<size_t>(stage));
    }

private:
    int literals = 0, names = 0, int_turn = 0, float_turn = 0;

    std::string NewName() { return "K" + std::to_string(names++); }

    std::string Define(Way way, const std::string& value, const std::string& zero, size_t stage) {
        std::string name = NewName();
        switch (way) {
        case Way::GENERAL_CONSTANT: constants.push_back({name, value}); break;
        case Way::OPTION: options.push_back({name, value}); break;
        case Way::DEFINE_ABOVE: above[stage].push_back("#define " + name + " " + value); break;
        case Way::DEFINE_BELOW: below[stage].push_back("#define " + name + " " + value); break;
        case Way::DEFINE_TO_BELOW: {
            std::string end = NewName();
            above[stage].push_back("#define " + name + " " + end);
            below[stage].push_back("#define " + end + " " + value);
            break;
        }
        case Way::DEFINE_TO_ABOVE: {
            std::string end = NewName();
            above[stage].push_back("#define " + end + " " + value);
            above[stage].push_back("#define " + name + " " + end);
            break;
        }
        case Way::DEFINE_OF_CONSTANT:
        case Way::OPTION_OF_CONSTANT: {
            std::string end = NewName();
            constants.push_back({end, value});
            if (way == Way::OPTION_OF_CONSTANT)
                options.push_back({name, end});
            else
                above[stage].push_back("#define " + name + " " + end);
            break;
        }
        case Way::OPTION_TO_DEFINE: {
            // Nothing defines K2 when the -d is read: K1 is the name, which
            // the code then reads as K2's value.
            std::string end = NewName();
            options.push_back({name, end});
            below[stage].push_back("#define " + end + " " + value);
            break;
        }
        case Way::DEFINE_OF_EXPRESSION: {
            std::string end = NewName();
            above[stage].push_back("#define " + end + " " + value);
            above[stage].push_back("#define " + name + " (" + end + " + " + zero + ")");
            break;
        }
        }
        return name;
    }
};

// C's precedence, which ZKSL's grammar layers alike.
int Precedence(const Expr& e) {
    switch (e.kind) {
    case ExprKind::ASSIGN: return 1;
    case ExprKind::CONDITIONAL: return 3;
    case ExprKind::PREFIX: return 14;
    case ExprKind::BINARY: {
        static const struct {
            const char* op;
            int precedence;
        } table[] = {{"||", 4}, {"&&", 5}, {"|", 6},  {"^", 7},  {"&", 8},  {"==", 9}, {"!=", 9},
                     {"<", 10}, {">", 10}, {"<=", 10}, {">=", 10}, {"<<", 11}, {">>", 11}, {"+", 12},
                     {"-", 12}, {"*", 13}, {"/", 13}, {"%", 13}};
        for (const auto& row : table)
            if (e.text == row.op) return row.precedence;
        return 0;
    }
    default: return 15;
    }
}

class Printer {
public:
    Printer(const Program& program, Spellings* spellings) : program(program), spellings(spellings) {}

    std::string Print(const Expr& e) const {
        switch (e.kind) {
        case ExprKind::LITERAL: return spellings ? spellings->Of(e, program.stage) : e.text;
        case ExprKind::EMBEDDED: return e.text;
        case ExprKind::VARIABLE: return Name(e.variable);
        case ExprKind::CONSTANT: return "constants." + e.text + "[" + Print(*e.operands[0]) + "]";
        case ExprKind::INDEX: return Operand(*e.operands[0], 15) + "[" + Print(*e.operands[1]) + "]";
        case ExprKind::SWIZZLE: return Operand(*e.operands[0], 15) + "." + e.text;
        case ExprKind::PREFIX: {
            std::string operand = Operand(*e.operands[0], 14);
            // "- -x" and "-(-x)", never "--x".
            if (operand[0] == '-' || operand[0] == '+') operand = "(" + operand + ")";
            return e.text + operand;
        }
        case ExprKind::POSTFIX: return Operand(*e.operands[0], 15) + e.text;
        case ExprKind::BINARY: {
            int p = Precedence(e);
            std::string left = Operand(*e.operands[0], p), right = Operand(*e.operands[1], p + 1);
            // "3.0-N" with a definition of a negative value as N, which
            // must not read "3.0--1".
            if (e.text == "-" && e.operands[1]->kind == ExprKind::LITERAL && left.back() != '-' && left.back() != '+')
                return left + "-" + right;
            return left + " " + e.text + " " + right;
        }
        // An assignment in an operand always stands in parentheses.
        case ExprKind::ASSIGN: return Print(*e.operands[0]) + " " + e.text + " " + Operand(*e.operands[1], 2);
        case ExprKind::CONDITIONAL:
            return Operand(*e.operands[0], 4) + " ? " + Operand(*e.operands[1], 2) + " : " + Operand(*e.operands[2], 3);
        case ExprKind::CALL:
        case ExprKind::BUILTIN:
        case ExprKind::CONSTRUCT: {
            std::string name = e.kind == ExprKind::CALL ? program.functions[static_cast<size_t>(e.function)].name : e.text;
            std::string text = name + "(";
            for (size_t i = 0; i < e.operands.size(); ++i) text += (i ? ", " : "") + Operand(*e.operands[i], 2);
            return text + ")";
        }
        }
        return "";
    }

    const std::string& Name(int variable) const { return program.variables[static_cast<size_t>(variable)].name; }

private:
    const Program& program;
    Spellings* spellings;

    std::string Operand(const Expr& e, int precedence) const {
        std::string text = Print(e);
        return Precedence(e) < precedence ? "(" + text + ")" : text;
    }
};

// A stage's code, line after line, with the error marks the lines carry.
class CodeWriter {
public:
    CodeWriter(const Program& program, Spellings* spellings, const RefusalOf& refusal, std::vector<std::string>* lines)
        : program(program), printer(program, spellings), refusal(refusal), lines(lines) {}

    void Write() {
        for (size_t v = 0; v < program.variables.size(); ++v) {
            const Variable& global = program.variables[v];
            if (global.owner >= 0) continue;
            const Stmt* initializer = nullptr;
            for (const auto& s : program.initializers)
                if (s->variable == static_cast<int>(v)) initializer = s.get();
            if (initializer)
                Line(0, Declaration(*initializer) + ";", {initializer->expr.get()}, true);
            else
                Line(0, global.type.Name() + " " + global.name +
                            (global.count > 0 ? "[" + std::to_string(global.count) + "]" : "") + ";");
        }
        for (const Function& f : program.functions) FunctionText(f);
    }

private:
    const Program& program;
    Printer printer;
    const RefusalOf& refusal;
    std::vector<std::string>* lines;

    // A line of code; the expressions it writes, whose refusals it marks.
    void Line(int indent, const std::string& text, std::vector<const Expr*> expressions = {}, bool global = false) {
        std::string line = std::string(static_cast<size_t>(indent) * 4, ' ') + text;
        for (const Expr* e : expressions) {
            if (!e) continue;
            LineRefusal r = refusal ? refusal(program, *e, global) : LineRefusal();
            if (r.targets.empty()) continue;
            line += " // ERROR " + r.targets + " \"" + r.pattern + "\"";
            break;
        }
        lines->push_back(line);
    }

    void FunctionText(const Function& f) {
        std::string head = (f.returns_void ? std::string("void") : f.result.Name()) + " " + f.name + "(";
        for (size_t i = 0; i < f.parameters.size(); ++i) {
            const Variable& p = program.variables[static_cast<size_t>(f.parameters[i])];
            head += (i ? ", " : "") + p.type.Name() + " " + p.name;
        }
        Line(0, head + ")");
        Line(0, "{");
        for (const auto& s : f.body) StatementText(*s, 1);
        Line(0, "}");
    }

    std::string Declaration(const Stmt& s) {
        const Variable& v = program.variables[static_cast<size_t>(s.variable)];
        std::string text = v.type.Name() + " " + v.name;
        if (v.count > 0) text += "[" + std::to_string(v.count) + "]";
        if (s.expr) text += " = " + printer.Print(*s.expr);
        if (!s.items.empty()) {
            text += " = {";
            for (size_t i = 0; i < s.items.size(); ++i) text += (i ? ", " : "") + printer.Print(*s.items[i]);
            text += "}";
        }
        for (const auto& name : s.more) {
            text += ", " + printer.Name(name->variable);
            if (name->expr) text += " = " + printer.Print(*name->expr);
        }
        return text;
    }

    // A body: in braces, or its one statement a level deeper.
    void Body(const std::vector<std::unique_ptr<Stmt>>& body, bool braces, int indent) {
        // A statement taken out leaves its braces.
        if (!braces && body.size() == 1 && body[0]->kind != StmtKind::REMOVED) {
            StatementText(*body[0], indent + 1);
            return;
        }
        Line(indent, "{");
        for (const auto& s : body) StatementText(*s, indent + 1);
        Line(indent, "}");
    }

    void StatementText(const Stmt& s, int indent) {
        switch (s.kind) {
        case StmtKind::DECLARE: {
            std::vector<const Expr*> parts = {s.expr.get()};
            for (const auto& item : s.items) parts.push_back(item.get());
            for (const auto& name : s.more) parts.push_back(name->expr.get());
            Line(indent, Declaration(s) + ";", parts);
            return;
        }
        case StmtKind::EXPRESSION: Line(indent, printer.Print(*s.expr) + ";", {s.expr.get()}); return;
        case StmtKind::IF: IfText(s, indent, "if ("); return;
        case StmtKind::FOR:
            Line(indent,
                 "for (" + Declaration(*s.init) + "; " + printer.Print(*s.expr) + "; " + printer.Print(*s.step) + ")",
                 {s.expr.get(), s.step.get()});
            Body(s.body, s.braces, indent);
            return;
        case StmtKind::WHILE:
            Line(indent, "while (" + printer.Print(*s.expr) + ")", {s.expr.get()});
            Body(s.body, s.braces, indent);
            return;
        case StmtKind::DO:
            Line(indent, "do");
            Body(s.body, s.braces, indent);
            Line(indent, "while (" + printer.Print(*s.expr) + ");", {s.expr.get()});
            return;
        case StmtKind::BREAK: Line(indent, "break;"); return;
        case StmtKind::CONTINUE: Line(indent, "continue;"); return;
        case StmtKind::RETURN:
            Line(indent, s.expr ? "return " + printer.Print(*s.expr) + ";" : "return;", {s.expr.get()});
            return;
        case StmtKind::BLOCK: Body(s.body, true, indent); return;
        case StmtKind::REMOVED: return;
        }
    }

    void IfText(const Stmt& s, int indent, const std::string& opening) {
        Line(indent, opening + printer.Print(*s.expr) + ")", {s.expr.get()});
        Body(s.body, s.braces, indent);
        if (s.orelse.empty()) return;
        if (s.else_if) {
            IfText(*s.orelse[0], indent, "else if (");
            return;
        }
        Line(indent, "else");
        Body(s.orelse, s.braces, indent);
    }
};

// One stage's source: its programs, then a main that hands their values
// on. A vertex program's value goes out in the channel of the vertex
// output that matches its pixel output; the pixel stage's main reads it
// there and writes the pixel outputs.
void StageSource(ProgramStage stage, const std::vector<const Program*>& programs, Spellings* spellings,
                 const RefusalOf& refusal, std::vector<std::string>* lines) {
    size_t outputs = (programs.size() + 3) / 4;
    for (size_t i = 0; i < programs.size(); ++i) {
        if (!programs[i] || programs[i]->stage != stage) continue;
        char comment[64];
        snprintf(comment, sizeof comment, "// output o%zu, channel %c:", i / 4, kChannels[i % 4]);
        lines->push_back(comment);
        CodeWriter(*programs[i], spellings, refusal, lines).Write();
        lines->push_back("");
    }
    lines->push_back("void main()");
    lines->push_back("{");
    if (stage == ProgramStage::VERTEX) lines->push_back("    output.position = input.position;");
    for (size_t i = 0; i < programs.size(); ++i)
        if (programs[i] && programs[i]->stage == stage)
            lines->push_back("    float q" + std::to_string(i) + " = " + programs[i]->Entry().name + "();");
    for (size_t o = 0; o < outputs; ++o) {
        std::string channels;
        bool vertex = false;
        for (size_t c = 0; c < 4; ++c) {
            size_t i = o * 4 + c;
            const Program* p = i < programs.size() ? programs[i] : nullptr;
            std::string channel = "0.0";
            if (p && p->stage == stage) channel = "q" + std::to_string(i);
            if (p && p->stage == ProgramStage::VERTEX && stage == ProgramStage::PIXEL)
                channel = "input.r" + std::to_string(o) + "." + kChannels[c];
            vertex = vertex || (p && p->stage == ProgramStage::VERTEX);
            channels += (c ? ", " : "") + channel;
        }
        if (stage == ProgramStage::PIXEL)
            lines->push_back("    output.o" + std::to_string(o) + " = float4(" + channels + ");");
        else if (vertex)
            lines->push_back("    output.r" + std::to_string(o) + " = float4(" + channels + ");");
    }
    lines->push_back("}");
}

bool HasVertexProgram(const std::vector<const Program*>& programs, size_t output) {
    for (size_t i = output * 4; i < output * 4 + 4 && i < programs.size(); ++i)
        if (programs[i] && programs[i]->stage == ProgramStage::VERTEX) return true;
    return false;
}

}  // namespace

bool WriteProgramFile(const std::string& path, const std::string& targets, const RandomConstants& constants,
                      const std::vector<const Program*>& programs, const RefusalOf& refusal,
                      const std::vector<LineRefusal>& file_refusals) {
    // The code first: its literals make the definitions.
    Spellings spellings;
    std::vector<std::string> code[2];
    for (ProgramStage stage : {ProgramStage::VERTEX, ProgramStage::PIXEL}) {
        size_t s = static_cast<size_t>(stage);
        std::vector<std::string> body;
        StageSource(stage, programs, &spellings, refusal, &body);
        code[s] = spellings.above[s];
        code[s].insert(code[s].end(), body.begin(), body.end());
        code[s].insert(code[s].end(), spellings.below[s].begin(), spellings.below[s].end());
    }
    std::vector<std::string> lines;
    std::vector<double> ints(constants.ints.begin(), constants.ints.end());
    size_t outputs = (programs.size() + 3) / 4;
    lines.push_back("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    lines.push_back("<root>");
    lines.push_back("<!-- set f" + MarkValues(constants.floats) + " -->");
    lines.push_back("<!-- set n" + MarkValues(ints) + " -->");
    for (size_t o = 0; o < outputs; ++o) {
        std::vector<double> expected;
        for (size_t i = o * 4; i < o * 4 + 4; ++i) expected.push_back(i < programs.size() && programs[i] ? programs[i]->value : 0);
        lines.push_back("<!-- expect" + MarkValues(expected) + " -->");
    }
    for (const LineRefusal& r : file_refusals)
        lines.push_back("<!-- ERROR " + r.targets + " \"" + r.pattern + "\" -->");
    for (const Spellings::Pair& d : spellings.options) lines.push_back("<!-- define " + d.name + "=" + d.value + " -->");
    lines.push_back("<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/>"
                    "<node id=\"target\" value=\"" + targets + "\"/></array>");
    std::string general_constants;
    for (const Spellings::Pair& c : spellings.constants)
        general_constants += "<node id=\"" + c.name + "\" value=\"" + c.value + "\"/>";
    if (!general_constants.empty()) lines.push_back("<array id=\"constants\">" + general_constants + "</array>");
    lines.push_back("<array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/></array>");
    std::string vertex_outputs = "<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>";
    for (size_t o = 0; o < outputs; ++o)
        if (HasVertexProgram(programs, o)) vertex_outputs += "<node id=\"r" + std::to_string(o) + "\" type=\"FLOAT4\"/>";
    lines.push_back("<array id=\"vertex_output\">" + vertex_outputs + "</array>");
    const std::string constant_arrays = "<node id=\"f\" type=\"FLOAT4\" count=\"" + std::to_string(kConstantArrayCount) +
                                        "\"/><node id=\"n\" type=\"INT4\" count=\"" +
                                        std::to_string(kConstantArrayCount) + "\"/>";
    lines.push_back("<array id=\"vertex_constants\">" + constant_arrays + "</array>");
    lines.push_back("<array id=\"pixel_constants\">" + constant_arrays + "</array>");
    std::string pixel_outputs;
    for (size_t o = 0; o < outputs; ++o) pixel_outputs += "<node id=\"o" + std::to_string(o) + "\"/>";
    lines.push_back("<array id=\"pixel_output\">" + pixel_outputs + "</array>");
    lines.push_back("<array id=\"sources\">");
    for (ProgramStage stage : {ProgramStage::VERTEX, ProgramStage::PIXEL}) {
        lines.push_back(std::string("<node type=\"") + (stage == ProgramStage::VERTEX ? "vertex" : "pixel") +
                        "\"><![CDATA[");
        const std::vector<std::string>& stage_code = code[static_cast<size_t>(stage)];
        lines.insert(lines.end(), stage_code.begin(), stage_code.end());
        lines.push_back("]]></node>");
    }
    lines.push_back("</array>");
    lines.push_back("</root>");
    std::ofstream file(path);
    for (const std::string& line : lines) file << line << "\n";
    file.close();
    return file.good();
}

namespace {

constexpr int kPerBatch = 16;
const char* const kSeveralOutputs = "ESSL30,GLSL31,HLSL9,HLSL11,PSSL";
const char* const kOneOutput = "ESSL20,GLSL21";
const char* const kBitwiseTargets = "ESSL30,GLSL31,HLSL11,PSSL";

// The HLSL family's refusal of a side effect in an operand that &&, || or
// ?: may skip, in a global's initializer, where it cannot write the
// operator as statements; and the ES targets' refusal of an initializer
// that is not constant.
const LineRefusal kSkippedOperandInInitializer = {
    "HLSL9,HLSL11,PSSL", "may skip is not supported in a global variable's initializer on target"};
const LineRefusal kInitializerNotConstant = {"ESSL20,ESSL30", "must be a constant expression."};

enum class BatchKind { PLAIN, BITWISE, INITIALIZERS };

BatchKind KindOf(int batch) {
    if (batch % 5 == 4) return BatchKind::BITWISE;
    if (batch % 8 == 6) return BatchKind::INITIALIZERS;
    return BatchKind::PLAIN;
}

LineRefusal Refusal(const Program& program, const Expr& expression, bool global) {
    if (global && HasSkippableSideEffect(ProgramEffects(program), expression)) return kSkippedOperandInInitializer;
    return LineRefusal();
}

std::vector<LineRefusal> FileRefusals(const std::vector<const Program*>& programs) {
    for (const Program* p : programs)
        for (const auto& s : p->initializers)
            if (!IsConstantExpression(*s->expr)) return {kInitializerNotConstant};
    return {};
}

struct BatchFile {
    std::string path;
    const char* targets;
    std::vector<const Program*> programs;
};

std::vector<BatchFile> BatchFiles(const std::string& stem, BatchKind kind,
                                  const std::vector<const Program*>& programs) {
    std::vector<BatchFile> files;
    files.push_back({stem + ".xml", kind == BatchKind::BITWISE ? kBitwiseTargets : kSeveralOutputs, programs});
    if (kind == BatchKind::BITWISE) return files;
    for (size_t o = 0; o * 4 < programs.size(); ++o) {
        std::vector<const Program*> four(programs.begin() + static_cast<long>(o * 4),
                                         programs.begin() + static_cast<long>(std::min(programs.size(), o * 4 + 4)));
        files.push_back({stem + "_o" + std::to_string(o) + ".xml", kOneOutput, four});
    }
    return files;
}

}  // namespace

ProgramBatch NextProgramBatch(ProgramGenerator& generator, int batch, int made, int count) {
    BatchKind kind = KindOf(batch);
    ProgramBatch result;
    result.constants = generator.NewConstants();
    while (static_cast<int>(result.programs.size()) < kPerBatch && made < count) {
        ProgramGenerator::Kind program_kind;
        program_kind.stage = made % 3 == 2 ? ProgramStage::VERTEX : ProgramStage::PIXEL;
        program_kind.bitwise = kind == BatchKind::BITWISE;
        program_kind.initializers = kind == BatchKind::INITIALIZERS;
        std::string prefix = "p" + std::to_string(result.programs.size());
        std::unique_ptr<Program> program = generator.Next(prefix, program_kind, result.constants);
        if (!program) {
            ++result.lost;
            continue;
        }
        result.programs.push_back(std::move(program));
        ++made;
    }
    return result;
}

bool WriteProgramBatch(const std::string& stem, int batch, const ProgramBatch& programs,
                       std::vector<std::string>* paths) {
    std::vector<const Program*> kept;
    for (const auto& program : programs.programs) kept.push_back(program.get());
    bool written = true;
    for (const BatchFile& f : BatchFiles(stem, KindOf(batch), kept)) {
        paths->push_back(f.path);
        written = WriteProgramFile(f.path, f.targets, programs.constants, f.programs, Refusal,
                                   FileRefusals(f.programs)) &&
                  written;
    }
    return written;
}

}  // namespace draw
}  // namespace ShaderTool
