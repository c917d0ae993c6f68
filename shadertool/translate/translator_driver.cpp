/*
 * Translates a Shader XML file into shader texts for each requested target. It reads the file,
 * checks what the file asks of each target, and gathers the sources that apply to the requested
 * targets. Then, for each source and target, it preprocesses, parses, translates, writes and
 * optionally compiles. Messages build up in the intermediate log, which is folded into the master
 * log when a stage ends. In only-changed mode, preprocessor source times are compared with a
 * reference time, which is capped by the existing outputs, so unchanged sources can be skipped.
 * Trees of a target-dependent source are cached by their preprocessed text, each in the parser
 * that built it; Initialize must run before Translate, and Reset clears per-file state but keeps
 * translators and compilers.
 */
#include "shadertool/translate/translator_driver.h"

#include "engine/base/file_names.h"
#include "engine/runtime/zekar.h"

#include "engine/storage/filesystem_api.h"
#include "shadertool/translate/interface_checks.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/translator_factory.h"

namespace ShaderTool {

// All three front-end parts write to the intermediate log, so their messages reach the master log
// only through AppendIntermediateLogToMasterLog.
TranslatorDriver::TranslatorDriver()
    : parser(intermediate_log),
      preprocessor(intermediate_log),
      reader(intermediate_log),
      capabilities(GetCapabilities()),
      vertex_targets(0),
      pixel_targets(0),
      only_changed(false),
      only_changed_requested(false),
      newest_source_time(0) {
    // Slots stay null until Initialize or SetTranslator fills them; GetTranslator and
    // RunTranslator test for null.
    for (int i = 0; i < kTargetCount; ++i) {
        compilers[i] = nullptr;
        translators[i] = nullptr;
    }
}

// The driver owns every translator, compiler and extra parser it holds.
TranslatorDriver::~TranslatorDriver() {
    for (int i = 0; i < kTargetCount; ++i) {
        delete compilers[i];
        delete translators[i];
    }
    for (int i = 0; i < extra_parsers.count; ++i) delete extra_parsers[i];
}

// The first parser whose tree no target of the current source may take
// again; a source with trees of several texts gets parsers of its own.
Parser& TranslatorDriver::ParserWithoutATree() {
    // Index -1 stands for the built-in parser, so it is tried before any extra one; a parser is
    // free when no cached tree points to it.
    for (int candidate = -1; candidate < extra_parsers.count; ++candidate) {
        Parser* parser_of = candidate < 0 ? &parser : extra_parsers[candidate];
        bool holds = false;
        for (int i = 0; i < trees.count && !holds; ++i) holds = trees[i].parser == parser_of;
        if (!holds) return *parser_of;
    }
    // Reached only when every parser holds a cached tree, so a new parser is made and a cached
    // tree is never overwritten.
    extra_parsers.InsertLast(new Parser(intermediate_log));
    return *extra_parsers[extra_parsers.count - 1];
}

int TranslatorDriver::GetTranslatorIndexForTarget(int target) { return GetShaderTargetIndex(target); }

void TranslatorDriver::LogNote(Log& log, const char* text) { log.AddNote("%s", text); }

void TranslatorDriver::LogError(Log& log, const char* text) { log.AddError("%s", text); }

// Only targets whose bit is set in `targets` get a translator and a compiler; a translator that is
// already there, for example one from SetTranslator, is kept.
bool TranslatorDriver::Initialize(int targets, const nString& directory, bool only_if_changed) {
    for (int i = 0; i < kTargetCount; ++i) {
        ShaderTarget target = kTargets[i].bit;
        if (!(targets & target)) continue;
        if (!translators[i]) translators[i] = CreateTranslator(target);
        CreateAndInitializeCompiler(target);
    }
    output_directory = directory;
    // Output paths are built by concatenation, so the separator is added once here; an empty
    // directory means outputs go nowhere fixed, and LimitReferenceTimeToOutputs returns early.
    if (!output_directory.IsEmpty()) AppendDirectorySeparatorToPath(output_directory);
    only_changed = only_if_changed;
    // only_changed is switched off during the second pass, so the requested setting is kept apart
    // for time tracking in ParseSourceForTarget.
    only_changed_requested = only_if_changed;
    preprocessor.SetTrackSourceTimes(only_if_changed);
    return true;
}

Translator* TranslatorDriver::CreateTranslator(ShaderTarget target) {
    return ShaderTool::CreateTranslator(target, intermediate_log);
}

// Takes ownership: a translator for an unknown target is deleted at once, and the one it replaces
// is deleted.
void TranslatorDriver::SetTranslator(ShaderTarget target, Translator* translator) {
    int index = GetTranslatorIndexForTarget(target);
    if (index < 0) {
        delete translator;
        return;
    }
    delete translators[index];
    translators[index] = translator;
}

Translator* TranslatorDriver::GetTranslator(ShaderTarget target) const {
    int index = GetTranslatorIndexForTarget(target);
    return index < 0 ? nullptr : translators[index];
}

// Clears everything that belongs to one file; translators are reset, not deleted, so a translator
// set by SetTranslator survives.
void TranslatorDriver::Reset() {
    base_file_path = "";
    intermediate_log.Clear();
    master_log.Clear();
    for (int i = 0; i < kTargetCount; ++i)
        if (translators[i]) translators[i]->Reset();
    parser.Reset();
    for (int i = 0; i < extra_parsers.count; ++i) extra_parsers[i]->Reset();
    // Emptying the cache makes every parser free again, and tree_parser falls back to the built-in
    // parser.
    trees.count = 0;
    tree_source = nullptr;
    tree_parser = &parser;
    preprocessor.Reset();
    preprocessor.ForgetFileTimes();
    reader.Reset();
    shader_info = ShaderInfo();
    sources = nArray<SourceInfo>();
    vertex_targets = 0;
    pixel_targets = 0;
    translated_code = ShaderCode();
    newest_source_time = 0;
}

void TranslatorDriver::AppendIntermediateLogToMasterLog(const nString& heading) {
    if (!heading.IsEmpty()) master_log.text.AppendFormatted("%s:\n", heading.c_str());
    master_log.text.Append(intermediate_log.text.c_str());
    // The flags are ORed, so one failed stage keeps the master log marked as failed after later
    // stages succeed.
    master_log.has_messages = master_log.has_messages || intermediate_log.has_messages;
    master_log.has_errors = master_log.has_errors || intermediate_log.has_errors;
    intermediate_log.Clear();
}

// Strips the input directory by length and then the extension; for example, with input_directory
// "shaders/" and "shaders/water.xml", the result is "water".
nString TranslatorDriver::GetBaseFilePath(nString path) const {
    int skip = options.input_directory.Length();
    // Only the length is used, and the leading text is not compared; a path shorter than the
    // prefix is left whole.
    if (skip > 0 && skip <= path.Length()) path = path.Substring(skip, path.Length() - skip);
    const char* extension = nPathExtension(path.c_str());
    // The cut falls one character before the extension, on the dot.
    if (extension) path = path.Substring(0, int(extension - 1 - path.c_str()));
    return path;
}

bool TranslatorDriver::ReadShaderXML(const nString& path, const char* xml_text, bool reload, bool skip_sources) {
    // The reader keeps the path text it was given, so it must outlive the read.
    shader_xml_path = path;
    bool read = xml_text ? reader.ReadShaderXMLFromMemory(xml_text, skip_sources)
                        : reader.ReadShaderXMLFromFile(shader_xml_path.c_str(), reload, skip_sources);
    if (read) {
        shader_info = reader.GetShaderInfo();
        // The sources that stand in the file need no look-up of its time.
        if (!xml_text) preprocessor.BeginFileTimes(shader_xml_path.c_str(), shader_info.time_modified);
        return true;
    }
    AppendIntermediateLogToMasterLog("Failed to read the Shader XML");
    return false;
}

// Flushes whatever the failed stage logged before the FAILED note, so the note comes last.
bool TranslatorDriver::Fail() {
    AppendIntermediateLogToMasterLog(nString());
    LogNote(master_log, "\nTranslation FAILED");
    return false;
}

// The tree cache is cleared first, because the same ShaderSource addresses could be reused by a
// new read.
bool TranslatorDriver::Translate(const nString& path, const Options& call_options, bool reload) {
    trees.count = 0;
    tree_source = nullptr;
    master_log.AddNote("Translating Shader XML '%s'...", path.c_str());
    // ReadShaderXML has already copied its log under a heading, so only the FAILED note is added
    // here rather than calling Fail.
    if (!ReadShaderXML(path, nullptr, reload, false)) {
        LogNote(master_log, "\nTranslation FAILED");
        return false;
    }
    // A version of 0 means the reader did not find a Shader XML; this counts as a skip, not a
    // failure.
    if (shader_info.version == 0) {
        LogNote(master_log, "File is not a Shader XML file.\n\nTranslation SKIPPED");
        return true;
    }
    options = call_options;
    // The call's targets are limited to those the file declares; for example, A|B requested
    // against a file with B|C leaves only B.
    options.target_mask &= shader_info.targets;
    if (options.target_mask == 0) {
        LogNote(master_log, "No translation targets match the targets specified in the Shader XML.\n\nTranslation SKIPPED");
        return true;
    }
    // What the file asks of the targets, and its interface, hold before any
    // code is read; both are reported whole. The interface is what the
    // translated texts declare: preprocessing and listing definitions
    // write none.
    bool capable = CheckCapabilities();
    bool translating = !options.preprocess_only && !options.list_definitions;
    bool interface_holds = !translating || CheckInterface(shader_info, options.target_mask, master_log);
    // Capabilities and the interface are both checked before this test, so every problem is
    // reported before the run stops.
    if (!capable || !interface_holds || !InitializeSourceInfos()) return Fail();
    base_file_path = GetBaseFilePath(path);
    // Needs base_file_path, which is set just above, because the expected output paths are built
    // from it.
    LimitReferenceTimeToOutputs();
    bool result = TranslateSourcesForTargets();
    if (!result) return Fail();
    // Runs only after a successful first pass, when some sources were skipped as up to date.
    result = TranslateUpToDateSourcesIfNeeded(result);
    if (!result) return Fail();
    AppendIntermediateLogToMasterLog(nString());
    LogNote(master_log, "\nTranslation SUCCEEDED");
    return true;
}

// After the first pass, this flips each source's up_to_date flag, so the skipped sources get
// translated and the ones just translated get skipped.
bool TranslatorDriver::TranslateUpToDateSourcesIfNeeded(bool result) {
    if (!only_changed || sources.count == 0) return result;
    int up_to_date = 0;
    // Skipped sources also get must_parse, so they are preprocessed again instead of reusing state
    // from the first pass.
    for (int i = 0; i < sources.count; ++i) {
        if (sources[i].up_to_date) {
            sources[i].must_parse = true;
            ++up_to_date;
        }
        sources[i].up_to_date = !sources[i].up_to_date;
    }
    // Sets up the second pass only when the first pass mixed the two kinds; for example, 3 sources
    // with 1 up to date give a second pass for that one. With 0 or 3 up to date, nothing more
    // runs.
    if (up_to_date < 1 || up_to_date >= sources.count) return result;
    // With only_changed off, ParseSourceForTarget cannot mark the sources up to date again, so
    // they really are translated.
    only_changed = false;
    LogNote(intermediate_log, "Changes or target dependent code was detected, translating up-to-date shader sources...");
    result = TranslateSourcesForTargets();
    only_changed = true;
    return result;
}

// Each failed check logs its own error to the master log, so one target can report both problems.
bool TranslatorDriver::CheckTargetCapabilities(const ShaderInfo& info, const Capabilities& caps, ShaderTarget target) {
    bool passed = true;
    // Two or more pixel outputs need this capability.
    if (!caps.multiple_pixel_outputs && info.pixel_output.count >= 2) {
        master_log.AddError("target '%s' does not support multiple pixel outputs.", GetTargetName(target));
        passed = false;
    }
    if (!caps.textures_3d) {
        for (int i = 0; i < info.pixel_textures.count; ++i) {
            // Only the first texture that matches reports, so one error is logged per target.
            if (info.pixel_textures[i].type.texture_kind != 1) continue;
            master_log.AddError("target '%s' does not support 3D textures.", GetTargetName(target));
            passed = false;
            break;
        }
    }
    return passed;
}

// capabilities is indexed like kTargets, and every requested target is checked even after a
// failure.
bool TranslatorDriver::CheckCapabilities() {
    bool passed = true;
    for (int i = 0; i < kTargetCount; ++i) {
        if (!(options.target_mask & kTargets[i].bit)) continue;
        if (!CheckTargetCapabilities(shader_info, capabilities[i], kTargets[i].bit)) passed = false;
    }
    return passed;
}

// Keeps only the sources that share a bit with the requested targets; it also records which
// targets have a source written just for them, per stage.
bool TranslatorDriver::InitializeSourceInfos() {
    int vertex_total = 0;
    int pixel_total = 0;
    vertex_targets = 0;
    pixel_targets = 0;
    for (int i = 0; i < shader_info.sources.count; ++i) {
        const ShaderSource& source = shader_info.sources[i];
        if (!(source.targets & options.target_mask)) continue;
        SourceInfo info;
        info.source = &source;
        // The number is the 1-based position in the file, counting skipped sources, so log
        // messages match the file.
        info.number = i + 1;
        sources.InsertLast(info);
        bool vertex = source.type == VERTEX_SHADER;
        (vertex ? vertex_total : pixel_total) |= source.targets;
        // Catch-all sources are left out here. For example, a vertex source for every target plus
        // one for target A gives vertex_targets = A, and the catch-all then skips A.
        if (source.targets != ALL_TARGETS) (vertex ? vertex_targets : pixel_targets) |= source.targets;
    }
    // Only the requested targets need both stages: a file may split its
    // sources over targets that this call does not translate.
    if ((vertex_total & options.target_mask) != (pixel_total & options.target_mask)) {
        LogError(intermediate_log, "some targets do not have both vertex and pixel shader source specified.");
        return false;
    }
    return true;
}

// The caller's reference time says the outputs are at least that new. Every
// output that this run would leave must be: a missing one means nothing is
// up to date, or the file would be skipped without it, and an older one
// lowers the time, or it would be kept stale beside newer outputs.
void TranslatorDriver::LimitReferenceTimeToOutputs() {
    // A reference time of 0 already means nothing is up to date: UpdateSourceModifiedTime needs a
    // time between 1 and the reference.
    if (!only_changed || options.reference_time == 0 || output_directory.IsEmpty() || sources.count == 0) return;
    nArray<nString> expected = GetExpectedOutputPaths();
    for (int k = 0; k < expected.count; ++k) {
        zk_file_info_t info;
        if (!zk->file_system->ZK_FileSystem_FileExists(expected[k].c_str()) ||
            !zk->file_system->ZK_FileSystem_GetFileInfo(expected[k].c_str(), &info)) {
            options.reference_time = 0;
            return;
        }
        int time = static_cast<int>(info.modification_time);
        // Negative file times are clamped to 0, which turns the up-to-date check off.
        if (time < options.reference_time) options.reference_time = time < 0 ? 0 : time;
    }
}

// Two paths (one per stage) for each requested target. With compiling on and a binary target that
// has levels, each level bit set in level_mask adds a pair under "bin/"; for example, two level
// bits give four paths.
nArray<nString> TranslatorDriver::GetExpectedOutputPaths() const {
    nArray<nString> expected;
    for (const TargetDescription& description : kTargets) {
        int target = description.bit;
        if (!(options.target_mask & target)) continue;
        for (int stage = 0; stage < 2; ++stage) {
            bool binaries = options.compile && !options.preprocess_only && description.binary;
            // Preprocessing only, or not compiling, leaves text outputs with no subfolder and
            // level 0.
            if (!binaries) {
                expected.InsertLast(GetOutputFilePath(output_directory.c_str(), target, "", base_file_path.c_str(), 0, stage));
            } else if (description.levels && options.level_mask != 0) {
                for (const LevelDescription& level : kLevels)
                    if (options.level_mask & level.bit)
                        expected.InsertLast(GetOutputFilePath(output_directory.c_str(), target, "bin/",
                                                              base_file_path.c_str(), level.bit, stage));
            } else {
                expected.InsertLast(GetOutputFilePath(output_directory.c_str(), target, "bin/", base_file_path.c_str(), 0, stage));
            }
        }
    }
    return expected;
}

// A failing source does not stop the others; the result is false if any of them failed.
bool TranslatorDriver::TranslateSourcesForTargets() {
    bool result = true;
    for (int i = 0; i < sources.count; ++i) {
        SourceInfo& info = sources[i];
        if (info.up_to_date) continue;
        intermediate_log.AddNote("Translating %s shader code of shader source %i...", GetStageName(info.source->type),
                                 info.number);
        // Up-to-date sources are skipped before this call, so the "Translating" note is logged
        // only for sources that run.
        if (!TranslateSourceForTargets(info)) result = false;
    }
    return result;
}

// Translates one source for each requested target that it covers. It stops early once the source
// proves to be up to date, or when a parse that does not depend on the target fails.
bool TranslatorDriver::TranslateSourceForTargets(SourceInfo& info) {
    bool result = true;
    int source_targets = info.source->targets;
    // These are the targets that have a source of their own in this stage.
    int stage_mask = info.source->type == VERTEX_SHADER ? vertex_targets : pixel_targets;
    for (const TargetDescription& description : kTargets) {
        int target = description.bit;
        if (!(options.target_mask & target) || !(source_targets & target)) continue;
        // A source written for one target wins over the catch-all source.
        if (source_targets == ALL_TARGETS && (stage_mask & target)) continue;
        bool translated = TranslateSourceForTarget(info, ShaderTarget(target));
        // The first target's parse found the source unchanged; the other targets would find the
        // same, so the rest are skipped.
        if (translated && info.up_to_date) {
            LogNote(intermediate_log, "Shader source is up to date, skipping translation...");
            return result;
        }
        // must_parse is false after a failed preprocess, or after a parse of a source that does
        // not depend on the target, so every later target would fail the same way.
        if (!translated && !info.parsed && !info.must_parse) {
            LogError(intermediate_log, "parsing the source failed, skipping rest of the targets...");
            return false;
        }
        if (!translated) result = false;
    }
    return result;
}

// A source whose must_parse is off reuses the parsed flag and tree_parser from an earlier target.
bool TranslatorDriver::TranslateSourceForTarget(SourceInfo& info, ShaderTarget target) {
    intermediate_log.AddNote("Translating for target '%s'...", GetTargetName(target));
    if (info.must_parse) info.parsed = ParseSourceForTarget(info, target);
    if (info.up_to_date) return true;
    if (!info.parsed) return false;
    // Listing definitions is all this mode does: no tree was built, so
    // nothing is translated or written.
    if (options.list_definitions) return true;
    ShaderType stage = info.source->type;
    if (options.preprocess_only) {
        KeepTranslatedCode(stage, preprocessor.GetOutput().c_str());
        return OutputTranslatedShaderSource(GetTranslator(target), target, stage);
    }
    // The translator reads the tree that ParseSourceForTarget chose in tree_parser, so the two
    // calls must run in this order for the same source and target.
    if (!RunTranslator(info, target)) return false;
    Translator* translator = GetTranslator(target);
    KeepTranslatedCode(stage, translator->GetOutput().c_str());
    bool result = OutputTranslatedShaderSource(translator, target, stage);
    // The compile is called before `&& result`, so a failed text write does not stop it.
    if (options.compile)
        result = CompileAndOutputTranslatedShaderSource(nString(translator->GetOutput().c_str()), target, stage) && result;
    return result;
}

// A target in the mask with no translator, one never set by Initialize or SetTranslator, fails
// here with an error instead of a null call.
bool TranslatorDriver::RunTranslator(SourceInfo& info, ShaderTarget target) {
    Translator* translator = GetTranslator(target);
    if (!translator) {
        intermediate_log.AddError("target '%s' has no translator.", GetTargetName(target));
        return false;
    }
    return translator->Translate(shader_info, target, options.level_mask, info.source->type, tree_parser->GetRoot());
}

// Clearing first leaves the stage's buffer holding only the latest text, ending in a null
// character.
void TranslatorDriver::KeepTranslatedCode(ShaderType stage, const char* text) {
    nByteBuffer& code = translated_code.GetBuffer(stage);
    code.Clear();
    translated_code.AppendStringWithNullTerminator(stage, text);
}

ShaderSource TranslatorDriver::GetPreprocessedShaderSource(const ShaderSource& source) const {
    ShaderSource copy = source;
    copy.code = preprocessor.GetOutput();
    return copy;
}

// A source is up to date only when its newest time lies between 1 and the reference; for example,
// reference 500 and newest 480 gives true, newest 520 gives false, and 0 (no time known) never
// does.
int TranslatorDriver::UpdateSourceModifiedTime(SourceInfo& info) {
    int time = static_cast<int>(preprocessor.GetNewestSourceTime());
    info.up_to_date = time >= 1 && time <= options.reference_time;
    return time;
}

bool TranslatorDriver::ParseSourceForTarget(SourceInfo& info, ShaderTarget target) {
    // Errors that the preprocessor logs without failing (a refused -d
    // definition) still fail the source.
    bool earlier_errors = intermediate_log.has_errors;
    intermediate_log.has_errors = false;
    bool processed = preprocessor.Process(shader_info, target, *info.source, options.definitions,
                                          options.list_definitions);
    bool logged_errors = intermediate_log.has_errors;
    intermediate_log.has_errors = earlier_errors || logged_errors;
    // Tracked whenever only-changed was requested, including during the second pass, when
    // only_changed is off.
    if (processed && !logged_errors && only_changed_requested) {
        int time = static_cast<int>(preprocessor.GetNewestSourceTime());
        if (time > newest_source_time) newest_source_time = time;
    }
    if (options.list_definitions) return processed && !logged_errors;
    if (!processed || logged_errors) {
        // This makes TranslateSourceForTargets stop, because a failed preprocess would fail for
        // the other targets too.
        info.must_parse = false;
        return false;
    }
    // A source that does not depend on the target keeps must_parse off, so later targets reuse
    // this parse.
    info.must_parse = preprocessor.IsTargetDependent();
    // Only a source that reads the same for every target can be up to date as a whole.
    if (!info.must_parse && only_changed) {
        UpdateSourceModifiedTime(info);
        if (info.up_to_date) return true;
    }
    // Preprocessing only builds no tree; TranslateSourceForTarget writes the preprocessor output.
    if (options.preprocess_only) return true;
    // A target-dependent source often reads the same for several targets:
    // a tree of this source whose text is the same serves again, when its
    // parse said nothing (so that the log reads as if it had run again).
    if (tree_source != info.source) {
        trees.count = 0;
        tree_source = info.source;
    }
    for (int i = 0; i < trees.count; ++i) {
        if (!(trees[i].text == preprocessor.GetOutput())) continue;
        tree_parser = trees[i].parser;
        return true;
    }

    Parser& into = ParserWithoutATree();
    tree_parser = &into;
    preprocessed_source = GetPreprocessedShaderSource(*info.source);
    // The log length taken before the parse shows whether the parse wrote anything.
    int log_length = intermediate_log.text.Length();
    ++parse_count;
    if (!into.Parse(shader_info, preprocessed_source)) return false;
    // Only trees of target-dependent sources are cached, because other sources are parsed once; a
    // parse that logged something is not cached, so a later target parses again and logs the same
    // messages.
    if (info.must_parse && intermediate_log.text.Length() == log_length)
        trees.InsertLast(Tree{&into, preprocessed_source.code});
    return true;
}

}  // namespace ShaderTool
