/*
 * Splits source text into tokens one at a time, reporting lexical faults to a Log with the file,
 * line and column where the token began, and still producing a token so that parsing can go on.
 * TokenizeNextInput skips blanks and "@" instructions, marks the token's start, then hands the
 * first character to the string, number, identifier or symbol reader; each reader pulls further
 * characters from the stream, and most of them push back the one character they do not use. The
 * keyword table is built once, on first use, and every tokenizer shares it. Around this sit
 * helpers that reuse the tokenizer to classify or read literal texts, check raw bytes for NULs,
 * and remove comments without moving columns.
 */
#include "shadertool/frontend/tokenizer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace ShaderTool {

namespace {

struct KeywordEntry {
    const char* text;
    Token::Type type;
};

// The language's words in lookup order: keywords, the two boolean literals,
// then the reserved words that the grammar refuses.
const KeywordEntry kZKSLKeywords[] = {
    {"bool", Token::TK_BOOL},
    {"float", Token::TK_FLOAT},
    {"float2", Token::TK_FLOAT2},
    {"float2x2", Token::TK_FLOAT2X2},
    {"float3", Token::TK_FLOAT3},
    {"float3x3", Token::TK_FLOAT3X3},
    {"float4", Token::TK_FLOAT4},
    {"float4x4", Token::TK_FLOAT4X4},
    {"int", Token::TK_INT},
    {"int2", Token::TK_INT2},
    {"int3", Token::TK_INT3},
    {"int4", Token::TK_INT4},
    {"void", Token::TK_VOID},
    {"break", Token::TK_BREAK},
    {"const", Token::TK_CONST},
    {"continue", Token::TK_CONTINUE},
    {"discard", Token::TK_DISCARD},
    {"do", Token::TK_DO},
    {"else", Token::TK_ELSE},
    {"for", Token::TK_FOR},
    {"if", Token::TK_IF},
    {"return", Token::TK_RETURN},
    {"while", Token::TK_WHILE},
    {"true", Token::TK_BOOL_CONSTANT},
    {"false", Token::TK_BOOL_CONSTANT},
    {"bool2", Token::TK_RESERVED},
    {"bool3", Token::TK_RESERVED},
    {"bool4", Token::TK_RESERVED},
    {"case", Token::TK_RESERVED},
    {"default", Token::TK_RESERVED},
    {"in", Token::TK_RESERVED},
    {"inout", Token::TK_RESERVED},
    {"out", Token::TK_RESERVED},
    {"sample", Token::TK_RESERVED},
    {"struct", Token::TK_RESERVED},
    {"switch", Token::TK_RESERVED},
    {"Texture2D", Token::TK_RESERVED},
    {"Texture3D", Token::TK_RESERVED},
    {"TextureCube", Token::TK_RESERVED},
    {"uint", Token::TK_RESERVED},
    {"uint2", Token::TK_RESERVED},
    {"uint3", Token::TK_RESERVED},
    {"uint4", Token::TK_RESERVED},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Single characters that are tokens of their own.
struct SingleSymbol {
    char character;
    Token::Type type;
};

// Checked first in ProcessSymbol; these never combine with a following character, so "((" gives
// two tokens.
const SingleSymbol kSingleSymbols[] = {
    {'#', Token::TK_HASH},         {'(', Token::TK_LEFT_PARENTHESIS}, {')', Token::TK_RIGHT_PARENTHESIS},
    {',', Token::TK_COMMA},        {':', Token::TK_COLON},            {';', Token::TK_SEMICOLON},
    {'?', Token::TK_QUESTION},     {'[', Token::TK_LEFT_BRACKET},     {']', Token::TK_RIGHT_BRACKET},
    {'{', Token::TK_LEFT_BRACE},   {'}', Token::TK_RIGHT_BRACE},      {'~', Token::TK_TILDE},
};

// Symbols that may be followed by "=" (and some by themselves): the type
// alone, with "=", and doubled (TK_UNSET where doubling means nothing).
struct CompoundSymbol {
    char character;
    Token::Type alone;
    Token::Type with_equal;
    Token::Type doubled;
};

// "=" is tried before doubling, so "+=" wins over "++" and "a+++b" reads as "++" then "+". A
// doubled entry of TK_UNSET turns off doubling: "//" gives two slash tokens, so line comments have
// to be removed before tokenizing.
const CompoundSymbol kCompoundSymbols[] = {
    {'!', Token::TK_EXCLAMATION, Token::TK_NOT_EQUAL_OP, Token::TK_UNSET},
    {'%', Token::TK_PERCENT, Token::TK_ASSIGN_MODULO, Token::TK_UNSET},
    {'*', Token::TK_ASTERISK, Token::TK_ASSIGN_MULTIPLY, Token::TK_UNSET},
    {'/', Token::TK_SLASH, Token::TK_ASSIGN_DIVIDE, Token::TK_UNSET},
    {'=', Token::TK_EQUAL, Token::TK_EQUAL_OP, Token::TK_UNSET},
    {'^', Token::TK_CARET, Token::TK_ASSIGN_XOR, Token::TK_UNSET},
    {'&', Token::TK_AMPERSAND, Token::TK_ASSIGN_AND, Token::TK_LOGICAL_AND_OP},
    {'+', Token::TK_PLUS, Token::TK_ASSIGN_ADD, Token::TK_INCREASE_OP},
    {'-', Token::TK_DASH, Token::TK_ASSIGN_SUBTRACT, Token::TK_DECREASE_OP},
    {'|', Token::TK_VERTICAL_BAR, Token::TK_ASSIGN_OR, Token::TK_LOGICAL_OR_OP},
};

}  // namespace

const KeywordTable& Tokenizer::ZKSLKeywords() {
    // Built on first use and never destroyed, so that tokenizers made during
    // static initialisation or destroyed at exit find it intact.
    static KeywordTable* table = [] {
        // Words are added in table order; the keyword map test relies on this, expecting "bool" as
        // entry 0 and 43 entries in all.
        KeywordTable* keywords = new KeywordTable;
        for (const KeywordEntry& entry : kZKSLKeywords) keywords->Add(entry.text, entry.type);
        return keywords;
    }();
    return *table;
}

const nMap<Token::Type>& Tokenizer::ZKSLKeywordMap() { return ZKSLKeywords().map; }

// Only forces the table to be built; every constructor and source setter calls it, so the table
// exists before any look-up, and later calls find it already built.
void Tokenizer::InitializeZKSLKeywordMap() { (void)ZKSLKeywordMap(); }

Tokenizer::Tokenizer(Log& log_, const nString& source) : log(log_) {
    InitializeZKSLKeywordMap();
    stream.Initialize(source, 1, false);
}

Tokenizer::Tokenizer(Log& log_) : log(log_) { InitializeZKSLKeywordMap(); }

Tokenizer::~Tokenizer() = default;

void Tokenizer::Initialize(const ShaderSource& source, bool strip_comments) {
    InitializeZKSLKeywordMap();
    file_name = source.file;
    stream.Initialize(source.code, source.line, strip_comments);
    // Cleared so that HasReportedErrors reflects only the source set here.
    reported_errors = false;
}

void Tokenizer::SetSource(const char* name, const nString& code, int first_line) {
    InitializeZKSLKeywordMap();
    file_name = name;
    stream.Initialize(code, first_line, false);
    reported_errors = false;
}

void Tokenizer::Reset() {
    stream.Reset();
    // Back to the zero location that the next MarkTokenStart overwrites.
    location = {0, 0};
    reported_errors = false;
}

nMap<Token::Type>::Entry* Tokenizer::FindKeyword(const char* word) { return ZKSLKeywords().Find(word); }

bool Tokenizer::IsIdentifierCharacter(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

bool Tokenizer::IsWhitespaceCharacter(char c) { return c == '\t' || c == '\n' || c == ' '; }

// Consumes c only on a match; otherwise the character read is pushed back, which relies on the
// stream undoing the last character read.
bool Tokenizer::IsNextCharacter(char c) {
    if (GetCharacter() == c) return true;
    UngetCharacter();
    return false;
}

// The stored location also serves ReportError, so every message points at the token's first
// character: "  1e+;" reports column 3, not the ";".
void Tokenizer::MarkTokenStart(Token& token) {
    location.column = stream.GetReportedColumn();
    location.line = stream.line;
    token.location = location;
}

void Tokenizer::ReportError(const char* format, ...) {
    char stack[512];
    va_list args;
    va_start(args, format);
    // Messages up to the 512-byte stack buffer are formatted there; a longer one comes back in a
    // separate buffer that is freed below.
    char* message = nStringFormatDynamic(stack, sizeof stack, format, args);
    va_end(args);
    log.AddLocatedError(file_name.c_str(), location.line, location.column, "%s", message);
    if (message != stack) delete[] message;
    reported_errors = true;
}

// The text holds at most kMaximumLength characters plus its terminating NUL; further characters
// are still consumed but dropped, so a 200-letter word keeps 128 letters.
void Tokenizer::AppendCharacter(Token& token, char c) {
    if (token.length < Token::kMaximumLength) {
        token.text[token.length++] = c;
        token.text[token.length] = '\0';
        return;
    }
    // report_overlong makes the message appear once per token, however many characters are
    // dropped.
    if (report_overlong) {
        report_overlong = false;
        ReportError("too many characters in token (maximum is %i).", static_cast<int>(Token::kMaximumLength));
    }
}

// Clears the text and sets report-overlong for a new token.
static void BeginToken(Token& token) {
    token.length = 0;
    token.text[0] = '\0';
}

void Tokenizer::TokenizeNextInput(Token& token) {
    // The once-per-token overlong flag is rearmed here, at the start of every token; BeginToken
    // only clears the text.
    report_overlong = true;
    BeginToken(token);
    token.type = Token::TK_UNSET;
    MarkTokenStart(token);
    while (true) {
        if (stream.AtEnd()) {
            token.type = Token::TK_END;
            return;
        }
        char c = GetCharacter();
        // The start is marked again after each blank so the token's location is its first
        // non-blank character. A carriage return is not a blank here and becomes a token of its
        // own.
        if (c == ' ' || c == '\t' || c == '\n') {
            MarkTokenStart(token);
            continue;
        }
        if (c == '@') {
            // The instruction may change the file name and line, so the start is marked again
            // afterwards.
            ProcessInternalInstruction();
            MarkTokenStart(token);
            continue;
        }
        ProcessToken(token, c);
        return;
    }
}

void Tokenizer::ProcessToken(Token& token, char first) {
    if (first == '"')
        ProcessStringLiteral(token);
    else if (IsDigit(first))
        ProcessNumber(token, first);
    else if (IsLetter(first) || first == '_')
        ProcessIdentifier(token, first);
    else
        ProcessSymbol(token, first);
}

void Tokenizer::ProcessInternalInstruction() {
    if (stream.AtEnd()) return;
    // Only "f" starts an instruction; any other character after "@" is consumed and dropped, so
    // "@xstruct" puts struct at column 3.
    if (GetCharacter() == 'f') ProcessFileInstruction();
}

void Tokenizer::SkipCharactersUntilTerminator(char& c) {
    do {
        // Stops after reading a line feed or NUL, leaving it in c.
        c = GetCharacter();
    } while (c != '\n' && c != '\0');
}

// Characters after the opening quote up to the closing one. A line feed or
// the end of the text ends the literal without a kind.
void Tokenizer::ProcessStringLiteral(Token& token) {
    while (true) {
        char c = GetCharacter();
        if (c == '"') {
            token.type = Token::TK_STRING_LITERAL;
            return;
        }
        // A line feed or NUL ends the literal without a kind and is consumed; the text read so far
        // stays in the token.
        if (c == '\n' || c == '\0') return;
        AppendCharacter(token, c);
    }
}

void Tokenizer::ProcessNumber(Token& token, char first) {
    AppendCharacter(token, first);
    char c = GetCharacter();
    // Decimal: "12.5" collects "12", then the "." sends the rest to ProcessFloat.
    if (first != '0') {
        while (IsDigit(c)) {
            AppendCharacter(token, c);
            c = GetCharacter();
        }
        if (c == '.' || c == 'e' || c == 'E') return ProcessFloat(token, c);
        // The character after the digits is pushed back, so in "5f" the "f" starts the next token.
        UngetCharacter();
        token.type = Token::TK_INT_CONSTANT;
        return;
    }
    if (c == 'x' || c == 'X') {
        AppendCharacter(token, c);
        int digits = 0;
        // digits counts only hexadecimal digits after the prefix; the first non-digit read ends
        // the loop and is pushed back, so "0xg" gives "0x" with a message, then the identifier
        // "g".
        for (c = GetCharacter(); IsHexDigit(c); c = GetCharacter(), ++digits) AppendCharacter(token, c);
        UngetCharacter();
        token.type = Token::TK_INT_CONSTANT;
        // No target's compiler takes a prefix without digits.
        if (digits == 0) ReportError("hexadecimal literal '%s' has no digits.", token.text);
        return;
    }
    // Octal. Once an 8 or 9 has come, only 8s and 9s continue the literal.
    bool bad = false;
    // Worked example "01787": "1" and "7" are octal, "8" sets bad, the next "7" fails both tests,
    // so the token is "0178" with a message and "7" starts a new integer.
    while ((!bad && IsOctalDigit(c)) || c == '8' || c == '9') {
        if (c == '8' || c == '9') bad = true;
        AppendCharacter(token, c);
        c = GetCharacter();
    }
    // A "." or exponent turns even a faulty octal run into a float without a message, as in
    // "019.5" and "09e1".
    if (c == '.' || c == 'e' || c == 'E') return ProcessFloat(token, c);
    UngetCharacter();
    token.type = Token::TK_INT_CONSTANT;
    if (bad) ReportError("unexpected digit in octal literal.");
}

// Entered with c, already read, being ".", "e" or "E".
void Tokenizer::ProcessFloat(Token& token, char c) {
    if (c == '.') {
        AppendCharacter(token, c);
        for (c = GetCharacter(); IsDigit(c); c = GetCharacter()) AppendCharacter(token, c);
    }
    if (c == 'e' || c == 'E') {
        AppendCharacter(token, c);
        c = GetCharacter();
        if (c == '+' || c == '-') {
            AppendCharacter(token, c);
            c = GetCharacter();
        }
        // The token stays a float with the text read so far: "1e" gives "1e" and one message.
        if (!IsDigit(c)) ReportError("unexpected character in floating point literal.");
        for (; IsDigit(c); c = GetCharacter()) AppendCharacter(token, c);
    }
    // A suffix is taken only here, so it marks floats alone.
    if (c == 'f' || c == 'F')
        AppendCharacter(token, c);
    else
        UngetCharacter();
    token.type = Token::TK_FLOAT_CONSTANT;
}

void Tokenizer::ProcessIdentifier(Token& token, char first) {
    AppendCharacter(token, first);
    char c = GetCharacter();
    for (; IsIdentifierCharacter(c); c = GetCharacter()) AppendCharacter(token, c);
    UngetCharacter();
    // The look-up uses the whole word, so "float4x4" is one keyword while "Struct" stays an
    // identifier.
    nMap<Token::Type>::Entry* keyword = FindKeyword(token.text);
    if (!keyword) {
        token.type = Token::TK_IDENTIFIER;
        return;
    }
    token.type = keyword->value;
    // The reserved word keeps its kind and text; the message is the only difference from a
    // keyword.
    if (token.type == Token::TK_RESERVED) ReportError("'%s' is a reserved word.", token.text);
}

void Tokenizer::ProcessSymbol(Token& token, char first) {
    AppendCharacter(token, first);
    for (const SingleSymbol& symbol : kSingleSymbols) {
        if (symbol.character == first) {
            token.type = symbol.type;
            return;
        }
    }
    for (const CompoundSymbol& symbol : kCompoundSymbols) {
        if (symbol.character != first) continue;
        if (IsNextCharacter('=')) {
            AppendCharacter(token, '=');
            token.type = symbol.with_equal;
        } else if (symbol.doubled != Token::TK_UNSET && IsNextCharacter(first)) {
            AppendCharacter(token, first);
            token.type = symbol.doubled;
        } else {
            token.type = symbol.alone;
        }
        return;
    }
    // Angle brackets are handled apart since they have four forms: "<", "<=", "<<" and "<<=";
    // ">>=b>>c>d>=e" reads as ">>=", ">>", ">", ">=".
    if (first == '<' || first == '>') {
        bool less = first == '<';
        if (IsNextCharacter('=')) {
            AppendCharacter(token, '=');
            token.type = less ? Token::TK_LESS_THAN_EQUAL_OP : Token::TK_GREATER_THAN_EQUAL_OP;
        } else if (IsNextCharacter(first)) {
            AppendCharacter(token, first);
            if (IsNextCharacter('=')) {
                AppendCharacter(token, '=');
                token.type = less ? Token::TK_ASSIGN_LEFT_SHIFT : Token::TK_ASSIGN_RIGHT_SHIFT;
            } else {
                token.type = less ? Token::TK_LEFT_SHIFT_OP : Token::TK_RIGHT_SHIFT_OP;
            }
        } else {
            token.type = less ? Token::TK_LEFT_CHEVRON : Token::TK_RIGHT_CHEVRON;
        }
        return;
    }
    if (first == '.') {
        // A peek: the character is read and pushed straight back, so ".x" still reads x as the
        // next token.
        char next = GetCharacter();
        UngetCharacter();
        if (IsDigit(next)) {
            // The "." was already appended at the top and ProcessFloat appends it again, so the
            // text is cleared first; without this ".5" would read as "..5".
            BeginToken(token);
            return ProcessFloat(token, '.');
        }
        token.type = Token::TK_PERIOD;
        return;
    }
    unsigned char code = static_cast<unsigned char>(first);
    // Bytes from 128 up, and NUL, get a message; any other unlisted character becomes a token of
    // its own code with no message.
    if (code >= 128 || code == 0) {
        // Outside the language. Taken as a signed character such a byte (or
        // a NUL) would read as the end of input and silently cut the source;
        // it is reported, and its token is one that no grammar accepts.
        ReportError("invalid character (code %i) in source.", static_cast<int>(code));
        // A NUL gets TK_UNSET rather than a kind of code 0.
        token.type = code ? static_cast<Token::Type>(code) : Token::TK_UNSET;
        return;
    }
    // Any other character is a token of its own code, which the grammar
    // refuses.
    token.type = static_cast<Token::Type>(code);
}

// After "@f": a blank, the quoted file name, a blank and a line number; the
// next line is that line of that file. The name is read without the token
// length limit, since paths are often longer.
void Tokenizer::ProcessFileInstruction() {
    // The blank and the quote are taken on trust, without checking what they are.
    GetCharacter();  // the blank
    GetCharacter();  // the opening quote
    nArray<char> name;
    char c = GetCharacter();
    // The name grows in an array with no length limit, ending at the closing quote, a line feed or
    // NUL.
    for (; c != '"' && c != '\n' && c != '\0'; c = GetCharacter()) name.InsertLast(c);
    name.InsertLast('\0');
    // The file name changes even when the name has no closing quote.
    file_name = name.items;
    if (c != '"') return;  // an unterminated name ends the instruction

    GetCharacter();  // the blank
    // Digits past any real line count are read but not added, so the number
    // cannot overflow.
    const int kLargestLine = 99999999;
    int number = 0;
    // Digits are added only while number is at most 9999999, so it never exceeds 99999999;
    // "123456789012345678901" stops at 12345678 and reads the remaining digits without adding
    // them.
    for (c = GetCharacter(); IsDigit(c); c = GetCharacter())
        if (number <= kLargestLine / 10) number = number * 10 + (c - '0');
    if (c == '\n') {
        stream.line = number;
        return;
    }
    SkipCharactersUntilTerminator(c);
    stream.line = number + 1;
}

bool Tokenizer::ValidateSourceBytes(Log& log, const char* file_name, const char* bytes, int size, int first_line) {
    int line = first_line;
    int column = 1;
    for (int i = 0; bytes && i < size; ++i) {
        char c = bytes[i];
        if (c == '\0') {
            log.AddLocatedError(file_name, line, column, "invalid character (code 0) in source.");
            return false;
        }
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            column += c == '\t' ? 4 : 1;
        }
    }
    return true;
}

BasicType Tokenizer::EvaluateBasicTypeOfToken(const nString& text) {
    Log scratch;
    // Only the first token decides, and its messages go to a scratch log: "  0x10 junk" is an
    // integer, while "-1" starts with a dash and gives TYPE_NONE.
    Tokenizer tokenizer(scratch, text);
    Token token;
    tokenizer.TokenizeNextInput(token);
    switch (token.type) {
    case Token::TK_BOOL_CONSTANT: return TYPE_BOOL;
    case Token::TK_FLOAT_CONSTANT: return TYPE_FLOAT;
    case Token::TK_INT_CONSTANT: return TYPE_INT;
    default: return TYPE_NONE;
    }
}

// Base 0 takes the prefixes as C does and as the targets' compilers do.
IntLiteralValue ReadIntLiteral(const char* text) {
    IntLiteralValue result;
    // A null text gives the default-constructed value.
    if (!text) return result;
    errno = 0;
    // Base 0 reads "0x1F" as 31 and "017" as 15.
    unsigned long long value = std::strtoull(text, nullptr, 0);
    // Overflow saturates to UINT64_MAX; bits keeps the low 32 bits, so "0x100000001" has bits 1.
    result.value = errno == ERANGE ? UINT64_MAX : static_cast<uint64_t>(value);
    result.bits = static_cast<uint32_t>(result.value);
    return result;
}

int LiteralValue::WrappedInt() const {
    // Negation is done in unsigned 32-bit arithmetic: bits 5 with negative set become 0xFFFFFFFB,
    // read as -5, and bits 0x80000000 stay 0x80000000, the lowest int.
    uint32_t bits = negative ? 0u - int_value.bits : int_value.bits;
    return static_cast<int>(bits);
}

// Read with the code's own tokenizer, so that a value is a literal exactly
// where the code would take it for one.
LiteralValue ReadLiteralValue(const char* text) {
    LiteralValue result;
    // A null text reads as empty and yields the default-constructed result.
    nString source(text ? text : "");
    Log scratch;
    Tokenizer tokenizer(scratch, source);
    Token token;
    tokenizer.TokenizeNextInput(token);
    if (token.type == Token::TK_DASH) {
        Token number;
        tokenizer.TokenizeNextInput(number);
        // The number must start exactly one column after the dash on the same line, so "-5" is a
        // literal but "- 5" is not.
        bool adjacent = number.location.line == token.location.line &&
                        number.location.column == token.location.column + 1;
        if (!adjacent || (number.type != Token::TK_INT_CONSTANT && number.type != Token::TK_FLOAT_CONSTANT))
            return result;
        result.negative = true;
        // The number replaces the dash so the switch below reads its kind and text.
        token = number;
    }
    switch (token.type) {
    case Token::TK_BOOL_CONSTANT:
        result.kind = TYPE_BOOL;
        result.bool_value = std::strcmp(token.text, "true") == 0;
        break;
    case Token::TK_INT_CONSTANT:
        result.kind = TYPE_INT;
        result.int_value = ReadIntLiteral(token.text);
        break;
    case Token::TK_FLOAT_CONSTANT:
        result.kind = TYPE_FLOAT;
        result.float_value = std::strtod(token.text, nullptr);
        // Floats are negated here; integers keep their magnitude and the negative flag, which
        // WrappedInt applies.
        if (result.negative) result.float_value = -result.float_value;
        break;
    default: return result;
    }
    Token next;
    tokenizer.TokenizeNextInput(next);
    // Whole only if nothing follows and no message was raised: "1.5f" is whole, while "1 2" and
    // "1e" are not.
    result.is_whole = next.type == Token::TK_END && !tokenizer.HasReportedErrors();
    return result;
}

// Comment removal that keeps every line feed: a comment's characters become
// blanks (tabs kept) so later columns on the line stay where they were, and
// carriage returns are dropped everywhere.
nString Tokenizer::StripComments(const char* text) {
    if (!text) return nString("");
    size_t length = strlen(text);
    // Every input character gives at most one output character, so length + 1 bytes always
    // suffice.
    char* out = static_cast<char*>(malloc(length + 1));
    if (!out) return nString("");
    size_t o = 0;
    size_t i = 0;
    while (i < length) {
        char c = text[i];
        // Carriage returns are dropped outside comments too, so CR-LF text reaches the tokenizer
        // as plain line feeds.
        if (c == '\r') {
            ++i;
        } else if (c == '/' && text[i + 1] == '/') {
            out[o++] = ' ';
            out[o++] = ' ';
            // Only the two slashes become blanks; the rest of the line is skipped, and the line
            // feed is left for the main loop to copy.
            for (i += 2; i < length && text[i] != '\n'; ++i) {
            }
        } else if (c == '/' && text[i + 1] == '*') {
            out[o++] = ' ';
            out[o++] = ' ';
            // An unclosed block comment runs to the end of the text, keeping only its tabs and
            // line feeds.
            for (i += 2; i < length; ++i) {
                if (text[i] == '*' && text[i + 1] == '/') {
                    out[o++] = ' ';
                    out[o++] = ' ';
                    i += 2;
                    break;
                }
                if (text[i] == '\t' || text[i] == '\n')
                    out[o++] = text[i];
                else if (text[i] != '\r')
                    out[o++] = ' ';
            }
        } else {
            out[o++] = c;
            ++i;
        }
    }
    out[o] = '\0';
    nString stripped(out);
    free(out);
    return stripped;
}

}  // namespace ShaderTool
