/*
 * Reads a Shader XML, from a file through the database manager or from text in memory, into
 * shader_info. ReadShaderXML walks the sections in a fixed order: info, general constants, vertex
 * input, vertex constants, vertex output, pixel constants, pixel textures, pixel output and
 * sources. It stops at the first section that fails, but within a section every node is read so
 * that each fault is logged. General constants come before the constant arrays because a
 * constant's count may name one. For inline sources, a scan of the raw file text finds the line on
 * which each character data section begins and any NUL byte inside it, since the data model gives
 * no line numbers. The database pointer and the raw text are held only while one read runs.
 */
#include "shadertool/shader_xml/shader_reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/base/nbytebuffer.h"
#include "engine/runtime/zekar.h"
#include "engine/storage/database_manager.h"
#include "engine/datamodel/datamodel.h"
#include "engine/storage/filesystem_api.h"
#include "shadertool/frontend/preprocessor.h"
#include "shadertool/frontend/tokenizer.h"
#include "shadertool/shader_xml/shader_xml_words.h"

namespace ShaderTool {

using InnerZK::DMArray;
using InnerZK::DMDatabase;
using InnerZK::DMNode;

namespace {

// The value of a word of the table into `value`; false (value unchanged)
// for an unknown or missing word.
bool FindWordValue(const ShaderXMLWord* table, int count, const char* name, int& value) {
    const ShaderXMLWord* word = FindShaderXMLWord(table, count, name);
    if (!word) return false;
    value = word->value;
    return true;
}

// A missing node reads as a missing attribute, so callers test one null in place of two.
const char* NodeValue(DMNode* node, const char* key) { return node ? node->GetValue(key) : nullptr; }

bool IsDecimalDigits(const char* text) {
    // Null and "" are not digits, so an empty count attribute goes on to the constant-name lookup
    // in ReadConstantVariableCount.
    if (!text || !*text) return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

// A count, or 0 when it is not a positive number whose byte size (at most
// 64 per element) fits an int.
int ValidCount(long long value) {
    // The bound keeps count times the 64-byte matrix element of ReadConstantVariable inside int:
    // INT_MAX / 64 is 33554431, so 33554431 passes and 33554432 gives 0, as do 0 and any negative
    // value.
    return value < 1 || value > INT_MAX / 64 ? 0 : static_cast<int>(value);
}

// Digits written as the count itself read as decimal, as atoi reads them.
int ParseDecimalCount(const char* text) {
    // "010" reads as 10, not octal 8. A digit string too long for long long saturates in strtoll,
    // and ValidCount turns that into 0.
    return ValidCount(std::strtoll(text, nullptr, 10));
}

nString DirectoryOf(const char* path) {
    // Only "/" separates directories here. The kept directory ends with its slash ("shaders/a.xml"
    // gives "shaders/"), so it can be joined directly to a relative name; a path without a slash
    // gives "".
    const char* slash = std::strrchr(path, '/');
    // Nothing before the only "/" (a path like "/file.xml") gives no directory.
    if (!slash || slash == path) return nString("");
    return nString(path).Substring(0, static_cast<int>(slash - path) + 1);
}

// ---------------------------------------------------------------------------
// Raw scan for the lines of the sources' character data sections.

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// Offsets of a character data section's content in the raw text, from its
// first character to its "]]>"; -1 for a node without a section.
struct SourceSection {
    // Offset of the first content character, just past "<![CDATA[".
    int start;
    // Offset of the section's "]]>", or of the text's end when there is none.
    int end;
};

// The first occurrence of a pattern at or after a point, for scans whose
// points only move forward: an answer is reused while it still lies ahead,
// so a scan over many nodes reads the text once instead of once per node.
class ForwardSearch {
public:
    explicit ForwardSearch(const char* pattern) : pattern(pattern) {}
    const char* From(const char* p) {
        // A search runs again on first use, when p moves back before the last search, or when p
        // has passed the stored match. Example: "-->" found at 100; From(40) and From(90) reuse
        // 100, From(101) searches anew. A null result is reused for any later p, since nothing
        // follows there either.
        if (!searched_from || p < searched_from || (found && p > found)) {
            searched_from = p;
            found = std::strstr(p, pattern);
        }
        return found;
    }

private:
    const char* pattern;
    const char* searched_from = nullptr;
    const char* found = nullptr;
};

// True when p lies inside a comment: a "-->" follows it with no "<!--" first.
bool IsInsideComment(const char* p, ForwardSearch& closes, ForwardSearch& opens) {
    // Only the nearest "-->" ahead matters: when a "<!--" comes before it, p lies between
    // comments.
    const char* close = closes.From(p);
    if (!close) return false;
    const char* open = opens.From(p);
    // With no "<!--" ahead, the "-->" can only close a comment that p is in.
    return !open || open > close;
}

const char* FindSourcesArray(const char* text) {
    ForwardSearch closes("-->");
    ForwardSearch opens("<!--");
    // The id must be the first attribute, written with double quotes and with blanks allowed
    // around "="; 6 skips "<array". A match inside a comment is passed over and the search goes
    // on.
    for (const char* p = std::strstr(text, "<array"); p; p = std::strstr(p + 1, "<array")) {
        const char* q = SkipBlanks(p + 6);
        if (std::strncmp(q, "id", 2) != 0) continue;
        q = SkipBlanks(q + 2);
        if (*q != '=') continue;
        q = SkipBlanks(q + 1);
        if (std::strncmp(q, "\"sources\"", 9) != 0) continue;
        if (IsInsideComment(p, closes, opens)) continue;
        return p;
    }
    return nullptr;
}

int CountLineFeeds(const char* from, const char* to) {
    int count = 0;
    // Counts over the half-open range [from, to).
    for (const char* p = from; p < to; ++p) {
        if (*p == '\n') ++count;
    }
    return count;
}

// For each node of the sources array in the raw text: the line on which its
// character data section begins (1 without one), and the section's span.
void RecordSourceLines(const char* text, nArray<int>& lines, nArray<SourceSection>& sections) {
    const char* array = FindSourcesArray(text);
    if (!array) return;
    // With no "</array" the nodes are taken up to the end of the text.
    const char* array_end = std::strstr(array, "</array");
    ForwardSearch closes("-->");
    ForwardSearch opens("<!--");
    ForwardSearch empty_ends("/>");
    ForwardSearch node_ends("</node");
    ForwardSearch section_starts("<![CDATA[");
    ForwardSearch section_ends("]]>");
    // Line feeds are counted only from the last section reached, so the whole text is walked once
    // rather than from its start for each node.
    const char* counted_to = text;
    int line = 1;
    for (const char* node = std::strstr(array, "<node"); node && (!array_end || node < array_end);
         node = std::strstr(node + 1, "<node")) {
        if (IsInsideComment(node, closes, opens)) continue;
        // A node ends at the first "/>" after it, or, when there is none, at the first "</node"; a
        // section counts as the node's own only when it starts at or before that end.
        const char* node_end = empty_ends.From(node);
        if (!node_end) node_end = node_ends.From(node);
        const char* section = section_starts.From(node);
        SourceSection span = {-1, -1};
        if (section && node_end && section <= node_end) {
            line += CountLineFeeds(counted_to, section);
            counted_to = section;
            // The line of "<![CDATA[" itself: the code starts right after it, on the same line.
            lines.InsertLast(line);
            const char* content = section + 9;
            const char* end = section_ends.From(content);
            span.start = static_cast<int>(content - text);
            // An unclosed section runs to the end of the text.
            span.end = end ? static_cast<int>(end - text) : span.start + static_cast<int>(std::strlen(content));
        } else {
            // One entry per node either way, so the lists line up with node positions, which is
            // how ReadSource looks them up.
            lines.InsertLast(1);
        }
        sections.InsertLast(span);
    }
}

// Line and column (a tab counts four) of a byte of the raw text.
SourceLocation LocateByte(const char* text, int offset) {
    SourceLocation location = {1, 1};
    // Bytes are counted, and a tab adds 4 rather than moving to a tab stop: "\tx" puts x at column
    // 5.
    for (int i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++location.line;
            location.column = 1;
        } else {
            location.column += text[i] == '\t' ? 4 : 1;
        }
    }
    return location;
}

// Drops the blank lines before the first line that holds a visible
// character; returns the number of line feeds dropped.
int RemoveLeadingBlankLines(nString& code) {
    const char* text = code.c_str();
    const char* line_start = text;
    int removed = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            ++removed;
            line_start = p + 1;
        } else if (static_cast<unsigned char>(*p) > ' ') {
            break;
        }
    }
    // Only whole lines go: line_start sits just past the last line feed, so "\n  \n  x" becomes "
    // x" and 2 is returned. Text with no visible character keeps only what follows its last line
    // feed.
    if (line_start != text) code = nString(line_start);
    return removed;
}

}  // namespace

Type GetVariableType(const char* name, bool is_constant, int count) {
    Type type;
    // A null or unknown name leaves the type's basic, vector and matrix parts as Type() sets them;
    // callers test basic_type for that.
    for (int i = 0; i < kVariableTypeCount; ++i) {
        const VariableTypeWord& entry = kVariableTypes[i];
        if (name && std::strcmp(entry.name, name) == 0) {
            type.basic_type = entry.basic_type;
            type.vector_size = entry.vector_size;
            type.matrix_size = entry.matrix_size;
            break;
        }
    }
    // A count of 1 means a single value (array size 0); any other count, 0 or negative included,
    // is stored as the array size.
    type.array_size = count != 1 ? count : 0;
    if (is_constant) type.qualifier |= QUALIFIER_CONST;
    type.texture_kind = TEXTURE_NONE;
    return type;
}

ShaderReader::ShaderReader(Log& log_) : log(log_) {}

void ShaderReader::Reset() {
    // The tags are set again to "" after the reset. Only the count of the line list is zeroed, and
    // the path and the NUL locations are left as they were.
    shader_info = ShaderInfo();
    shader_info.tags = "";
    source_line_numbers.count = 0;
    directory = "";
}

bool ShaderReader::ReadShaderXMLFromFile(const char* file_path, bool release_cached, bool skip_sources) {
    // A null path is read as "", which the database manager then reports as missing.
    if (!file_path) file_path = "";
    // Releasing the cached database makes GetDatabase read the file again.
    if (release_cached) zk_dman.ReleaseDatabase(file_path);
    // The load keeps the text it read, so that the source lines are found
    // without reading the file again.
    database = zk_dman.GetDatabase(file_path, true);
    if (!database) {
        log.AddError("file does not exist.");
        return false;
    }
    // An unreadable file or broken XML arrives as an empty database, which
    // would otherwise pass as a file that is not a Shader XML. The XML
    // reader's own words (the file, the line and the reason) come first:
    // its popups are dropped below the log level.
    if (database->load_failed) {
        log.AppendText(database->load_messages.c_str());
        log.AddError("failed to read Shader XML file '%s'.", file_path);
        database = nullptr;
        return false;
    }
    // Assigning path while file_path points into path would pull the text out from under it, so a
    // copy is taken first.
    nString owned(file_path);  // the caller's text may be our own path
    path = owned;
    directory = DirectoryOf(owned.c_str());
    // The raw text lets GetSourceLineNumbers skip reading the file a second time.
    database->TakeRawText(file_text);
    bool result = ReadShaderXML(skip_sources);
    // Cleared so that a later read cannot find this file's text; the database stays with the
    // manager, and the pointer is dropped.
    file_text.count = 0;
    database = nullptr;
    // The modification time is stored only after a successful read, and only when the file system
    // gives its info.
    if (result) {
        zk_file_info_t file_info;
        if (zk->file_system->ZK_FileSystem_GetFileInfo(path.c_str(), &file_info)) {
            shader_info.time_modified = file_info.modification_time;
        }
    }
    return result;
}

bool ShaderReader::ReadShaderXMLFromMemory(const char* text, bool skip_sources) {
    if (!text) text = "";
    path = "";
    directory = "";
    DMDatabase temporary;
    nByteBuffer buffer;
    // Only the text up to its first NUL is passed on, since the length comes from strlen.
    buffer.SetExternal(reinterpret_cast<uint8_t*>(const_cast<char*>(text)), static_cast<int>(std::strlen(text)));
    if (!temporary.LoadFromBufferXML(&buffer)) {
        log.AppendText(temporary.load_messages.c_str());
        log.AddError("failed to read Shader XML text.");
        return false;
    }
    database = &temporary;
    bool result = ReadShaderXML(skip_sources);
    // The database lives on this stack frame, so the pointer must not outlive the call.
    database = nullptr;
    return result;
}

bool ShaderReader::ReadShaderXML(bool skip_sources) {
    if (!ReadInfo()) return false;
    // ReadInfo refuses a version of 0 once it has read one, so a version of 0 passes here only
    // when it had no info array to read. The read then ends as a success with nothing more taken.
    if (shader_info.version == 0) return true;
    // Must come before ReadConstants, whose counts may name a general constant.
    if (!ReadGeneralConstants(nullptr)) return false;
    if (!ReadVertexInput()) return false;
    if (!ReadConstants(ARRAY_VERTEX_CONSTANTS, shader_info.vertex_constants)) return false;
    if (!ReadVertexOutput()) return false;
    if (!ReadConstants(ARRAY_PIXEL_CONSTANTS, shader_info.pixel_constants)) return false;
    if (!ReadPixelTextures()) return false;
    if (!ReadPixelOutput()) return false;
    // Every section but the sources has been read, and none of the raw-text work is done.
    if (skip_sources) return true;
    return ReadSources();
}

uint32_t ShaderReader::GetTimeModified() {
    zk_file_info_t file_info;
    // Returns 0, leaving the stored time as it was, when the file system gives no info for the
    // path; an empty path from a memory read is one such case.
    if (!zk->file_system->ZK_FileSystem_GetFileInfo(path.c_str(), &file_info)) return 0;
    shader_info.time_modified = file_info.modification_time;
    return shader_info.time_modified;
}

DMArray* ShaderReader::GetXMLArray(ShaderXMLArray which) {
    const char* name = kShaderXMLArrays[which].name;
    bool required = kShaderXMLArrays[which].required;
    // The first array with a matching id wins. A null database gives no array.
    for (int i = 0; database && i < database->GetNumberOfArrays(); ++i) {
        DMArray* array = database->GetArrayByIndex(i);
        if (array->id && std::strcmp(array->id, name) == 0) return array;
    }
    // A missing optional array returns null with no message, and the callers treat it as empty.
    if (required) log.AddError("required array '%s' does not exist.", name);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Info

uint32_t ShaderReader::ReadVersion(DMArray* info) {
    const char* version = info->GetNodeValue(kShaderXMLInfoEntries[INFO_VERSION], "value");
    const char* revision = info->GetNodeValue(kShaderXMLInfoEntries[INFO_REVISION], "value");
    // Decimal as atoi reads it, without its undefined result on overflow.
    uint32_t major = version ? static_cast<uint32_t>(std::strtoll(version, nullptr, 10)) : 0;
    uint32_t minor = revision ? static_cast<uint32_t>(std::strtoll(revision, nullptr, 10)) : 0;
    // Major in the high 16 bits and minor in the low 16: version "2" and revision "2" give
    // 0x20002.
    return (major << 16) | minor;
}

bool ShaderReader::ValidateVersion() {
    // Only versions above 2.1 pass: 2.1 is 0x20001 and is refused, while 2.2 (0x20002) and 3.0
    // (0x30000) pass.
    if (shader_info.version > 0x20001) return true;
    log.AddError("file is of invalid version.");
    return false;
}

bool ShaderReader::ReadInfo() {
    DMArray* info = GetXMLArray(ARRAY_INFO);
    if (!info) return true;
    shader_info.version = ReadVersion(info);
    // A bad version does not stop the read, so faults in the tags and targets are also logged.
    bool ok = ValidateVersion();
    if (const char* tags = info->GetNodeValue(kShaderXMLInfoEntries[INFO_TAGS], "value")) shader_info.tags = tags;
    // A target node takes precedence, and the feature level is then not read at all.
    if (DMNode* target = info->GetNodeById(kShaderXMLInfoEntries[INFO_TARGET])) {
        shader_info.targets = GetSourceTargetIds(target->GetValue("value"));
        if (shader_info.targets == 0) {
            log.AddError("info array has invalid target(s).");
            ok = false;
        }
        return ok;
    }
    const char* level = info->GetNodeValue(kShaderXMLInfoEntries[INFO_FEATURE_LEVEL], "value");
    if (!level) {
        // With neither a target nor a feature level, every target is chosen.
        shader_info.targets = ALL_TARGETS;
    } else if (!FindWordValue(kFeatureLevels, kFeatureLevelCount, level, shader_info.targets)) {
        log.AddError("info array has invalid feature level.");
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Identifiers

bool ShaderReader::ValidateID(DMNode* node, const char* what, nString& id) {
    const char* text = NodeValue(node, "id");
    // The id is set even on failure ("" when missing), so later messages that print it still have
    // a text.
    id = text ? text : "";
    if (!text) {
        log.AddError("%s does not have 'id' attribute.", what);
        return false;
    }
    // Only a leading underscore is refused; an empty id passes, since its first byte is the
    // terminator.
    if (text[0] == '_') {
        log.AddError("%s id starts with an underscore.", what);
        return false;
    }
    return true;
}

bool ShaderReader::ValidateConstantID(DMNode* node, const char* array_name, nString& id) {
    const char* text = NodeValue(node, "id");
    id = text ? text : "";
    if (!text) {
        log.AddError("constant variable (%s) does not have 'id' attribute.", array_name);
        return false;
    }
    if (text[0] == '_') {
        log.AddError("constant variable (%s) id starts with an underscore.", array_name);
        return false;
    }
    return true;
}

static unsigned HashId(const nString& id) { return NameIndex::Hash(id.c_str(), strlen(id.c_str())); }

template <class T>
void ShaderReader::IndexIds(const nArray<T>& list, NameIndex& ids) {
    // Rebuilt from what the list already holds, so that new nodes are checked against earlier
    // entries. Of two equal ids only the first index goes in.
    ids.Clear();
    for (int i = 0; i < list.Count(); ++i)
        if (!ArrayContainsItem(list, ids, list[i].id)) ids.Insert(HashId(list[i].id), i);
}

template <class T>
bool ShaderReader::ArrayContainsItem(const nArray<T>& list, const NameIndex& ids, const nString& id) {
    // A hash match is confirmed by comparing the ids, so colliding hashes do not count as
    // duplicates.
    return ids.Find(HashId(id), [&](int i) { return list[i].id == id; }) >= 0;
}

// After the first refused node of a list no node is appended, but every
// node is still read so that its faults are reported.
template <class T>
bool ShaderReader::AppendUnique(nArray<T>& list, NameIndex& ids, const T& item, bool accepted, bool& all_accepted,
                                const char* what) {
    // A node refused for its own faults is not checked for duplicates. With nodes A, a bad B, then
    // C, C is checked only against A, is not appended, and the list ends as [A].
    if (accepted && ArrayContainsItem(list, ids, item.id)) {
        log.AddError("%s with name '%s' already exists.", what, item.id.c_str());
        accepted = false;
    }
    if (!accepted) all_accepted = false;
    if (all_accepted) {
        list.InsertLast(item);
        ids.Insert(HashId(item.id), list.Count() - 1);
    }
    return accepted;
}

// ---------------------------------------------------------------------------
// General constants

bool ShaderReader::ReadGeneralConstants(DMArray* included) {
    DMArray* array = included ? included : GetXMLArray(ARRAY_CONSTANTS);
    if (!array) return true;
    bool ok = true;
    for (int i = 0; i < array->GetNumberOfNodes(); ++i) {
        // Every node is read even after a failure, so that each fault is logged.
        if (!ReadGeneralConstant(array->GetNodeByIndex(i), included != nullptr)) ok = false;
    }
    return ok;
}

bool ShaderReader::ReadGeneralConstant(DMNode* node, bool in_included_file) {
    const char* file = NodeValue(node, "file");
    // A node with file and no id is an include; a node with both is read as a constant and its
    // file is ignored.
    if (!NodeValue(node, "id") && file) {
        // Files are not nested: an included file's include nodes are refused, which also stops a
        // file that names itself from being read again and again.
        if (in_included_file) {
            log.AddError("general constant files are not allowed outside Shader XMLs.");
            return false;
        }
        return ReadGeneralConstantsFromFile(file);
    }
    ShaderConstant constant;
    if (!ValidateID(node, "general constant", constant.id)) return false;
    const char* value = NodeValue(node, "value");
    if (!value) {
        log.AddError("general constant does not have 'value' attribute.");
        return false;
    }
    constant.value = value;
    // A value that begins as a number is that number, read as the code
    // reads it; anything after it ("0,5", "1.0 + 2.0") would be lost.
    LiteralValue literal = ReadLiteralValue(value);
    // "0,5" begins as the integer 0 with more after it and is refused; "abc" begins as no literal,
    // so it passes as OTHER.
    if (literal.kind != TYPE_NONE && !literal.is_whole) {
        log.AddError("general constant '%s' has the value '%s', which the code would not read as one number.",
                     constant.id.c_str(), value);
        return false;
    }
    // The code refuses such a literal; cut to 32 bits it would be some
    // other number.
    if (literal.kind == TYPE_INT && !literal.int_value.FitsIn32Bits()) {
        log.AddError("general constant '%s' has the value '%s', an integer that does not fit in 32 bits.",
                     constant.id.c_str(), value);
        return false;
    }
    switch (literal.kind) {
    case TYPE_BOOL: constant.kind = ShaderConstant::BOOL; break;
    case TYPE_FLOAT: constant.kind = ShaderConstant::FLOAT; break;
    case TYPE_INT: constant.kind = ShaderConstant::INT; break;
    default: constant.kind = ShaderConstant::OTHER; break;
    }
    // A linear search of the constants: an include can override earlier constants and be
    // overridden by later ones, in node order, while the first position is kept.
    for (int i = 0; i < shader_info.constants.Count(); ++i) {
        if (shader_info.constants[i].id == constant.id) {
            // A later value replaces the earlier one in place, kind included.
            shader_info.constants[i].value = constant.value;
            shader_info.constants[i].kind = constant.kind;
            return true;
        }
    }
    shader_info.constants.InsertLast(constant);
    return true;
}

bool ShaderReader::ReadGeneralConstantsFromFile(const char* file) {
    // Relative to the Shader XML's directory; from a memory read the name is used as it stands.
    nString joined = directory;
    joined.Append(file);
    // Checked first so that a missing file gets a message naming the joined path.
    if (!zk->file_system->ZK_FileSystem_FileExists(joined.c_str())) {
        log.AddError("general constant file path '%s' does not exist.", joined.c_str());
        return false;
    }
    // Read the file afresh in developer mode, but never release the database
    // that is being read (a file that names itself).
    bool is_own_database = database && database->name && std::strcmp(database->name, joined.c_str()) == 0;
    if (zk->ZKI_IsDeveloperModeEnabled() && !is_own_database) zk_dman.ReleaseDatabase(joined.c_str());
    DMDatabase* included = zk_dman.GetDatabase(joined.c_str());
    // A null database or a file without a constants array ends the include as a failure with no
    // message of its own.
    if (!included) return false;
    if (included->load_failed) {
        log.AppendText(included->load_messages.c_str());
        log.AddError("failed to read Shader XML file '%s'.", joined.c_str());
        return false;
    }
    DMArray* array = nullptr;
    for (int i = 0; i < included->GetNumberOfArrays(); ++i) {
        DMArray* candidate = included->GetArrayByIndex(i);
        if (candidate->id && std::strcmp(candidate->id, kShaderXMLArrays[ARRAY_CONSTANTS].name) == 0) {
            array = candidate;
            break;
        }
    }
    if (!array) return false;
    return ReadGeneralConstants(array);
}

// ---------------------------------------------------------------------------
// Vertex inputs

bool ShaderReader::ReadVertexInputVariable(DMNode* node, ShaderVertexInputVariable& variable) {
    // Only the id decides this node's result. An unknown semantic leaves semantic 0 and a default
    // type, and ReadVertexInput refuses it through the format check.
    bool ok = ValidateID(node, "vertex input variable", variable.id);
    const char* semantic = NodeValue(node, "semantic");
    variable.semantic = 0;
    variable.type = Type();
    for (int i = 0; i < kVertexInputSemanticCount; ++i) {
        const VertexInputSemanticWord& entry = kVertexInputSemantics[i];
        if (semantic && std::strcmp(entry.name, semantic) == 0) {
            variable.semantic = entry.bit;
            variable.type = Type::Vector(entry.basic_type, entry.vector_size);
            variable.type.qualifier |= QUALIFIER_CONST;
            break;
        }
    }
    return ok;
}

bool ShaderReader::ReadVertexInput() {
    DMArray* array = GetXMLArray(ARRAY_VERTEX_INPUT);
    if (!array) return true;
    bool all_accepted = true;
    // Too many nodes refuses the list, but each node is still read so its faults are logged.
    if (array->GetNumberOfNodes() > kMaximumVertexInputs) {
        log.AddError("too many vertex input variables, the maximum is %i.", static_cast<int>(kMaximumVertexInputs));
        all_accepted = false;
    }
    int format = 0;
    bool unknown_semantic = false;
    NameIndex ids;
    IndexIds(shader_info.vertex_input, ids);
    for (int i = 0; i < array->GetNumberOfNodes(); ++i) {
        ShaderVertexInputVariable variable;
        bool accepted = ReadVertexInputVariable(array->GetNodeByIndex(i), variable);
        // The format is the OR of the semantic bits, and it must equal one of kVertexFormats
        // exactly.
        format |= variable.semantic;
        if (variable.semantic == 0) unknown_semantic = true;
        AppendUnique(shader_info.vertex_input, ids, variable, accepted, all_accepted, "vertex input");
    }
    bool known_format = false;
    for (int i = 0; i < kVertexFormatCount; ++i) {
        if (format == kVertexFormats[i]) known_format = true;
    }
    // An input without a known semantic belongs to no format.
    if (!known_format || unknown_semantic) {
        log.AddError("vertex input format is invalid.");
        all_accepted = false;
    }
    return all_accepted;
}

// ---------------------------------------------------------------------------
// Vertex and pixel constants

int ShaderReader::ReadConstantVariableCount(const char* text) {
    // No count attribute means one value.
    if (!text) return 1;
    // Digits read as a decimal number, so "0" gives 0 and is refused. "+4" or " 4" are not digits
    // and are looked up as a constant name.
    if (IsDecimalDigits(text)) return ParseDecimalCount(text);
    for (int i = 0; i < shader_info.constants.Count(); ++i) {
        const ShaderConstant& constant = shader_info.constants[i];
        // Only general constants read so far are searched, which is why ReadShaderXML reads them
        // first.
        if (std::strcmp(constant.id.c_str(), text) == 0) {
            // A constant that is not an integer gives 0. Its value runs through the same literal
            // reader, so a constant "N" with value "0x4" gives 4, and "-3" gives 0 through
            // ValidCount.
            if (constant.kind != ShaderConstant::INT) return 0;
            // The constant's number as the code reads it ("0x4" is 4).
            return ValidCount(ReadLiteralValue(constant.value.c_str()).WrappedInt());
        }
    }
    return 0;
}

bool ShaderReader::ReadConstantVariable(DMNode* node, const char* array_name, ShaderConstantVariable& variable) {
    bool ok = ValidateConstantID(node, array_name, variable.id);
    const char* count_text = NodeValue(node, "count");
    int count = ReadConstantVariableCount(count_text);
    // A bad count is logged, but the type, semantic and size are still worked out and checked.
    if (count < 1) {
        log.AddError("constant variable (%s) '%s' has invalid count.", array_name, variable.id.c_str());
        ok = false;
    }
    variable.type = GetVariableType(NodeValue(node, "type"), true, count);
    // A written count makes an array, one element included, since the code
    // reads it as constants.<id>[i]; only a constant without one is a
    // single value.
    if (count_text && count >= 1) variable.type.array_size = count;
    const Type& type = variable.type;
    if (!IsConstantVariableType(type)) {
        log.AddError("constant variable (%s) '%s' has invalid type.", array_name, variable.id.c_str());
        ok = false;
    }
    const char* semantic = NodeValue(node, "semantic");
    variable.semantic = CONSTANT_NONE;
    if (semantic && !FindWordValue(kConstantSemantics, kConstantSemanticCount, semantic, variable.semantic)) {
        variable.semantic = CONSTANT_INVALID;
        log.AddError("constant variable (%s) '%s' has invalid semantic.", array_name, variable.id.c_str());
        ok = false;
    }
    // 64 bytes per matrix element and 16 for anything else: a count of 3 gives 48 for a vector,
    // and a matrix with no count gives 64. A refused count leaves array size 0, so the size is one
    // element's.
    variable.size = (type.matrix_size != 0 ? 64 : 16) * (type.array_size != 0 ? type.array_size : 1);
    return ok;
}

bool ShaderReader::ReadConstants(ShaderXMLArray which, nArray<ShaderConstantVariable>& list) {
    const char* array_name = kShaderXMLArrays[which].name;
    DMArray* array = GetXMLArray(which);
    if (!array) return true;
    bool all_accepted = true;
    NameIndex ids;
    // Ids are unique only within this list, so a vertex constant and a pixel constant may share a
    // name.
    IndexIds(list, ids);
    for (int i = 0; i < array->GetNumberOfNodes(); ++i) {
        ShaderConstantVariable variable;
        bool accepted = ReadConstantVariable(array->GetNodeByIndex(i), array_name, variable);
        AppendUnique(list, ids, variable, accepted, all_accepted, "shader constant");
    }
    return all_accepted;
}

// ---------------------------------------------------------------------------
// Vertex outputs

static bool IsVertexOutputSemantic(int semantic) { return semantic >= 0 && semantic <= OUTPUT_TEXTURE_COORDINATE; }

int ShaderReader::GetVertexOutputVariableSemanticIndex(ShaderVertexOutputSemantic semantic) const {
    // The number of outputs with the same semantic accepted so far; a semantic out of range gives
    // 0.
    return IsVertexOutputSemantic(semantic) ? vertex_outputs_of_semantic[semantic] : 0;
}

void ShaderReader::CountVertexOutput(ShaderVertexOutputSemantic semantic) {
    if (IsVertexOutputSemantic(semantic)) ++vertex_outputs_of_semantic[semantic];
}

void ShaderReader::CountVertexOutputSemantics() {
    // Counts restart from the outputs the list already holds.
    for (int& count : vertex_outputs_of_semantic) count = 0;
    for (int i = 0; i < shader_info.vertex_output.Count(); ++i)
        CountVertexOutput(shader_info.vertex_output[i].semantic);
}

bool ShaderReader::ReadVertexOutputVariable(DMNode* node, ShaderVertexOutputVariable& variable) {
    bool ok = ValidateID(node, "vertex output variable", variable.id);
    // Any known type is taken here, vectors or not.
    variable.type = GetVariableType(NodeValue(node, "type"), false, 1);
    if (variable.type.basic_type == TYPE_NONE) {
        log.AddError("vertex output variable '%s' has invalid type.", variable.id.c_str());
        ok = false;
    }
    // A missing or unknown semantic word leaves the texture coordinate default in place.
    int semantic = OUTPUT_TEXTURE_COORDINATE;
    FindWordValue(kVertexOutputSemantics, kVertexOutputSemanticCount, NodeValue(node, "semantic"), semantic);
    variable.semantic = static_cast<ShaderVertexOutputSemantic>(semantic);
    if (variable.semantic == OUTPUT_POSITION && GetVertexOutputVariableSemanticIndex(OUTPUT_POSITION) > 0) {
        log.AddError("multiple vertex output variables with semantic 'POSITION' exist.");
        ok = false;
    }
    // Earlier accepted outputs of the same semantic set the index: three texture coordinate
    // outputs get 0, 1 and 2.
    variable.semantic_index = GetVertexOutputVariableSemanticIndex(variable.semantic);
    return ok;
}

bool ShaderReader::ReadVertexOutput() {
    DMArray* array = GetXMLArray(ARRAY_VERTEX_OUTPUT);
    if (!array) return true;
    bool all_accepted = true;
    bool position_named = false;
    NameIndex ids;
    IndexIds(shader_info.vertex_output, ids);
    CountVertexOutputSemantics();
    for (int i = 0; i < array->GetNumberOfNodes(); ++i) {
        ShaderVertexOutputVariable variable;
        bool accepted = ReadVertexOutputVariable(array->GetNodeByIndex(i), variable);
        // Set even for a refused POSITION node, which keeps the missing-position message from
        // adding to that node's own message.
        if (variable.semantic == OUTPUT_POSITION) position_named = true;
        int held = shader_info.vertex_output.Count();
        AppendUnique(shader_info.vertex_output, ids, variable, accepted, all_accepted, "vertex output");
        // Counted only when the node was really appended, so refused nodes take no semantic index.
        if (shader_info.vertex_output.Count() > held) CountVertexOutput(variable.semantic);
    }
    // Unknown semantic words quietly become texture coordinates, so a
    // misspelt "POSITION" would leave every target's vertex stage writing
    // no position. A POSITION node refused for another fault has had its
    // message already.
    if (array->GetNumberOfNodes() > 0 && !position_named) {
        log.AddError("vertex output variable with semantic 'POSITION' does not exist.");
        all_accepted = false;
    }
    return all_accepted;
}

// ---------------------------------------------------------------------------
// Pixel textures

bool ShaderReader::GetTextureAddressMode(DMNode* node, const char* key, const ShaderTextureVariable& variable,
                                         int& mode) {
    const char* text = NodeValue(node, key);
    // A missing key gives mode 0 and passes; an unknown word gives 0 and a message.
    mode = 0;
    if (!text || FindWordValue(kAddressModes, kAddressModeCount, text, mode)) return true;
    log.AddError("pixel texture variable '%s' has invalid address mode.", variable.id.c_str());
    return false;
}

bool ShaderReader::GetTextureFilterMode(DMNode* node, const char* key, const ShaderTextureVariable& variable,
                                        int& mode) {
    const char* text = NodeValue(node, key);
    mode = 0;
    if (!text || FindWordValue(kFilterModes, kFilterModeCount, text, mode)) return true;
    log.AddError("pixel texture variable '%s' has invalid filter mode.", variable.id.c_str());
    return false;
}

bool ShaderReader::ReadTextureVariable(DMNode* node, ShaderTextureVariable& variable) {
    bool ok = ValidateID(node, "pixel texture variable", variable.id);
    int kind = 0;
    if (FindWordValue(kTextureTypes, kTextureTypeCount, NodeValue(node, "type"), kind)) {
        variable.type = Type::Texture(static_cast<TextureKind>(kind));
    } else {
        // A bad type leaves a default type, and the modes and source are still read.
        variable.type = Type();
        log.AddError("pixel texture variable '%s' has invalid type.", variable.id.c_str());
        ok = false;
    }
    // The first refused mode ends the reading of the modes.
    bool modes = GetTextureAddressMode(node, "address_u", variable, variable.address_u) &&
                 GetTextureAddressMode(node, "address_v", variable, variable.address_v) &&
                 GetTextureAddressMode(node, "address_w", variable, variable.address_w) &&
                 GetTextureFilterMode(node, "filter_mag", variable, variable.filter_mag) &&
                 GetTextureFilterMode(node, "filter_min", variable, variable.filter_min) &&
                 GetTextureFilterMode(node, "filter_mip", variable, variable.filter_mip);
    if (!modes) ok = false;
    // Without a source attribute the source stays as the variable was built.
    if (const char* source = NodeValue(node, "source")) {
        // The graphics system looks the bitmap up by name; a null result refuses the node.
        variable.source = zk->graphics->ZK_Graphics_GetBitmap(source);
        if (!variable.source) {
            log.AddError("pixel texture variable '%s' has invalid source.", variable.id.c_str());
            ok = false;
        }
    }
    return ok;
}

bool ShaderReader::ReadPixelTextures() {
    DMArray* array = GetXMLArray(ARRAY_PIXEL_TEXTURES);
    if (!array) return true;
    bool all_accepted = true;
    // As with vertex inputs, an overfull list is refused but every node is still read.
    if (array->GetNumberOfNodes() > kMaximumPixelTextures) {
        log.AddError("too many pixel texture variables, the maximum is %i.", static_cast<int>(kMaximumPixelTextures));
        all_accepted = false;
    }
    NameIndex ids;
    IndexIds(shader_info.pixel_textures, ids);
    for (int i = 0; i < array->GetNumberOfNodes(); ++i) {
        ShaderTextureVariable variable;
        bool accepted = ReadTextureVariable(array->GetNodeByIndex(i), variable);
        AppendUnique(shader_info.pixel_textures, ids, variable, accepted, all_accepted, "pixel texture");
    }
    return all_accepted;
}

// ---------------------------------------------------------------------------
// Pixel outputs

bool ShaderReader::ReadPixelOutputVariable(DMNode* node, ShaderPixelOutputVariable& variable) {
    // Pixel outputs carry only an id.
    return ValidateID(node, "pixel output variable", variable.id);
}

bool ShaderReader::ReadPixelOutput() {
    DMArray* array = GetXMLArray(ARRAY_PIXEL_OUTPUT);
    bool all_accepted = true;
    NameIndex ids;
    IndexIds(shader_info.pixel_output, ids);
    // A missing array reads as no nodes, so the output count below is still checked.
    for (int i = 0; array && i < array->GetNumberOfNodes(); ++i) {
        ShaderPixelOutputVariable variable;
        bool accepted = ReadPixelOutputVariable(array->GetNodeByIndex(i), variable);
        AppendUnique(shader_info.pixel_output, ids, variable, accepted, all_accepted, "pixel output");
    }
    // The list may hold entries from before this read, and they count here.
    if (shader_info.pixel_output.Count() == 0) {
        log.AddError("at least one pixel output variable must be declared.");
        return false;
    }
    // A missing array fails even when the list already held outputs.
    return array && all_accepted;
}

// ---------------------------------------------------------------------------
// Sources

void ShaderReader::GetSourceLineNumbers() {
    source_line_numbers.count = 0;
    source_nul_locations.count = 0;
    // A memory read has no file to scan, so both lists stay empty.
    if (path.IsEmpty()) return;
    nArray<char> read;
    // The file is read again only when no raw text is held; a nonzero return means it could not be
    // read, and the lists stay empty.
    if (file_text.count == 0 && ReadWholeFile(path.c_str(), read) != 0) return;
    nArray<char>& bytes = file_text.count > 0 ? file_text : read;
    // The data model hands a character data section out as a C string, so a
    // NUL byte in it would silently cut the source there. The raw text is
    // scanned with each NUL read as a blank, and a source whose section held
    // one is refused when it is read.
    nArray<int> nuls;
    // Each NUL's offset is kept and the byte turned into a blank, so that the strstr scans that
    // follow run past it. The last byte is not scanned.
    for (int i = 0; i + 1 < bytes.count; ++i) {
        if (bytes.items[i] != '\0') continue;
        nuls.InsertLast(i);
        bytes.items[i] = ' ';
    }
    nArray<SourceSection> sections;
    RecordSourceLines(bytes.items, source_line_numbers, sections);
    // Sections and NULs both rise in offset. Example: NULs at 50 and 900 with sections [40,60) and
    // [800,850): the first section gets NUL 50 located; for the second, 50 is passed over and 900
    // lies past its end, so it gets {0,0}.
    int next = 0;  // both lists run forward through the text
    for (int i = 0; i < sections.count; ++i) {
        SourceLocation found = {0, 0};
        while (next < nuls.count && nuls[next] < sections[i].start) ++next;
        if (sections[i].start >= 0 && next < nuls.count && nuls[next] < sections[i].end)
            found = LocateByte(bytes.items, nuls[next]);
        source_nul_locations.InsertLast(found);
    }
}

bool ShaderReader::ReadSourceFromFile(const char* file, ShaderSource& source) {
    nString joined = directory;
    joined.Append(file);
    // The file is set before the read, so even a failed source names the joined path.
    source.file = joined;
    // Returns nonzero on failure and is handed the log, so its own words may come before this
    // message.
    if (ReadWholeTextFile(joined.c_str(), source.code, &log) != 0) {
        log.AddError("failed to open or read shader source file '%s'.", joined.c_str());
        return false;
    }
    return true;
}

bool ShaderReader::ReadSource(DMNode* node, int number, ShaderSource& source) {
    bool ok = true;
    int type = UNKNOWN_SHADER;
    // A bad type or target is logged, but the code check below still runs.
    if (FindWordValue(kShaderTypes, kShaderTypeCount, NodeValue(node, "type"), type)) {
        source.type = static_cast<ShaderType>(type);
    } else {
        source.type = UNKNOWN_SHADER;
        log.AddError("shader source %i has invalid type.", number);
        ok = false;
    }
    source.targets = GetSourceTargetIds(NodeValue(node, "target"));
    if (source.targets == 0) {
        log.AddError("shader source %i has invalid target(s).", number);
        ok = false;
    }
    const char* file = NodeValue(node, "file");
    const char* code = NodeValue(node, "CDATA");
    // A node with no code or with both ends here at once, since there is nothing or too much to
    // read.
    if (!file && !code) {
        log.AddError("shader source %i does not define source code.", number);
        return false;
    }
    if (file && code) {
        log.AddError("shader source %i defines both file and CDATA.", number);
        return false;
    }
    int index = number - 1;
    source.line = index < source_line_numbers.Count() ? source_line_numbers[index] : 1;
    // For a file source the recorded line stays, which is 1 for a node without a section.
    if (file) return ReadSourceFromFile(file, source) && ok;
    source.file = path;
    // A section that held a NUL is refused with the NUL's place in the Shader XML, since the code
    // handed over here would stop at it.
    if (index < source_nul_locations.Count() && source_nul_locations[index].line > 0) {
        const SourceLocation& nul = source_nul_locations[index];
        log.AddLocatedError(path.c_str(), nul.line, nul.column, "invalid character (code 0) in source.");
        return false;
    }
    source.code = code;
    source.line += RemoveLeadingBlankLines(source.code);
    return ok;
}

bool ShaderReader::IsTargetAlreadySpecifiedInSource(const ShaderSource& source) {
    // Any type other than vertex is named "pixel" in the messages.
    const char* type_name = source.type == VERTEX_SHADER ? "vertex" : "pixel";
    for (int i = 0; i < shader_info.sources.Count(); ++i) {
        const ShaderSource& earlier = shader_info.sources[i];
        if (earlier.type != source.type) continue;
        // After a source aimed at all targets, a later source of the same type aimed at some
        // targets passes; only a second all-targets source is refused.
        if (earlier.targets == ALL_TARGETS) {
            if (source.targets == ALL_TARGETS) {
                log.AddError("multiple %s shader sources target all targets.", type_name);
                return true;
            }
        } else if ((earlier.targets & source.targets) != 0) {
            log.AddError("multiple %s shader sources target the same target.", type_name);
            return true;
        }
    }
    return false;
}

bool ShaderReader::ReadSources() {
    // Must come first: ReadSource looks up lines and NUL locations by node position.
    GetSourceLineNumbers();
    DMArray* array = GetXMLArray(ARRAY_SOURCES);
    if (!array) return false;
    bool all_accepted = true;
    for (int i = 0; i < array->GetNumberOfNodes(); ++i) {
        ShaderSource source;
        bool accepted = ReadSource(array->GetNodeByIndex(i), i + 1, source);
        // Duplicate targets are checked only for sources that passed their own checks, and only
        // against those already appended.
        if (accepted && IsTargetAlreadySpecifiedInSource(source)) accepted = false;
        if (!accepted) all_accepted = false;
        // After the first refused source none is appended, but each later one is still read and
        // checked so its faults are logged.
        if (all_accepted) shader_info.sources.InsertLast(source);
    }
    return all_accepted;
}

}  // namespace ShaderTool
