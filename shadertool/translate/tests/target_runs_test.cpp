// A run for several targets writes, for each of them, what a run for that
// target alone writes: the same bytes for every target and stage, the
// translation and the preprocessed text (--pp) alike. The driver parses a
// source once and hands its tree to every later target unless the source
// reads a target's own value; a value read without its being noticed
// reaches the other targets as the first one's.
//
// Every file of the examples, the built-in shaders, the golden fixtures,
// the drawing's probes and values, and of the random programs and
// interfaces the drawing makes (each with the definitions its marks give),
// goes through the driver as zk-shader-tool -r takes a folder: one driver
// for the run, each file translated into the output folders in turn. What the tool
// deletes after a run follows from whether the file was translated, which
// the runs must agree on; the driver's writes, as --keep-translations
// keeps them, are compared target by target and stage by stage.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/database_manager.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/draw/draw_file.h"
#include "shadertool/translate/tests/draw/draw_marks.h"
#include "shadertool/translate/tests/draw/random_interfaces.h"
#include "shadertool/translate/tests/draw/random_program_writer.h"
#include "shadertool/translate/tests/draw/random_programs.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/translator_driver.h"

namespace ShaderTool {
namespace testing {
namespace {

// A scratch folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/zk-target-runs-XXXXXX";
        if (mkdtemp(pattern)) path = std::string(pattern) + "/";
    }
    ~ScratchFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    const std::string& Path() const { return path; }

private:
    std::string path;
};

// The files of one input, as zk-shader-tool -r lists a folder: the
// folder's part of each path is the input directory, which the outputs
// leave out.
struct Corpus {
    std::string input_directory;  // ending in "/"
    std::vector<std::string> files;
};

Corpus FolderCorpus(const std::string& folder) {
    return Corpus{folder + "/", draw::ListShaderFiles(folder)};
}

// "effects/blur" for "examples/shaders/effects/blur.xml".
std::string BasePath(const Corpus& corpus, const std::string& file) {
    std::string base = file.substr(corpus.input_directory.size());
    return base.substr(0, base.size() - 4);
}

// What a run did with a file.
struct Outcome {
    bool translated = false;
    // A source that one target could not read stopped its later targets.
    bool stopped = false;
};

// The -d definitions a file's `define` marks give it, as the drawing
// translates it.
nArray<nString> DefinitionsOf(const std::string& file) {
    nArray<nString> definitions;
    std::string xml, error;
    draw::Marks marks;
    if (!ReadWholeFile(file, &xml) || !draw::ReadMarks(xml, &marks, &error)) return definitions;
    for (const draw::Definition& d : marks.definitions) {
        definitions.InsertLast(nString(d.name.c_str()));
        definitions.InsertLast(nString(d.value.c_str()));
    }
    return definitions;
}

// One run over the corpus for `targets`, into `out`, as the tool makes it
// without -f.
std::vector<Outcome> Run(const Corpus& corpus, int targets, bool preprocess_only, const std::string& out) {
    TranslatorDriver driver;
    driver.Initialize(targets, nString(out.c_str()), true);
    TranslatorDriver::Options options = DefaultToolOptions(corpus.input_directory, targets);
    options.preprocess_only = preprocess_only;
    std::vector<Outcome> outcomes;
    for (const std::string& file : corpus.files) {
        options.definitions = DefinitionsOf(file);
        // The tool makes each target's folder, with the file's sub-folder,
        // before it translates the file.
        std::string folder = std::filesystem::path(BasePath(corpus, file)).parent_path().string();
        for (const TargetDescription& target : kTargets)
            if (targets & target.bit) std::filesystem::create_directories(out + target.name + "/" + folder);
        Outcome outcome;
        outcome.translated = driver.Translate(nString(file.c_str()), options, false);
        outcome.stopped = strstr(driver.GetMasterLog().GetText(), "skipping rest of the targets") != nullptr;
        outcomes.push_back(outcome);
        zk_dman.ReleaseDatabase(file.c_str());
        driver.Reset();
    }
    // The shared constants files the run read.
    ReleaseReadDatabases();
    return outcomes;
}

// A stage's text as a run wrote it; false when it wrote none.
bool Written(const std::string& out, int target, const std::string& base, ShaderType stage, std::string* text) {
    return ReadWholeFile(GetOutputFilePath(out.c_str(), target, "", base.c_str(), 0, stage).c_str(), text);
}

std::string NumberedLine(const std::string& text, int number) {
    size_t at = 0;
    for (int line = 1; line < number && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos || at >= text.size()) return "(the end)";
    return text.substr(at, text.find('\n', at) - at);
}

// Where two texts first part, with each one's line there.
std::string FirstDifference(const std::string& a, const std::string& b, const std::string& a_name,
                            const std::string& b_name) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    int line = 1;
    for (size_t i = 0; i < at; ++i)
        if (a[i] == '\n') ++line;
    return "first at line " + std::to_string(line) + ":\n  " + a_name + ": " + NumberedLine(a, line) + "\n  " +
           b_name + ": " + NumberedLine(b, line);
}

// The run for all targets against a run for each target alone; a line for
// every file, target and stage where they differ. `compared` counts the
// texts both runs wrote.
std::vector<std::string> Differences(const Corpus& corpus, bool preprocess_only, const std::string& scratch,
                                     int* compared) {
    const char* mode = preprocess_only ? "preprocessed" : "translated";
    std::string all_out = scratch + mode + "/ALL/";
    std::vector<Outcome> all = Run(corpus, ALL_TARGETS, preprocess_only, all_out);
    // A file refused before its code is read (what it asks of the targets,
    // its interface, its list of sources) leaves every target unwritten in
    // the run for all, where alone some would write theirs; so does a
    // source the first of its targets cannot read for those after it.
    std::vector<bool> may_lack(corpus.files.size());
    for (size_t f = 0; f < corpus.files.size(); ++f) {
        bool wrote = false;
        std::string text;
        for (const TargetDescription& target : kTargets)
            for (ShaderType stage : {VERTEX_SHADER, PIXEL_SHADER})
                wrote = wrote || Written(all_out, target.bit, BasePath(corpus, corpus.files[f]), stage, &text);
        may_lack[f] = !all[f].translated && (!wrote || all[f].stopped);
    }
    std::vector<std::string> differences;
    std::vector<std::string> refused_alone(corpus.files.size());
    for (const TargetDescription& target : kTargets) {
        std::string one_out = scratch + mode + "/" + target.name + "/";
        std::vector<Outcome> one = Run(corpus, target.bit, preprocess_only, one_out);
        std::string alone = std::string(target.name) + " alone";
        for (size_t f = 0; f < corpus.files.size(); ++f) {
            if (!one[f].translated) refused_alone[f] += std::string(refused_alone[f].empty() ? "" : ", ") + target.name;
            std::string base = BasePath(corpus, corpus.files[f]);
            for (ShaderType stage : {VERTEX_SHADER, PIXEL_SHADER}) {
                std::string label = corpus.files[f] + " " + target.name + " " + GetStageName(stage) + " (" + mode + ")";
                std::string from_all, from_one;
                bool in_all = Written(all_out, target.bit, base, stage, &from_all);
                bool in_one = Written(one_out, target.bit, base, stage, &from_one);
                if (in_all && in_one) {
                    ++*compared;
                    if (from_all != from_one)
                        differences.push_back(label + ": the run for all targets wrote another text than the run for " +
                                              alone + ", " + FirstDifference(from_all, from_one, "all targets", alone));
                } else if (in_all || (in_one && !may_lack[f])) {
                    differences.push_back(label + ": written by the run for " + (in_all ? "all targets" : alone) +
                                          " only");
                }
            }
        }
    }
    // A file fails as a whole where any target refuses it.
    for (size_t f = 0; f < corpus.files.size(); ++f) {
        if (all[f].translated == refused_alone[f].empty()) continue;
        differences.push_back(corpus.files[f] + " (" + mode + "): the run for all targets " +
                              (all[f].translated ? "translated it" : "failed") + ", the runs for each target alone " +
                              (refused_alone[f].empty() ? "translated it" : "failed for " + refused_alone[f]));
    }
    return differences;
}

void ExpectTheRunsAgree(const Corpus& corpus) {
    SetUpEngineForDriverTests();
    ASSERT_FALSE(corpus.files.empty()) << corpus.input_directory;
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty()) << "cannot make a scratch folder";
    for (bool preprocess_only : {false, true}) {
        int compared = 0;
        std::vector<std::string> differences = Differences(corpus, preprocess_only, scratch.Path(), &compared);
        std::string text;
        for (const std::string& line : differences) text += line + "\n";
        EXPECT_TRUE(differences.empty()) << text;
        // Outputs looked for where the runs do not write them would agree.
        EXPECT_GT(compared, static_cast<int>(corpus.files.size())) << corpus.input_directory;
    }
}

TEST(RunForAllTargets, WritesForTheExamplesWhatTheRunsForEachTargetWrite) {
    ExpectTheRunsAgree(FolderCorpus("examples/shaders"));
}

TEST(RunForAllTargets, WritesForTheBuiltInShadersWhatTheRunsForEachTargetWrite) {
    ExpectTheRunsAgree(FolderCorpus("engine/shaders/builtin"));
}

TEST(RunForAllTargets, WritesForTheGoldenFixturesWhatTheRunsForEachTargetWrite) {
    ExpectTheRunsAgree(FolderCorpus("tests/data/translate"));
}

TEST(RunForAllTargets, WritesForTheDrawingsProbesWhatTheRunsForEachTargetWrite) {
    ExpectTheRunsAgree(FolderCorpus("tests/data/draw"));
}

TEST(RunForAllTargets, WritesForTheDrawnPreprocessorValuesWhatTheRunsForEachTargetWrite) {
    ExpectTheRunsAgree(FolderCorpus("tests/data/draw_values"));
}

// The first programs shader_draw_random_programs draws in the test suite
// (seed 1), in its files: eight batches, each kind of batch among them.
TEST(RunForAllTargets, WritesForRandomProgramsWhatTheRunsForEachTargetWrite) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty()) << "cannot make a scratch folder";
    Corpus corpus{folder.Path(), {}};
    draw::ProgramGenerator generator(1);
    const int count = 8 * 16;
    for (int batch = 0, made = 0; made < count; ++batch) {
        draw::ProgramBatch programs = draw::NextProgramBatch(generator, batch, made, count);
        made += static_cast<int>(programs.programs.size());
        ASSERT_TRUE(draw::WriteProgramBatch(folder.Path() + "batch" + std::to_string(batch), batch, programs,
                                            &corpus.files));
    }
    ExpectTheRunsAgree(corpus);
}

// The first interfaces shader_draw_random_interfaces draws in the test
// suite (seed 1).
TEST(RunForAllTargets, WritesForRandomInterfacesWhatTheRunsForEachTargetWrite) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty()) << "cannot make a scratch folder";
    Corpus corpus{folder.Path(), {}};
    draw::InterfaceGenerator generator(1);
    for (int i = 0; i < 64; ++i) {
        corpus.files.push_back(folder.Path() + "interface" + std::to_string(i) + ".xml");
        ASSERT_TRUE(draw::WriteInterfaceFile(corpus.files.back(), generator.Next()));
    }
    ExpectTheRunsAgree(corpus);
}

}  // namespace
}  // namespace testing
}  // namespace ShaderTool
