#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <unistd.h>

#include "engine/runtime/zekar.h"
#include "engine/storage/filesystem_api.h"
#include "shadertool/frontend/tests/reader_test_engine.h"
#include "shadertool/frontend/preprocessor.h"

using ShaderTool::Log;
using ShaderTool::Preprocessor;
using ShaderTool::ShaderConstant;
using ShaderTool::ShaderInfo;
using ShaderTool::ShaderSource;

namespace {

const char* const kData = "tests/data/preprocessor/";

int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

struct SourceAndOutput {
    const char* source;
    const char* output;
};

class PreprocessorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetUpEngineForReaderTests();
    }

    bool Run(const char* code, int target = ShaderTool::HLSL11, const char* file = "main.zksl", int line = 1) {
        ShaderSource source;
        source.file = file;
        source.code = code;
        source.line = line;
        source.type = ShaderTool::PIXEL_SHADER;
        return preprocessor.Process(info, target, source, extra, false);
    }

    std::string Output() const { return preprocessor.GetOutput().c_str(); }

    // Each source preprocessed without a message into its output.
    template <size_t kCount>
    void ExpectOutputs(const SourceAndOutput (&cases)[kCount]) {
        for (const SourceAndOutput& c : cases) {
            log.Clear();
            ASSERT_TRUE(Run(c.source)) << c.source << Messages();
            EXPECT_EQ(Output(), c.output) << c.source;
            EXPECT_FALSE(log.HasMessages()) << c.source << Messages();
        }
    }
    std::string Messages() const { return log.GetText(); }

    void AddConstant(const char* id, const char* value, int kind) {
        ShaderConstant constant;
        constant.id = id;
        constant.value = value;
        constant.kind = kind;
        info.constants.InsertLast(constant);
    }

    Log log;
    Preprocessor preprocessor{log};
    ShaderInfo info;
    nArray<nString> extra;
};

// --- Expressions -------------------------------------------------------------

TEST_F(PreprocessorTest, ConditionsEvaluateWithPrecedenceAndKinds) {
    struct Case {
        const char* expression;
        bool holds;
    };
    const Case cases[] = {
        {"1 + 2 * 3 == 7", true},
        {"(1 + 2) * 3 == 9", true},
        {"10 / 4 == 2", true},           // ints truncate
        {"10 / 4.0 == 2.5", true},       // a float operand makes a float
        {"-7 / 2 == -3", true},          // toward zero
        {"2 - 1 - 1", false},            // left to right
        {"16 / 4 / 2 == 2", true},
        {"!0.0", true},
        {"!2", false},
        {"- -1 == 1", true},
        {"-_TARGET == -32", true},       // HLSL11's bit
        {"1.5 > 1 && 1 < 1.5", true},
        {"2 <= 2 && 3 >= 3 && !(3 > 3)", true},
        {"1 != 1 || 0", false},
        {"0.0 || 0", false},
        {"0.5 && 1", true},
        {"NOT_DEFINED", false},          // an undefined name is 0
        {"NOT_DEFINED == 0", true},
        {"_PI", false},                  // chains to a name that is not defined
        {"_TARGET_HLSL11 == 32", true},
        {"_TARGET_PSSL == 64", true},    // the target entry comes before the family entry
        {"defined(_PI)", true},
        {"defined(NOT_DEFINED)", false},
        {"2147483647 + 1 < 0", true},    // wraps instead of overflowing
        {"0xFFFFFFFF == -1 && 4294967295 == -1", true},  // 32 bits, as the code reads them
        {"-2147483649 == 2147483647", true},             // the minus negates those bits
        {"true", true},                  // as a condition in the code reads it
        {"false", false},
        {"true == 1 && false == 0 && !false", true},
        {"true + true == 2", true},
        {"truecolour || falsehood", false},  // names that only begin as the words
        {"1e99 > 3.4e38", true},         // beyond the float range: infinite
    };
    for (const Case& c : cases) {
        log.Clear();
        std::string source = std::string("#if ") + c.expression + "\nyes\n#else\nno\n#endif\n";
        ASSERT_TRUE(Run(source.c_str())) << c.expression << "\n" << Messages();
        EXPECT_EQ(Output(), c.holds ? "\nyes\n\n\n\n" : "\n\n\nno\n\n") << c.expression;
        EXPECT_FALSE(log.HasErrors()) << c.expression;
    }
}

TEST_F(PreprocessorTest, DirectiveFaultsAreReportedAtTheirLocation) {
    struct Case {
        const char* source;
        const char* message;  // the whole log
    };
    const Case cases[] = {
        {"#define _X 1\n", "main.zksl(1:9) error: identifiers must not start with an underscore.\n"},
        {"#define A 1\n#define A 2\n", "main.zksl(2:9) error: redefinition of 'A'.\n"},
        {"#define _PI 1\n", "main.zksl(1:9) error: identifiers must not start with an underscore.\n"},
        {"#elif 1\n", "main.zksl(1:1) error: unexpected elif directive.\n"},
        {"#else\n", "main.zksl(1:1) error: unexpected else directive.\n"},
        {"x\n#endif\n", "main.zksl(2:1) error: unexpected endif directive.\n"},
        {"#if 1\nx\n", "main.zksl(3:1) error: expected endif directive.\n"},
        {"#if 1 / 0\n#endif\n", "main.zksl(1:7) error: division by zero.\n"},
        {"#if 1 / (2 - 2.0)\n#endif\n", ""},  // a float quotient is infinite, not a fault
        {"#if (-2147483647 - 1) / -1\n#endif\n", "main.zksl(1:23) error: integer division overflows.\n"},
        {"#if 0\n#if 1 / 0\n#endif\n#endif\n", "main.zksl(2:7) error: division by zero.\n"},  // inactive too
        {"#define S \"text\"\n#if S\n#endif\n",
         "main.zksl(2:5) error: expression evaluating to a string literal is not allowed.\n"},
        // A #define may take a quoted text only as a name's whole value.
        {"#define S \"text\"\n#define T (S + 1)\n",
         "main.zksl(2:12) error: expression evaluating to a string literal is not allowed.\n"},
        {"#define S \"text\"\n#define T -S\n",
         "main.zksl(2:12) error: expression evaluating to a string literal is not allowed.\n"},
        {"#define S \"text\"\n#define T _IS_ARRAY_NODE_DEFINED(S, \"a\")\n",
         "main.zksl(2:34) error: expression evaluating to a string literal is not allowed.\n"
         "main.zksl(2:11) error: invalid arguments.\n"},
        {"#define S \"text\"\n#define T S\n#if T\n#endif\n",
         "main.zksl(3:5) error: expression evaluating to a string literal is not allowed.\n"},
        {"#include 5\n", "main.zksl(1:10) error: expression must evaluate to a string literal.\n"},
        {"#include NOT_DEFINED\n", "main.zksl(1:10) error: expression must evaluate to a string literal.\n"},
        {"#include \"no_such_file.zksl\"\n", "main.zksl(1:10) error: include file was not found.\n"},
        {"#if max(1, 2)\n#endif\n", "main.zksl(1:5) error: undeclared function-like macro 'max'.\n"},
        {"#if _IS_ARRAY_NODE_DEFINED(\"pixel_textures\")\n#endif\n", "main.zksl(1:5) error: invalid arguments.\n"},
        {"#if _IS_ARRAY_NODE_DEFINED(\"constants\", \"a\", \"b\")\n#endif\n",
         "main.zksl(1:5) error: invalid arguments.\n"},
        {"#if _IS_ARRAY_NODE_DEFINED(\"constants\", 1)\n#endif\n", "main.zksl(1:5) error: invalid arguments.\n"},
        {"#if _IS_ARRAY_NODE_DEFINED(\"textures\", \"a\")\n#endif\n", "main.zksl(1:5) error: invalid array name.\n"},
    };
    for (const Case& c : cases) {
        log.Clear();
        bool ok = Run(c.source);
        EXPECT_EQ(Messages(), c.message) << c.source;
        EXPECT_EQ(ok, c.message[0] == '\0') << c.source;
        EXPECT_EQ(log.HasErrors(), c.message[0] != '\0') << c.source;
    }
}

TEST_F(PreprocessorTest, SyntaxErrorsEndTheParse) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"#pragma once\n", "main.zksl(1:2) error: syntax error\n"},
        {"#if (1\n#endif\n", "main.zksl(2:1) error: syntax error\n"},
        {"#if defined X\n#endif\n", "main.zksl(1:13) error: syntax error\n"},
        {"#if 5 % 2\n#endif\n", "main.zksl(1:7) error: syntax error\n"},
        {"#if 1\n#endif\n#define\n#if 1 / 0\n", "main.zksl(4:1) error: syntax error\n"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(Run(c.source)) << c.source;
        EXPECT_EQ(Messages(), c.message) << c.source;
    }
}

TEST_F(PreprocessorTest, ParserStackIsBounded) {
    // Every logical not holds one more entry on the parser's stack.
    std::string source = "#if " + std::string(10001, '!') + "1\n#endif\n";
    EXPECT_FALSE(Run(source.c_str()));
    EXPECT_NE(Messages().find("error: memory exhausted\n"), std::string::npos) << Messages();

    log.Clear();
    source = "#if " + std::string(5000, '!') + "1\nyes\n#endif\n";
    EXPECT_TRUE(Run(source.c_str())) << Messages();
}

// Strings never reach an operator or a condition through the grammar (a name
// that ends at a string literal is refused first), but the checks stand.
TEST_F(PreprocessorTest, StringOperandsAreRefused) {
    ASSERT_TRUE(Run("x\n"));
    ShaderTool::SourceLocation location = {3, 2};
    ShaderTool::Constant text = Preprocessor::MakeInt(0, location);
    text.kind = ShaderTool::Constant::STRING;
    ShaderTool::Constant one = Preprocessor::MakeInt(1, location);
    ShaderTool::Constant sum = preprocessor.EvaluateBinary(ShaderTool::PreprocessorOperation::ADD, one, text, location);
    EXPECT_EQ(sum.kind, ShaderTool::Constant::INT);
    EXPECT_EQ(sum.int_value, 0);
    preprocessor.If(text, location);
    EXPECT_EQ(Messages(),
              "(2:3) error: operands must be of numeric type.\n"
              "(2:3) error: expression must be of numeric type.\n");
}

TEST_F(PreprocessorTest, IfNestingStopsAtSevenLevels) {
    std::string source;
    for (int i = 0; i < 8; ++i) source += "#if 1\n";
    for (int i = 0; i < 7; ++i) source += "#endif\n";
    EXPECT_FALSE(Run(source.c_str()));
    EXPECT_EQ(Messages(), "main.zksl(8:1) error: too many nested if directives.\n");

    log.Clear();
    source.clear();
    for (int i = 0; i < 7; ++i) source += "#if 1\n";
    source += "deep\n";
    for (int i = 0; i < 7; ++i) source += "#endif\n";
    EXPECT_TRUE(Run(source.c_str())) << Messages();
    EXPECT_NE(Output().find("deep\n"), std::string::npos);
}

TEST_F(PreprocessorTest, BranchesTakeOnlyTheFirstTrueArm) {
    struct Case {
        const char* source;
        const char* kept;
    };
    const Case cases[] = {
        {"#if 0\na\n#elif 1\nb\n#elif 1\nc\n#else\nd\n#endif\n", "b"},
        {"#if 1\na\n#elif 1\nb\n#else\nd\n#endif\n", "a"},
        {"#if 0\na\n#elif 0\nb\n#else\nd\n#endif\n", "d"},
        {"#if 0\n#if 1\na\n#else\nb\n#endif\n#else\nc\n#endif\n", "c"},  // nothing inside an inactive level
        {"#if 1\n#if 0\na\n#else\nb\n#endif\n#endif\n", "b"},
    };
    for (const Case& c : cases) {
        log.Clear();
        ASSERT_TRUE(Run(c.source)) << c.source << Messages();
        std::string kept;
        for (char ch : Output()) {
            if (ch != '\n') kept += ch;
        }
        EXPECT_EQ(kept, c.kept) << c.source;
        EXPECT_EQ(CountLines(Output()), CountLines(c.source)) << c.source;
    }
}

// --- Substitution ------------------------------------------------------------

TEST_F(PreprocessorTest, DefinitionsReplaceWholeWordsEverywhereInTheOutput) {
    const SourceAndOutput cases[] = {
        {"#define WIDTH 0.5\nx = WIDTH;\n", "\nx = 0.500000;\n"},
        {"#define TINY 0.0000001\nx = TINY;\n", "\nx = 1e-07;\n"},  // "%f" would give 0.000000
        {"#define NAME \"text\"\nx = NAME;\n", "\nx = \"text\";\n"},
        {"#define SUM 1 + 2 * 3\nx = SUM;\n", "\nx = 7;\n"},
        {"#define FLAG\nx = FLAG;\n", "\nx = 0;\n"},
        {"y = A;\n#define A 1\n", "y = 1;\n\n"},  // lines above the definition too
        {"#define A 1\nAB A_ _A A.x v.A A(A)\n", "\nAB A_ _A 1.x v.1 1(1)\n"},
        {"#define A 1\ns = \"A\"; A\n", "\ns = \"A\"; 1\n"},  // quoted text stays
        {"r = _PI * _HALF_PI + _TWO_PI;\n", "r = 3.1415926536f * 1.5707963268f + 6.2831853072f;\n"},
    };
    ExpectOutputs(cases);
}

// An int literal in a directive is what the code makes of it: "0x" begins
// hexadecimal, another leading "0" octal. A float may have a point, an
// exponent and an "f", or only some of them.
TEST_F(PreprocessorTest, LiteralsInDirectivesReadAsInTheCode) {
    const SourceAndOutput cases[] = {
        {"#define DMASK 0x10\nDMASK\n", "\n16\n"},
        {"#define DHEX 0XfF\nDHEX\n", "\n255\n"},
        {"#define DOCT 017\nDOCT\n", "\n15\n"},
        {"#define DZERO 0\nDZERO\n", "\n0\n"},
        {"#define DTEN 10\nDTEN\n", "\n10\n"},
        {"#if 0x10 == 16 && 017 == 15 && 010 == 8 && 0x10 > 010\nyes\n#endif\n", "\nyes\n\n"},
        {"#define U 0xFFFFFFFF\nU\n", "\n(-1)\n"},  // the 32 bits of the largest literal the code takes
        {"#define U 4294967295\nU\n", "\n(-1)\n"},
        {"#define U 037777777777\nU\n", "\n(-1)\n"},
        {"#define F 2e1\nF\n", "\n20.000000\n"},
        {"#define F 1.5F\nF\n", "\n1.500000\n"},
        {"#define F 3.\nF\n", "\n3.000000\n"},
        {"#define F .25f\nF\n", "\n0.250000\n"},
        {"#define F 019.5\nF\n", "\n19.500000\n"},  // a float's leading 0 is no octal
        {"#define F 0x10 * 0.5\nF\n", "\n8.000000\n"},
    };
    ExpectOutputs(cases);
    // An 8 or a 9 in an octal literal is the tokenizer's error, which fails
    // the file.
    const SourceAndOutput faulty[] = {
        {"#if 08\n#endif\n", "main.zksl(1:5) error: unexpected digit in octal literal.\n"},
        {"#define N 019\n", "main.zksl(1:11) error: unexpected digit in octal literal.\n"},
        // Past 32 bits, as the code refuses them, not cut to their low bits.
        {"#define BIG 4294967296\n", "main.zksl(1:13) error: integer literal '4294967296' does not fit in 32 bits.\n"},
        {"#define SEED 0x9E3779B97F4A7C15\n",
         "main.zksl(1:14) error: integer literal '0x9E3779B97F4A7C15' does not fit in 32 bits.\n"},
        {"#if 4294967296 > 0\n#endif\n",
         "main.zksl(1:5) error: integer literal '4294967296' does not fit in 32 bits.\n"},
        {"#if 0\n#elif -040000000000\n#endif\n",
         "main.zksl(2:8) error: integer literal '040000000000' does not fit in 32 bits.\n"},
        {"#if 0\n#define HUGE 99999999999\n#endif\n",  // worked out where not taken too
         "main.zksl(2:14) error: integer literal '99999999999' does not fit in 32 bits.\n"},
        {"#if 0x\n#endif\n", "main.zksl(1:5) error: hexadecimal literal '0x' has no digits.\n"},
        {"#define D 0X\n", "main.zksl(1:11) error: hexadecimal literal '0X' has no digits.\n"},
    };
    for (const SourceAndOutput& c : faulty) {
        log.Clear();
        Run(c.source);
        EXPECT_EQ(Messages(), c.output) << c.source;
        EXPECT_TRUE(log.HasErrors()) << c.source;
    }
}

// A negative number is one value wherever it goes into the code: after an
// operator it must not read as "--" or as an operator of its own.
TEST_F(PreprocessorTest, NegativeNumbersGoIntoTheCodeInParentheses) {
    const SourceAndOutput cases[] = {
        {"#define N -1\nx = 3.0-N;\n", "\nx = 3.0-(-1);\n"},
        {"#define F -0.5\nx = 1.0-F;\n", "\nx = 1.0-(-0.500000);\n"},
        {"#define D 2 - 5\nx = D;\n", "\nx = (-3);\n"},
        {"#define Z -0.0\nx = Z;\n", "\nx = (-0.000000);\n"},
        {"#define M -2147483647 - 1\nx = M;\n", "\nx = (-2147483648);\n"},
        {"#define I -1e99\nx = I;\n", "\nx = (-1e39);\n"},
        {"#define P 1\nx = -P;\n", "\nx = -1;\n"},
        {"#define Z -0\nx = Z;\n", "\nx = 0;\n"},
    };
    ExpectOutputs(cases);
}

// A definition that is one name takes where the name's chain ends when it
// is defined: a number, a quoted text, or a name that nothing defines
// (_PI's text is one), which the code gets as written and #if takes as 0.
TEST_F(PreprocessorTest, ADefinitionOfANameTakesTheEndOfItsChain) {
    const SourceAndOutput cases[] = {
        {"#define TAU _TWO_PI\nx = TAU;\n#if TAU\nno\n#endif\n", "\nx = 6.2831853072f;\n\n\n\n"},
        {"#define HALF _HALF_PI\n#define H HALF\nx = H;\n", "\n\nx = 1.5707963268f;\n"},
        {"#define GAMMA gamma\nx = GAMMA;\n#if GAMMA\nno\n#endif\n", "\nx = gamma;\n\n\n\n"},
        {"#define G ((gamma))\nx = G;\n", "\nx = gamma;\n"},
        // As in C, a name defined further down counts below both.
        {"#define A B\n#define B 2\nx = A;\n#if A == 2\nyes\n#endif\n", "\n\nx = 2;\n\nyes\n\n"},
        {"#define A B\n#define C A\n#define B 2\nx = C;\n", "\n\n\nx = 2;\n"},
        {"#define A 2\n#define B A\nx = B;\n", "\n\nx = 2;\n"},
        {"#define T \"text\"\n#define Q T\nx = Q;\n", "\n\nx = \"text\";\n"},
        {"#define T \"text\"\n#define Q (T)\nx = Q;\n", "\n\nx = \"text\";\n"},
        // A chain back to itself ends; in #if it is 0.
        {"#define A B\n#define B A\nx = A B;\n#if A || B\nno\n#endif\n", "\n\nx = B B;\n\n\n\n"},
        // A bool literal stays a word for the code, and is 1 or 0 where the
        // preprocessor computes.
        {"#define ON true\nbool a = ON;\n#if ON\nyes\n#endif\n", "\nbool a = true;\n\nyes\n\n"},
        {"#define OFF (false)\n#define O OFF\nbool a = O;\n#if O || OFF\nno\n#endif\n",
         "\n\nbool a = false;\n\n\n\n"},
        {"#define ON true\n#define TWO (ON + 1)\n#define NOT_ON !ON\nx = TWO NOT_ON;\n", "\n\n\nx = 2 0;\n"},
        {"#define FOG false\n#define NO_FOG !FOG\n#define ONE (FOG + 1)\nx = NO_FOG ONE;\n", "\n\n\nx = 1 1;\n"},
    };
    ExpectOutputs(cases);
}

// A name whose chain ends at no number is 0 only to #if: a definition that
// computes with it would put a 0 into the code that nobody wrote.
TEST_F(PreprocessorTest, ADefinitionCannotComputeWithANameThatHasNoNumber) {
    struct Case {
        const char* source;
        const char* message;  // the whole log
    };
    const char* const kNoNumber = "is not a number to the preprocessor, so a definition cannot compute with it.\n";
    const Case cases[] = {
        {"#define FULL_TURN (_PI * 2.0)\n", "main.zksl(1:20) error: '_PI' "},
        {"#define X (gamma + 1)\n", "main.zksl(1:12) error: 'gamma' "},
        {"#define X -gamma\n", "main.zksl(1:12) error: 'gamma' "},
        {"#define X !gamma\n", "main.zksl(1:12) error: 'gamma' "},
        {"#define X 1 + (gamma)\n", "main.zksl(1:16) error: 'gamma' "},
        {"#define X (a + b)\n", "main.zksl(1:12) error: 'a' "},
        {"#define TAU _TWO_PI\n#define X 2.0 * TAU\n", "main.zksl(2:17) error: 'TAU' "},
        {"#define X (gamma + 1)\nx = X;\n", "main.zksl(1:12) error: 'gamma' "},
        // #if takes such a name as 0, and a section not taken defines nothing.
        {"#if gamma + 1 || -_PI\n#endif\n", ""},
        {"#if 0\n#define X (gamma + 1)\n#endif\n", ""},
        {"#define X defined(gamma) + 1\n", ""},
    };
    for (const Case& c : cases) {
        log.Clear();
        bool ok = Run(c.source);
        std::string message = c.message[0] ? std::string(c.message) + kNoNumber : "";
        EXPECT_EQ(Messages(), message) << c.source;
        EXPECT_EQ(ok, message.empty()) << c.source;
    }
}

// A constant whose text holds a quote leaves one open in the text: what
// follows on its line reads as quoted to the definitions after it.
TEST_F(PreprocessorTest, AConstantHoldingAQuoteLeavesTheRestOfItsLineQuoted) {
    AddConstant("QUOTE", "a\"b", ShaderConstant::OTHER);
    ASSERT_TRUE(Run("#define X 1\nQUOTE X\nX\n")) << Messages();
    EXPECT_EQ(Output(), "\n\"a\"b\" X\n1\n");
}

// The one pass against the passes themselves, on texts and definitions made
// at random from a few words: chains, names defined twice, words inside
// quotes, file instruction lines, replacements of several words. Where the
// one pass is refused its text may differ; where it is taken it must not.
TEST(DefinitionSubstitution, OnePassGivesWhatThePassesGive) {
    const char* const kPieces[] = {"A", "B", "C", "AB", "x", "1", "_A", " ", " ", ".", "(", ")", ";", "\n",
                                   "\n", "\"", "\"A B\"", "\t", "@file \"A\" B\n", "  @f A\n", "-"};
    const char* const kReplacements[] = {"A",    "B",       "C",     "7",   "-3",     "1.500000", "A.B",  "\"A\"",
                                         "\"\"", "B(C)",    "x",     "a@f", "\"@f A\"", "@f",      " @f",  "",
                                         " A",   "\"open", "A\"B\"", "\t@f", "A\nB",  "A\n@f x"};
    const char* const kNames[] = {"A", "B", "C", "AB", "x", "1", "f", "A.B"};
    std::mt19937 random(20240611u);
    auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    int one_pass_rounds = 0;
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        int pieces = pick(30);
        for (int i = 0; i < pieces; ++i) text += kPieces[pick(sizeof kPieces / sizeof *kPieces)];
        nArray<ShaderTool::Definition> definitions;
        nArray<nString> replacements;
        int count = pick(8);
        for (int i = 0; i < count; ++i) {
            ShaderTool::Definition definition;
            definition.name = kNames[pick(sizeof kNames / sizeof *kNames)];
            definition.is_target_dependent = pick(3) == 0;
            definitions.InsertLast(definition);
            replacements.InsertLast(nString(kReplacements[pick(sizeof kReplacements / sizeof *kReplacements)]));
        }
        if (!Preprocessor::CanSubstituteInOnePass(definitions, replacements)) continue;
        ++one_pass_rounds;
        bool passes_used = false, one_used = false;
        nString passes = Preprocessor::SubstituteInPasses(text.c_str(), definitions, replacements, &passes_used);
        nString one = Preprocessor::SubstituteInOnePass(text.c_str(), definitions, replacements, &one_used);
        ASSERT_STREQ(one.c_str(), passes.c_str()) << "round " << round << " text [" << text << "]";
        // Both replace the same definitions, the target's own among them.
        ASSERT_EQ(one_used, passes_used) << "round " << round << " text [" << text << "]";
    }
    EXPECT_GT(one_pass_rounds, 1000);
}

TEST_F(PreprocessorTest, FloatsReadBackAsTheSameValue) {
    // The last two need all nine significant digits a float can need.
    const float values[] = {0.5f,    0.1f, 1e-7f,        123456.789f,     3.4e38f, 1.17549435e-38f,
                            -2.5e-5f, 1.0f, 0.100000024f, 1.00000035e-08f};
    for (float value : values) {
        nString text = ShaderTool::FormatFloatLiteral(value);
        char exact[32];
        std::snprintf(exact, sizeof exact, "%.9g", value);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text.c_str() << " written for " << exact;
        EXPECT_TRUE(std::strchr(text.c_str(), '.') || std::strchr(text.c_str(), 'e')) << text.c_str();
    }
}

TEST_F(PreprocessorTest, OutputKeepsOneLinePerInputLine) {
    const char* source =
        "a\n"
        "#define X 1\n"
        "\n"
        "#if X\n"
        "  indented b\n"
        "#elif 0\n"
        "c\n"
        "#else\n"
        "d\n"
        "#endif\n"
        "#include \"missing.zksl\"\n"
        "#if 0\n"
        "#include \"inactive.zksl\"\n"
        "#endif\n"
        "/* two\n"
        "lines */ e\n"
        "last";
    Run(source);
    EXPECT_EQ(Output(),
              "a\n\n\n\n  indented b\n\n\n\n\n\n"
              "@f \"missing.zksl\" 1\n\n@f \"main.zksl\" 12\n"  // an unreadable include keeps its frame
              "\n\n\n"
              "      \n         e\n"
              "last");
}

// --- Targets -----------------------------------------------------------------

TEST_F(PreprocessorTest, TargetPredefinitionsFollowTheTarget) {
    struct Case {
        int target;
        int bit;
        const char* target_name;
        int group_value;
        const char* group_name;
        int v_points_up;
    };
    const Case cases[] = {
        {ShaderTool::ESSL20, 1, "_TARGET_ESSL20", 1, "_TARGET_ESSL", 1},
        {ShaderTool::ESSL30, 2, "_TARGET_ESSL30", 1, "_TARGET_ESSL", 1},
        {ShaderTool::GLSL21, 4, "_TARGET_GLSL21", 2, "_TARGET_GLSL", 1},
        {ShaderTool::GLSL31, 8, "_TARGET_GLSL31", 2, "_TARGET_GLSL", 1},
        {ShaderTool::HLSL9, 16, "_TARGET_HLSL9", 4, "_TARGET_HLSL", 0},
        {ShaderTool::HLSL11, 32, "_TARGET_HLSL11", 4, "_TARGET_HLSL", 0},
        {ShaderTool::PSSL, 64, "_TARGET_PSSL", 64, "_TARGET_PSSL", 0},  // the target entry shadows the family
    };
    for (const Case& c : cases) {
        log.Clear();
        std::string source = "#if _TARGET == " + std::to_string(c.bit) + " && _TARGET_GROUP == " +
                             std::to_string(c.group_value) + "\nmatch\n#endif\n" +
                             "#if _TEXTURE_COORDINATE_AXIS_V_POINTS_UP == " + std::to_string(c.v_points_up) +
                             "\nv\n#endif\n" + "_TARGET _TARGET_GROUP\n";
        ASSERT_TRUE(Run(source.c_str(), c.target)) << c.target_name << Messages();
        std::string expected = std::string("\nmatch\n\n\nv\n\n") + c.target_name + " " + c.group_name + "\n";
        EXPECT_EQ(Output(), expected) << c.target_name;
        EXPECT_TRUE(preprocessor.IsTargetDependent()) << c.target_name;
    }
}

// A source that reads a target's own value, in a directive or in the code,
// must be read again for every target: a tree made for one would hand the
// others its value.
TEST_F(PreprocessorTest, ReadingATargetsOwnValueAnywhereMakesTheSourceTargetDependent) {
    struct Case {
        const char* source;
        bool dependent;
    };
    const Case cases[] = {
        {"#if _TARGET == 1\n#endif\n", true},
        {"#if _TARGET_GROUP\n#endif\n", true},
        {"#define V _TEXTURE_COORDINATE_AXIS_V_POINTS_UP\n", true},
        {"float s = 2.0 * float(_TEXTURE_COORDINATE_AXIS_V_POINTS_UP) - 1.0;\n", true},
        {"x = _TARGET;\n", true},
        {"x = _TARGET_GROUP;\n", true},
        {"#if 1\nx = _TEXTURE_COORDINATE_AXIS_V_POINTS_UP;\n#endif\n", true},
        {"#if 0\nx = _TEXTURE_COORDINATE_AXIS_V_POINTS_UP;\n#endif\n", false},
        {"#if _TARGET_HLSL11\n#endif\n", false},
        {"#if defined(_TARGET)\n#endif\n", false},
        {"x = _TARGET_HLSL11 + _PI;\n", false},
        {"x = \"_TARGET\";\n", false},  // quoted text is not substituted
        {"x = 1;\n", false},
    };
    for (bool in_passes : {false, true}) {
        // A constant whose text is not self-contained makes the substitution
        // run definition by definition; both ways must tell alike.
        info = ShaderInfo();
        if (in_passes) AddConstant("QUOTE", "a\"b", ShaderConstant::OTHER);
        for (const Case& c : cases) {
            ASSERT_TRUE(Run(c.source)) << c.source << Messages();
            EXPECT_EQ(preprocessor.IsTargetDependent(), c.dependent) << c.source << (in_passes ? " (in passes)" : "");
        }
    }
}

// A definition whose chain passes through a target's own value is the
// target's own: reading it anywhere must make the source target dependent.
TEST_F(PreprocessorTest, ADefinitionReachedThroughATargetsValueIsTheTargetsOwn) {
    ASSERT_TRUE(Run("#define V _TEXTURE_COORDINATE_AXIS_V_POINTS_UP\n#define U V\n#define G (_TARGET_GROUP)\n"
                    "#define N 1\n#define H _TARGET_HLSL11\n"))
        << Messages();
    struct Case {
        const char* name;
        bool dependent;
    };
    const Case cases[] = {{"V", true}, {"U", true}, {"G", true}, {"N", false}, {"H", false}};
    for (const Case& c : cases) {
        int index = preprocessor.GetDefinitionIndex(c.name);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(preprocessor.GetDefinitions()[index].is_target_dependent, c.dependent) << c.name;
    }
}

// --- Definitions from the Shader XML and the command line ----------------------

// A general constant's number is what the code makes of it, a "-" directly
// before it included (the reader gives the kind and refuses anything more).
TEST_F(PreprocessorTest, GeneralConstantNumbersReadAsInTheCode) {
    struct Case {
        const char* value;
        int kind;
        const char* output;  // of "C\n"
    };
    const Case cases[] = {
        {"0x10", ShaderConstant::INT, "16\n"},
        {"017", ShaderConstant::INT, "15\n"},
        {"-3", ShaderConstant::INT, "(-3)\n"},
        {"-0x10", ShaderConstant::INT, "(-16)\n"},
        {" 7 ", ShaderConstant::INT, "7\n"},
        {"0xFFFFFFFF", ShaderConstant::INT, "(-1)\n"},        // 32 bits, as the code reads them
        {"-2147483649", ShaderConstant::INT, "2147483647\n"},  // the minus negates those bits
        {"-0.5", ShaderConstant::FLOAT, "(-0.500000)\n"},
        {"2e1", ShaderConstant::FLOAT, "20.000000\n"},
        {"1.5f", ShaderConstant::FLOAT, "1.500000\n"},
        {"true", ShaderConstant::BOOL, "1\n"},
        {"- 0.5", ShaderConstant::OTHER, "\"- 0.5\"\n"},  // with a blank, a text
    };
    for (const Case& c : cases) {
        log.Clear();
        info.constants.count = 0;
        AddConstant("C", c.value, c.kind);
        ASSERT_TRUE(Run("C\n")) << c.value << Messages();
        EXPECT_EQ(Output(), c.output) << c.value;
    }
    log.Clear();
    info.constants.count = 0;
    AddConstant("C", "-0x10", ShaderConstant::INT);
    ASSERT_TRUE(Run("#if C == -16\nyes\n#endif\n")) << Messages();
    EXPECT_EQ(Output(), "\nyes\n\n");
}

TEST_F(PreprocessorTest, GeneralConstantsBecomeDefinitions) {
    AddConstant("ON", "true", ShaderConstant::BOOL);
    AddConstant("OFF", "false", ShaderConstant::BOOL);
    AddConstant("COUNT", "4", ShaderConstant::INT);
    AddConstant("SCALE", "0.25", ShaderConstant::FLOAT);
    AddConstant("LABEL", "some text", ShaderConstant::OTHER);
    ASSERT_TRUE(Run("#if ON && !OFF && COUNT == 4 && SCALE < 0.3\nyes\n#endif\nON OFF COUNT SCALE LABEL\n"))
        << Messages();
    EXPECT_EQ(Output(), "\nyes\n\n1 0 4 0.250000 \"some text\"\n");

    log.Clear();
    EXPECT_FALSE(Run("#define COUNT 5\n"));
    EXPECT_EQ(Messages(), "main.zksl(1:9) error: redefinition of 'COUNT'.\n");
}

TEST_F(PreprocessorTest, OverlongConstantTextIsRefusedNotOverflowed) {
    std::string long_text(200, 'a');
    AddConstant("LONG", long_text.c_str(), ShaderConstant::OTHER);
    EXPECT_FALSE(Run("x\n"));
    EXPECT_EQ(Messages(), "Error: general constant 'LONG' is longer than 127 characters.\n");

    log.Clear();
    info.constants.count = 0;
    extra.InsertLast(nString("LONG"));
    extra.InsertLast(nString(("\"" + long_text + "\"").c_str()));
    Run("x\n");
    EXPECT_TRUE(log.HasErrors());
}

TEST_F(PreprocessorTest, CommandLineDefinitionsAreCheckedAndApplied) {
    struct Case {
        const char* name;
        const char* value;
        const char* output;  // of "N\n"; null when the pair is refused
    };
    const Case cases[] = {
        {"N", "3", "3\n"},
        {"N", "2.5", "2.500000\n"},
        {"N", "\"quoted\"", "\"quoted\"\n"},
        {"N", "_TARGET_HLSL9", nullptr},     // reserved names are not values either
        {"N", "UNKNOWN", "UNKNOWN\n"},       // a name nothing defines goes into the code as it is
        {"N", "true", "true\n"},            // the code's word, as #define N true gives it
        {"N", "false", "false\n"},
        {"", "1", nullptr},                  // an empty name
        {"_N", "1", nullptr},
        {"N-1", "1", nullptr},
        {"N", "two words", nullptr},
        {"N", "_hidden", nullptr},
        {"N", "", nullptr},
        // A number must be the whole value, and keep its value.
        {"N", "1.0 + 2.0", nullptr},
        {"N", "1)", nullptr},
        // An int takes the code's range and reading: 32 bits, negated
        // after a minus.
        {"N", "2147483647", "2147483647\n"},
        {"N", "2147483648", "(-2147483648)\n"},
        {"N", "4294967295", "(-1)\n"},
        {"N", "4294967296", nullptr},
        {"N", "99999999999", nullptr},
        {"N", "0x10", "16\n"},
        {"N", "017", "15\n"},
        {"N", "08", nullptr},
        {"N", "0x", nullptr},
        {"N", "0X", nullptr},
        {"N", "0x7fffffff", "2147483647\n"},
        {"N", "0x80000000", "(-2147483648)\n"},
        {"N", "0xFFFFFFFF", "(-1)\n"},
        {"N", "0x100000000", nullptr},
        {"N", "-3", "(-3)\n"},
        {"N", "-2147483648", "(-2147483648)\n"},
        {"N", "-2147483649", "2147483647\n"},
        {"N", "-0xFFFFFFFF", "1\n"},
        {"N", "-4294967296", nullptr},
        {"N", "-0.5", "(-0.500000)\n"},
        {"N", "- 0.5", nullptr},
        {"N", "-x", nullptr},
        {"N", "0,5", nullptr},
        {"N", "2.5.1", nullptr},
        {"N", "1e99", nullptr},
        {"N", "1e", nullptr},
        {"N", "1abc", nullptr},
        {"N", "1.5f", "1.500000\n"},
    };
    for (const Case& c : cases) {
        log.Clear();
        extra.count = 0;
        extra.InsertLast(nString(c.name));
        extra.InsertLast(nString(c.value));
        Run("N\n");
        if (c.output) {
            EXPECT_EQ(Output(), c.output) << c.name << "=" << c.value;
            EXPECT_FALSE(log.HasErrors()) << c.name << "=" << c.value;
        } else {
            std::string message =
                std::string("Error: invalid additional preprocessor definition '") + c.name + "=" + c.value +
                "' specified.\n";
            EXPECT_EQ(Messages(), message);
            EXPECT_TRUE(log.HasErrors()) << c.name << "=" << c.value;
            EXPECT_EQ(Output(), "N\n") << c.name << "=" << c.value;
        }
    }

    // A name takes the value the first definition of that name has now.
    log.Clear();
    extra.count = 0;
    const char* const pairs[] = {"A", "5", "N", "A", "A", "6"};
    for (const char* text : pairs) extra.InsertLast(nString(text));
    ASSERT_TRUE(Run("N A\n")) << Messages();
    EXPECT_EQ(Output(), "5 5\n");

    // A name defined only further down counts below both, as with #define.
    log.Clear();
    extra.count = 0;
    extra.InsertLast(nString("N"));
    extra.InsertLast(nString("LATER"));
    ASSERT_TRUE(Run("#define LATER 2\nN\n#if N == 2\nyes\n#endif\n")) << Messages();
    EXPECT_EQ(Output(), "\n2\n\nyes\n\n");

    // true and false are 1 and 0 where the preprocessor computes, and the
    // words themselves in the code, as after #define ON true.
    log.Clear();
    extra.count = 0;
    const char* const words[] = {"ON", "true", "OFF", "false"};
    for (const char* text : words) extra.InsertLast(nString(text));
    ASSERT_TRUE(Run("#define TWO (ON + ON)\n#define NOT_OFF !OFF\n#if ON && !OFF && TWO == 2 && NOT_OFF\n"
                    "bool a = ON; bool b = OFF;\n#endif\n"))
        << Messages();
    EXPECT_EQ(Output(), "\n\n\nbool a = true; bool b = false;\n\n");
}

TEST_F(PreprocessorTest, ArrayNodeTestLooksIntoTheShaderDescription) {
    ShaderTool::ShaderTextureVariable texture;
    texture.id = "diffuse";
    info.pixel_textures.InsertLast(texture);
    AddConstant("C", "1", ShaderConstant::INT);
    ASSERT_TRUE(Run("#if _IS_ARRAY_NODE_DEFINED(\"pixel_textures\", \"diffuse\") && "
                    "_IS_ARRAY_NODE_DEFINED(\"constants\", \"C\") && "
                    "!_IS_ARRAY_NODE_DEFINED(\"pixel_textures\", \"normal\") && "
                    "!_IS_ARRAY_NODE_DEFINED(\"vertex_input\", \"diffuse\")\nyes\n#endif\n"))
        << Messages();
    EXPECT_EQ(Output(), "\nyes\n\n");
}

TEST_F(PreprocessorTest, DefinitionListingPadsNamesAndShowsBothPsslEntries) {
    extra.InsertLast(nString("SMALL"));
    extra.InsertLast(nString("0.0000001"));
    ShaderSource source;
    source.file = "main.zksl";
    source.code = "#this is not read\n";
    ASSERT_TRUE(preprocessor.Process(info, ShaderTool::PSSL, source, extra, true));
    std::string listing = Messages();
    const char* width = "%-36s %s\n";  // _TEXTURE_COORDINATE_AXIS_V_POINTS_UP is 36 characters
    auto line = [&](const char* name, const char* value) {
        char text[128];
        std::snprintf(text, sizeof text, width, name, value);
        return std::string(text);
    };
    EXPECT_EQ(listing.find(line("_HALF_PI", "1.5707963268f")), 0u);
    EXPECT_NE(listing.find(line("_TARGET_PSSL", "64")), std::string::npos);
    EXPECT_NE(listing.find(line("_TARGET_PSSL", "8")), std::string::npos);
    EXPECT_NE(listing.find(line("_TARGET", "_TARGET_PSSL")), std::string::npos);
    EXPECT_NE(listing.find(line("SMALL", "1e-07")), std::string::npos);
    EXPECT_EQ(CountLines(listing), 3 + 7 + 4 + 3 + 1);
    EXPECT_TRUE(log.HasMessages());
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(PreprocessorTest, DefinitionsDoNotSurviveIntoTheNextSource) {
    ASSERT_TRUE(Run("#define A 1\n"));
    ASSERT_TRUE(Run("#define A 2\nA\n")) << Messages();
    EXPECT_EQ(Output(), "\n2\n");
}

// --- Includes ----------------------------------------------------------------

TEST_F(PreprocessorTest, IncludeIsFramedByFileInstructions) {
    std::string main = std::string(kData) + "main.zksl";
    ASSERT_TRUE(Run("a\n#include \"two_lines.zksl\"\nb\n", ShaderTool::HLSL11, main.c_str())) << Messages();
    std::string path = std::string(kData) + "two_lines.zksl";
    EXPECT_EQ(Output(), "a\n@f \"" + path + "\" 1\nx\ny\n\n@f \"" + main + "\" 3\nb\n");
}

TEST_F(PreprocessorTest, IncludesResolveRelativeToTheIncludingFile) {
    std::string main = std::string(kData) + "shaders/a/main.zksl";
    ASSERT_TRUE(Run("#include \"nested.zksl\"\n#if LIB_LEVEL == 2\nlevel two\n#endif\n", ShaderTool::HLSL11,
                    main.c_str()))
        << Messages();
    std::string lib = std::string(kData) + "shaders/common/lib.zksl";
    EXPECT_NE(Output().find("@f \"" + lib + "\" 1\nfloat4 lib_value;\n"), std::string::npos) << Output();
    EXPECT_NE(Output().find("level two"), std::string::npos);
    // Stripped comments keep their lines.
    log.Clear();
    ASSERT_TRUE(Run("#include \"commented.zksl\"\n", ShaderTool::HLSL11, (std::string(kData) + "m").c_str()));
    EXPECT_NE(Output().find("\n  \nfloat4 z;" + std::string(12, ' ') + "\n"), std::string::npos) << Output();
}

// A byte order mark at the start of an included file is passed over, so
// that its first line is a directive as written; anywhere else it stays,
// for the code's reader to refuse.
TEST_F(PreprocessorTest, AnIncludedFilesByteOrderMarkIsPassedOverAtItsStartOnly) {
    std::string main = std::string(kData) + "main.zksl";
    ASSERT_TRUE(Run("#include \"byte_order_mark.zksl\"\n", ShaderTool::HLSL11, main.c_str())) << Messages();
    std::string path = std::string(kData) + "byte_order_mark.zksl";
    EXPECT_EQ(Output(), "@f \"" + path + "\" 1\n\n2\n\n@f \"" + main + "\" 2\n");

    log.Clear();
    ASSERT_TRUE(Run("#include \"byte_order_mark_inside.zksl\"\n", ShaderTool::HLSL11, main.c_str())) << Messages();
    EXPECT_NE(Output().find("x\n\xEF\xBB\xBFy\n"), std::string::npos) << Output();
}

// An empty file saved with the mark holds nothing more; and the bytes after
// a mark are all checked, its three bytes hiding none at the end.
TEST_F(PreprocessorTest, TheBytesAfterAByteOrderMarkAreTheWholeFile) {
    char folder[] = "/tmp/zk_preprocessor_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    auto write = [&](const char* name, const std::string& bytes) {
        std::string path = std::string(folder) + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (!file) return path;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    };
    std::string only_mark = write("only_mark.zksl", "\xEF\xBB\xBF");
    std::string nul_at_end = write("nul_at_end.zksl", std::string("\xEF\xBB\xBFx\n\0\n", 7));
    std::string main = std::string(folder) + "/main.zksl";

    ASSERT_TRUE(Run("#include \"only_mark.zksl\"\nb\n", ShaderTool::HLSL11, main.c_str())) << Messages();
    EXPECT_EQ(Output(), "@f \"" + only_mark + "\" 1\n\n@f \"" + main + "\" 2\nb\n");

    log.Clear();
    EXPECT_FALSE(Run("#include \"nul_at_end.zksl\"\n", ShaderTool::HLSL11, main.c_str()));
    EXPECT_EQ(Messages(), nul_at_end + "(2:1) error: invalid character (code 0) in source.\n" + main +
                              "(1:10) error: include file could not be read.\n");

    std::remove(only_mark.c_str());
    std::remove(nul_at_end.c_str());
    rmdir(folder);
}

// The path may come from a #define, a general constant's text, or a -d
// that names either: a quoted text stays one along the chain.
TEST_F(PreprocessorTest, IncludeDefinitionCanNameThePath) {
    std::string main = std::string(kData) + "main.zksl";
    ASSERT_TRUE(Run("#define FILE \"two_lines.zksl\"\n#include FILE\n", ShaderTool::HLSL11, main.c_str()))
        << Messages();
    EXPECT_NE(Output().find("\nx\ny\n"), std::string::npos);

    AddConstant("FILE", "two_lines.zksl", ShaderConstant::OTHER);
    const char* const pairs[] = {"N", "FILE", "Q", "\"two_lines.zksl\""};
    for (const char* text : pairs) extra.InsertLast(nString(text));
    for (const char* name : {"FILE", "N", "Q"}) {
        log.Clear();
        std::string source = std::string("#include ") + name + "\n" + name + "\n";
        ASSERT_TRUE(Run(source.c_str(), ShaderTool::HLSL11, main.c_str())) << name << Messages();
        EXPECT_NE(Output().find("\nx\ny\n"), std::string::npos) << name;
        EXPECT_NE(Output().find("\n\"two_lines.zksl\"\n"), std::string::npos) << name << Output();
        // In #if it is a text, not a name that nothing defines.
        log.Clear();
        source = std::string("#if ") + name + "\n#endif\n";
        EXPECT_FALSE(Run(source.c_str(), ShaderTool::HLSL11, main.c_str())) << name;
        EXPECT_EQ(Messages(), main + "(1:5) error: expression evaluating to a string literal is not allowed.\n");
    }
}

TEST_F(PreprocessorTest, FaultsInAnIncludedFileNameThatFile) {
    std::string main = std::string(kData) + "main.zksl";
    EXPECT_FALSE(Run("a\n#include \"faulty.zksl\"\nb\n", ShaderTool::HLSL11, main.c_str()));
    std::string faulty = std::string(kData) + "faulty.zksl";
    EXPECT_EQ(Messages(), faulty + "(2:7) error: division by zero.\n" + faulty +
                              "(4:9) error: identifiers must not start with an underscore.\n");
}

size_t ReadOneByteLess(void* buffer, size_t size, zk_file_t* file) {
    return size > 0 ? ZK_FileSystem_ReadFile(buffer, size - 1, file) : 0;
}

TEST_F(PreprocessorTest, ShortIncludeReadIsReported) {
    std::string main = std::string(kData) + "main.zksl";
    auto read = zk->file_system->ZK_FileSystem_ReadFile;
    zk->file_system->ZK_FileSystem_ReadFile = ReadOneByteLess;
    bool ok = Run("#include \"two_lines.zksl\"\nb\n", ShaderTool::HLSL11, main.c_str());
    zk->file_system->ZK_FileSystem_ReadFile = read;
    EXPECT_FALSE(ok);
    EXPECT_EQ(Messages(), main + "(1:10) error: include file could not be read.\n");
    std::string path = std::string(kData) + "two_lines.zksl";
    EXPECT_EQ(Output(), "@f \"" + path + "\" 1\n\n@f \"" + main + "\" 2\nb\n");
}

// A NUL byte would end the file's text there and drop the rest unseen.
TEST_F(PreprocessorTest, NulByteInAnIncludeIsReported) {
    std::string main = std::string(kData) + "main.zksl";
    EXPECT_FALSE(Run("#include \"nul_byte.zksl\"\nb\n", ShaderTool::HLSL11, main.c_str()));
    std::string path = std::string(kData) + "nul_byte.zksl";
    EXPECT_EQ(Messages(), path + "(2:2) error: invalid character (code 0) in source.\n" + main +
                              "(1:10) error: include file could not be read.\n");
}

TEST_F(PreprocessorTest, SelfIncludeStopsAtTheDepthLimit) {
    std::string self = std::string(kData) + "self.zksl";
    EXPECT_FALSE(Run("#include \"self.zksl\"\n", ShaderTool::HLSL11, self.c_str()));
    EXPECT_EQ(Messages(), self + "(1:10) error: includes are nested too deeply (maximum is 16).\n");
}

TEST_F(PreprocessorTest, FileInstructionLinesAreNotSubstituted) {
    std::string main = std::string(kData) + "main.zksl";
    extra.InsertLast(nString("two_lines"));
    extra.InsertLast(nString("9"));
    ASSERT_TRUE(Run("#include \"two_lines.zksl\"\ntwo_lines\n", ShaderTool::HLSL11, main.c_str())) << Messages();
    std::string path = std::string(kData) + "two_lines.zksl";
    EXPECT_EQ(Output(), "@f \"" + path + "\" 1\nx\ny\n\n@f \"" + main + "\" 2\n9\n");
}

// A conditional section that an included file opens and the including file
// closes: the line that returns to the including file still reaches the parser.
TEST_F(PreprocessorTest, FileInstructionsSurviveInactiveSections) {
    std::string main = std::string(kData) + "main.zksl";
    ASSERT_TRUE(Run("#include \"open_if.zksl\"\nhidden\n#endif\nshown\n", ShaderTool::HLSL11, main.c_str()))
        << Messages();
    std::string path = std::string(kData) + "open_if.zksl";
    EXPECT_EQ(Output(), "@f \"" + path + "\" 1\n\n\n@f \"" + main + "\" 2\n\n\nshown\n");
}

TEST(CollapsePathRelations, RemovesComponentParentPairs) {
    struct Case {
        const char* path;
        const char* collapsed;
    };
    const Case cases[] = {
        {"a/b/../c", "a/c"},
        {"shaders/a/../common/lib", "shaders/common/lib"},
        {"a/b/c/../../d", "a/d"},
        {"../x", "../x"},
        {"a/../../x", "../x"},
        // A parent step is no component to take away: two in a row stay.
        {"../../x", "../../x"},
        {"../../a/../x", "../../x"},
        {"a/..", ""},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ZK_CollapsePathRelations(c.path).c_str(), c.collapsed) << c.path;
    }
}

}  // namespace
