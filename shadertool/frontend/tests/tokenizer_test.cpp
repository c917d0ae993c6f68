/*
 * Drives the tokenizer over small sources and checks the kinds, texts, locations and log messages
 * of the tokens it yields, along with its static helpers: raw byte validation, the basic type of a
 * value text, and the keyword map. Every case builds a fresh Log and goes through Tokenize, which
 * pulls tokens until the end token, so each result includes that end token. Messages are compared
 * as the whole log text, in the form "file(line:column) error: ...". One namespace-scope object
 * tokenizes during static initialisation, before main, so a test can check that the keyword table
 * is already in place by then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shadertool/frontend/tokenizer.h"

using ShaderTool::Log;
using ShaderTool::Token;
using ShaderTool::Tokenizer;

namespace {

// One token as the tests compare it: its kind as a plain int, so raw byte codes and named kinds
// compare alike, its text, and the line and column where it began.
struct Lexeme {
    int type;
    std::string text;
    int line;
    int column;
};

// Every token of the text up to and including the end token.
std::vector<Lexeme> Tokenize(const char* text, Log& log, const char* file = "a.zksl", int first_line = 1) {
    // The file name and first line passed here feed every reported location, so the expected
    // messages depend on them.
    nString source(text);
    Tokenizer tokenizer(log);
    tokenizer.SetSource(file, source, first_line);
    std::vector<Lexeme> lexemes;
    // The guard caps the loop at 10000 tokens, so a tokenizer that never yields the end token
    // fails its case instead of hanging.
    for (int guard = 0; guard < 10000; ++guard) {
        Token token;
        tokenizer.TokenizeNextInput(token);
        lexemes.push_back({token.type, token.text, token.location.line, token.location.column});
        // The end token is stored before the break, so every result ends with it and an empty
        // source gives exactly one lexeme.
        if (token.type == Token::TK_END) break;
    }
    return lexemes;
}

// Kinds only, in order and including the end token; any messages go to the caller's log.
std::vector<int> TypesOf(const char* text, Log& log) {
    std::vector<int> types;
    for (const Lexeme& lexeme : Tokenize(text, log)) types.push_back(lexeme.type);
    return types;
}

// Short names for the kinds most cases use; other kinds appear as named constants or as bare
// numbers.
const int ID = Token::TK_IDENTIFIER;
const int INT = Token::TK_INT_CONSTANT;
const int FLT = Token::TK_FLOAT_CONSTANT;
const int END = Token::TK_END;

}  // namespace

// Kinds and texts of token sequences that hinge on how far a reader looks
// ahead; none of these produce a message.
TEST(Tokenizer, CutsSourceIntoTheRightTokens) {
    struct Case {
        const char* source;
        std::vector<int> types;
        std::vector<std::string> texts;  // without the end token
    };
    // The cases pair look-alike inputs: a blank between "<" and "=" splits the operator, "5f"
    // stays an integer followed by an identifier because the suffix belongs only to floats, and
    // "019.5" is a float even though "019" alone is a faulty octal integer.
    const Case cases[] = {
        {"a<<=b", {ID, Token::TK_ASSIGN_LEFT_SHIFT, ID, END}, {"a", "<<=", "b"}},
        {"a<=b", {ID, Token::TK_LESS_THAN_EQUAL_OP, ID, END}, {"a", "<=", "b"}},
        {"a< =b", {ID, Token::TK_LEFT_CHEVRON, Token::TK_EQUAL, ID, END}, {"a", "<", "=", "b"}},
        {"a>>=b>>c>d>=e", {ID, 313, ID, 304, ID, 337, ID, 297, ID, END}, {"a", ">>=", "b", ">>", "c", ">", "d", ">=", "e"}},
        {"v.x", {ID, Token::TK_PERIOD, ID, END}, {"v", ".", "x"}},
        {".x", {Token::TK_PERIOD, ID, END}, {".", "x"}},
        {".5", {FLT, END}, {".5"}},
        {"1.", {FLT, END}, {"1."}},
        {"1.5e-3f", {FLT, END}, {"1.5e-3f"}},
        {"2e4", {FLT, END}, {"2e4"}},
        {"2E+4F;", {FLT, Token::TK_SEMICOLON, END}, {"2E+4F", ";"}},
        {"5f", {INT, ID, END}, {"5", "f"}},
        {"0X1Fg", {INT, ID, END}, {"0X1F", "g"}},
        {"0", {INT, END}, {"0"}},
        {"017", {INT, END}, {"017"}},
        {"019.5", {FLT, END}, {"019.5"}},
        {"09e1", {FLT, END}, {"09e1"}},
        {"a++ + ++b", {ID, 296, 326, 296, ID, END}, {"a", "++", "+", "++", "b"}},
        {"a+++b", {ID, 296, 326, ID, END}, {"a", "++", "+", "b"}},
        {"a&&b||c&d|e^f", {ID, 302, ID, 303, ID, 293, ID, 305, ID, 294, ID, END},
         {"a", "&&", "b", "||", "c", "&", "d", "|", "e", "^", "f"}},
        {"+=-=*=/=%=&=|=^===!=", {306, 314, 311, 308, 310, 307, 312, 315, 300, 301, END},
         {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "==", "!="}},
        {"-- ! ~ ? : , # ( ) [ ] { }", {295, 322, 330, 327, 318, 319, 325, 334, 338, 332, 336, 331, 335, END},
         {"--", "!", "~", "?", ":", ",", "#", "(", ")", "[", "]", "{", "}"}},
        {"a//b", {ID, Token::TK_SLASH, Token::TK_SLASH, ID, END}, {"a", "/", "/", "b"}},
        {"\"some text\" x", {Token::TK_STRING_LITERAL, ID, END}, {"some text", "x"}},
        {"$`", {'$', '`', END}, {"$", "`"}},
        {"true false Struct _x9", {288, 288, ID, ID, END}, {"true", "false", "Struct", "_x9"}},
        {"float4x4 int3 void while", {263, 266, 268, 281, END}, {"float4x4", "int3", "void", "while"}},
    };
    for (const Case& c : cases) {
        // A fresh log for each case keeps one case's messages out of the next one's check.
        Log log;
        std::vector<Lexeme> lexemes = Tokenize(c.source, log);
        std::vector<int> types;
        std::vector<std::string> texts;
        for (const Lexeme& lexeme : lexemes) {
            types.push_back(lexeme.type);
            if (lexeme.type != END) texts.push_back(lexeme.text);
        }
        EXPECT_EQ(types, c.types) << c.source;
        EXPECT_EQ(texts, c.texts) << c.source;
        // The log text is printed only on failure, to show which message appeared.
        EXPECT_FALSE(log.has_messages) << c.source << ": " << log.GetText();
    }
}

// Every lexical message, in its framed form with the token's location, and
// the token that is still produced.
TEST(Tokenizer, ReportsLexicalFaultsAndGoesOn) {
    struct Case {
        const char* source;
        std::vector<int> types;
        const char* log;
    };
    // Each message's column is where the faulty token starts, not where the fault lies: in "
    // 1e+;" the bad character is the ";", yet the report says column 3. A token is still produced
    // with its usual kind, so parsing can continue.
    const Case cases[] = {
        {"019", {INT, END}, "a.zksl(1:1) error: unexpected digit in octal literal.\n"},
        {"x 0189", {ID, INT, END}, "a.zksl(1:3) error: unexpected digit in octal literal.\n"},
        {"1e", {FLT, END}, "a.zksl(1:1) error: unexpected character in floating point literal.\n"},
        {"  1e+;", {FLT, Token::TK_SEMICOLON, END},
         "a.zksl(1:3) error: unexpected character in floating point literal.\n"},
        // No compiler takes a hexadecimal prefix alone, in either case.
        {"0x", {INT, END}, "a.zksl(1:1) error: hexadecimal literal '0x' has no digits.\n"},
        {"a = 0X;", {ID, Token::TK_EQUAL, INT, Token::TK_SEMICOLON, END},
         "a.zksl(1:5) error: hexadecimal literal '0X' has no digits.\n"},
        {"0xg", {INT, ID, END}, "a.zksl(1:1) error: hexadecimal literal '0x' has no digits.\n"},
        {"struct S", {Token::TK_RESERVED, ID, END}, "a.zksl(1:1) error: 'struct' is a reserved word.\n"},
        {"\n Texture2D t", {Token::TK_RESERVED, ID, END}, "a.zksl(2:2) error: 'Texture2D' is a reserved word.\n"},
        {"uint4 inout", {340, 340, END},
         "a.zksl(1:1) error: 'uint4' is a reserved word.\na.zksl(1:7) error: 'inout' is a reserved word.\n"},
    };
    for (const Case& c : cases) {
        Log log;
        EXPECT_EQ(TypesOf(c.source, log), c.types) << c.source;
        EXPECT_STREQ(log.GetText(), c.log) << c.source;
        // has_errors must be set as well as the text written.
        EXPECT_TRUE(log.has_errors) << c.source;
    }
}

// Two hundred letters then " b": the first token keeps 128 letters and gets one message; the other
// 72 letters are still read and dropped, so "b" begins at column 202 (200 letters, a blank, then
// b).
TEST(Tokenizer, OverlongTokenIsCutOnceAndTheNextTokenIsNormal) {
    std::string source(200, 'a');
    source += " b";
    Log log;
    std::vector<Lexeme> lexemes = Tokenize(source.c_str(), log);
    // Three lexemes, the cut identifier, "b" and the end token, which shows that the dropped
    // letters did not start tokens of their own.
    ASSERT_EQ(lexemes.size(), 3u);
    EXPECT_EQ(lexemes[0].type, ID);
    EXPECT_EQ(lexemes[0].text, std::string(128, 'a'));
    EXPECT_EQ(lexemes[1].text, "b");
    EXPECT_EQ(lexemes[1].column, 202);
    EXPECT_STREQ(log.GetText(), "a.zksl(1:1) error: too many characters in token (maximum is 128).\n");

    // 128 characters exactly fit.
    Log quiet;
    // The boundary: exactly the maximum length is kept whole and produces no message.
    lexemes = Tokenize(std::string(128, 'z').c_str(), quiet);
    EXPECT_EQ(lexemes[0].text.size(), 128u);
    EXPECT_FALSE(quiet.has_messages);
}

// Columns count a tab as four; lines follow line feeds; a carriage return is
// a token of its own code that the grammar refuses.
TEST(Tokenizer, LocationsOfTokens) {
    struct Case {
        const char* source;
        int first_line;
        std::vector<std::pair<int, int>> locations;  // (line, column) up to and including the end
    };
    const Case cases[] = {
        {"", 1, {{1, 1}}},
        {"", 7, {{7, 1}}},
        {"a", 1, {{1, 1}, {1, 2}}},
        {"\ta", 1, {{1, 5}, {1, 6}}},
        {"\t\ta", 1, {{1, 9}, {1, 10}}},
        {" \t b\n\tc", 3, {{3, 7}, {4, 5}, {4, 6}}},
        {"a\r\nb", 1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"x\n\n  yy", 10, {{10, 1}, {12, 3}, {12, 5}}},
    };
    for (const Case& c : cases) {
        Log log;
        // The same file name for every case; only the first line changes.
        std::vector<Lexeme> lexemes = Tokenize(c.source, log, "a.zksl", c.first_line);
        std::vector<std::pair<int, int>> locations;
        for (const Lexeme& lexeme : lexemes) locations.push_back({lexeme.line, lexeme.column});
        EXPECT_EQ(locations, c.locations) << c.source;
    }
    Log log;
    EXPECT_EQ(TypesOf("a\r\nb", log), (std::vector<int>{ID, 13, ID, END}));
}

// A file instruction line names the file and line of the line after it;
// later messages carry them.
TEST(Tokenizer, FileInstructionsMoveFileAndLine) {
    struct Case {
        const char* source;
        const char* log;
    };
    // Each case puts a reserved word after the instruction, because its message is the only
    // visible trace of the file and line in force. With trailing words after the number the next
    // line becomes the number plus one, 6 here.
    const Case cases[] = {
        {"@f \"inc\" 1\nstruct", "inc(1:1) error: 'struct' is a reserved word.\n"},
        {"a\n@f \"lib/common.zksl\" 40\n\n  struct", "lib/common.zksl(41:3) error: 'struct' is a reserved word.\n"},
        {"@f \"x\" 5 trailing words\nstruct", "x(6:1) error: 'struct' is a reserved word.\n"},
        {"@f \"inc\" 1\na\n@f \"main\" 3\nstruct", "main(3:1) error: 'struct' is a reserved word.\n"},
        // A line number past any real count stops growing instead of overflowing.
        {"@f \"big\" 123456789012345678901\nstruct", "big(12345678:1) error: 'struct' is a reserved word.\n"},
        // "@" with anything else is dropped together with that character.
        {"@xstruct", "a.zksl(1:3) error: 'struct' is a reserved word.\n"},
    };
    for (const Case& c : cases) {
        // Only the log is checked; the tokens themselves are thrown away.
        Log log;
        Tokenize(c.source, log);
        EXPECT_STREQ(log.GetText(), c.log) << c.source;
    }
}

TEST(Tokenizer, FileInstructionNameHasNoLengthLimit) {
    // More than 300 characters, well past the 128-character token limit, must come through whole
    // in the message.
    std::string name = "shaders/" + std::string(300, 'd') + "/include.zksl";
    std::string source = "@f \"" + name + "\" 12\nstruct";
    Log log;
    std::vector<Lexeme> lexemes = Tokenize(source.c_str(), log);
    EXPECT_EQ(lexemes[0].type, Token::TK_RESERVED);
    EXPECT_EQ(lexemes[0].line, 12);
    EXPECT_EQ(std::string(log.GetText()), name + "(12:1) error: 'struct' is a reserved word.\n");
}

// A byte outside the language used to read as the end of input and cut the
// rest of the source away silently.
TEST(Tokenizer, BytesOutsideTheLanguageAreReportedNotTakenAsEnd) {
    Log log;
    // The two bytes outside the language are read one at a time, so each gets its own token, its
    // own message and its own column, 3 and 4.
    std::vector<Lexeme> lexemes = Tokenize("a \xC3\xA9 b", log);
    ASSERT_EQ(lexemes.size(), 5u);
    EXPECT_EQ(lexemes[1].type, 0xC3);
    EXPECT_EQ(lexemes[2].type, 0xA9);
    EXPECT_EQ(lexemes[3].text, "b");
    // No kind may be negative; the bytes must come through as their unsigned values.
    for (const Lexeme& lexeme : lexemes) EXPECT_GE(lexeme.type, 0);
    EXPECT_STREQ(log.GetText(),
                 "a.zksl(1:3) error: invalid character (code 195) in source.\n"
                 "a.zksl(1:4) error: invalid character (code 169) in source.\n");
    // Inside a string literal such bytes are text.
    Log quiet;
    lexemes = Tokenize("\"\xC3\xA9\"", quiet);
    EXPECT_EQ(lexemes[0].type, Token::TK_STRING_LITERAL);
    EXPECT_FALSE(quiet.has_messages);
}

TEST(Tokenizer, NulBytesInRawSourceAreReported) {
    struct Case {
        const char* bytes;
        int size;
        bool valid;
        const char* log;
    };
    const Case cases[] = {
        {"float a;\n", 9, true, ""},
        {"a\n\tb\0c\0", 8, false, "inc.zksl(6:6) error: invalid character (code 0) in source.\n"},
        {"\0", 1, false, "inc.zksl(5:1) error: invalid character (code 0) in source.\n"},
        {"", 0, true, ""},
    };
    for (const Case& c : cases) {
        Log log;
        EXPECT_EQ(Tokenizer::ValidateSourceBytes(log, "inc.zksl", c.bytes, c.size, 5), c.valid);
        EXPECT_STREQ(log.GetText(), c.log);
    }
}

TEST(Tokenizer, UnterminatedStringLiteralHasNoKind) {
    Log log;
    std::vector<Lexeme> lexemes = Tokenize("\"abc\nx", log);
    EXPECT_EQ(lexemes[0].type, Token::TK_UNSET);
    EXPECT_EQ(lexemes[0].text, "abc");
    EXPECT_EQ(lexemes[1].type, ID);
    EXPECT_EQ(lexemes[1].line, 2);
}

TEST(Tokenizer, BasicTypeOfAValueText) {
    struct Case {
        const char* text;
        ShaderTool::BasicType type;
    };
    // Only the first token counts: leading blanks are skipped and "junk" after the hexadecimal
    // value is ignored, while "-1" starts with a dash and so is not a literal.
    const Case cases[] = {
        {"1.5", ShaderTool::TYPE_FLOAT}, {"7", ShaderTool::TYPE_INT},   {"true", ShaderTool::TYPE_BOOL},
        {"false", ShaderTool::TYPE_BOOL}, {"abc", ShaderTool::TYPE_NONE}, {"\"abc\"", ShaderTool::TYPE_NONE},
        {"", ShaderTool::TYPE_NONE},      {"  0x10 junk", ShaderTool::TYPE_INT}, {"-1", ShaderTool::TYPE_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokenizer::EvaluateBasicTypeOfToken(nString(c.text)), c.type) << c.text;
}

// A translator driver is constructed during static initialisation, before
// main; tokenizing then must already find the keywords.
namespace {
struct TokenizedBeforeMain {
    // Runs before main, tokenizing "while" and keeping only its kind for the test below.
    TokenizedBeforeMain() {
        Log log;
        nString source("while");
        Tokenizer tokenizer(log, source);
        Token token;
        tokenizer.TokenizeNextInput(token);
        type = token.type;
    }
    int type;
};
TokenizedBeforeMain tokenized_before_main;
}  // namespace

TEST(Tokenizer, KeywordsWorkDuringStaticInitialisation) {
    EXPECT_EQ(tokenized_before_main.type, Token::TK_WHILE);
}

TEST(Tokenizer, KeywordMapHoldsWordsInOrder) {
    const nMap<Token::Type>& map = Tokenizer::ZKSLKeywordMap();
    // The three groups of words: keywords, the two boolean literals and the reserved words.
    ASSERT_EQ(map.Count(), 23 + 2 + 18);
    EXPECT_STREQ(map.EntryAt(0)->key.c_str(), "bool");
    EXPECT_EQ(map.Find("while")->value, Token::TK_WHILE);
    EXPECT_EQ(map.Find("uint4")->value, Token::TK_RESERVED);
    // Building another tokenizer does not fill it twice.
    Log log;
    Tokenizer again(log);
    // The constructor calls the initializer again, which must not add the words a second time.
    EXPECT_EQ(map.Count(), 43);
}
