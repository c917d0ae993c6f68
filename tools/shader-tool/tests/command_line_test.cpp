// The command line's argument handling: every argument error with its exact
// message and exit code, and what the options record ends up holding.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/tests/core_fixture.h"
#include "engine/storage/database_manager.h"
#include "engine/storage/filesystem.h"
#include "engine/storage/tests/listing_faults.h"
#include "tools/shader-tool/command_line.h"

namespace {

// Runs each test in a fresh, empty working directory.
class CommandLineTest : public ZkCoreTest {
protected:
    void SetUp() override {
        ZkCoreTest::SetUp();
        ZKFileSystem::Initialize();
        char pattern[] = "/tmp/zk_cli_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(chdir(directory_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previous_), 0);
        std::string command = "rm -rf '" + directory_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        ZKFileSystem::Deinitialize();
        ZkCoreTest::TearDown();
    }

    static void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    // Runs the command line with these arguments; returns its output.
    static std::string Run(std::vector<std::string> arguments, int* exitCode) {
        arguments.insert(arguments.begin(), "zk-shader-tool");
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(&argument[0]);
        StdoutCapture out;
        *exitCode = ZK_CommandLine_Main(static_cast<int>(argv.size()), argv.data());
        return out.Finish();
    }

    static bool Parse(std::vector<std::string> arguments, Options& options) {
        arguments.insert(arguments.begin(), "zk-shader-tool");
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(&argument[0]);
        StdoutCapture out;
        return ParseCommandLineArguments(static_cast<int>(argv.size()), argv.data(), options);
    }

    std::string directory_;
    char previous_[4096];
};

const std::string kBanner = "Zekar Shader Tool version 3.1\n\n";

std::string Usage() { return std::string(GetShaderToolUsageText().c_str()) + "\n"; }

TEST_F(CommandLineTest, ArgumentErrorsPrintTheirMessageAndTheUsage) {
    mkdir("shaders", 0777);
    WriteFile("shaders/a.xml", "<?xml version=\"1.0\"?><root></root>");
    WriteFile("upper.XML", "x");
    mkdir("empty", 0777);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"-t"}, "Argument for option 'target' is missing.\n"},
        {{"-t", "FOO"}, "Argument for option 'target' is invalid.\n"},
        {{"-t", "~"}, "Argument for option 'target' is invalid.\n"},
        {{"-t", "~HLSL9", "-t", "ESSL20"},
         "Only one 'target' must be specified when a target with '~' is specified.\n"},
        {{"-t", "ESSL20", "-t", "~HLSL9"},
         "Only one 'target' must be specified when a target with '~' is specified.\n"},
        {{"-l"}, "Argument for option 'level' is missing.\n"},
        {{"-l", "HLSL11"}, "Argument for option 'level' is invalid.\n"},
        {{"-o"}, "Argument for option 'output' is missing.\n"},
        {{"-o", ""}, "Argument for option 'output' is empty.\n"},
        {{"-o", "out", "-o", ""}, "Argument for option 'output' is empty.\n"},
        {{"-x"}, "Unknown option '-x' specified.\n\n"},
        {{"--forced"}, "Unknown option '--forced' specified.\n\n"},
        {{"shaders", "-t", "ALL"}, "Options must be placed before input file/directory.\n"},
        {{"shaders", "shaders"}, "Only one input file/directory must be specified.\n"},
        {{"upper.XML"}, "Path 'upper.XML' is not an XML file.\n\n"},
        {{"empty"}, "Path 'empty' is not a directory or does not contain Shader XML files.\n\n"},
        {{"missing"}, "Path 'missing' is not a directory or does not contain Shader XML files.\n\n"},
    };
    for (const Case& c : cases) {
        int exitCode = -1;
        std::string output = Run(c.arguments, &exitCode);
        EXPECT_EQ(output, kBanner + c.message + Usage()) << c.arguments[0];
        EXPECT_EQ(exitCode, 1) << c.arguments[0];
        // --print-failures-only keeps the message but drops the usage.
        std::vector<std::string> quiet = c.arguments;
        quiet.insert(quiet.begin(), "--print-failures-only");
        if (c.arguments[0] == "shaders" || c.arguments[0] == "upper.XML" || c.arguments[0] == "empty" ||
            c.arguments[0] == "missing") {
            continue;  // the flag must precede the input, which these cases test
        }
        EXPECT_EQ(Run(quiet, &exitCode), kBanner + c.message) << c.arguments[0];
        EXPECT_EQ(exitCode, 1);
    }
}

TEST_F(CommandLineTest, HelpAndMissingInputsOrTargets) {
    int exitCode = -1;
    // The usage needs no input: the current directory is not searched.
    EXPECT_EQ(Run({"-h"}, &exitCode), kBanner + Usage());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Run({"-h", "--print-failures-only"}, &exitCode), kBanner);
    EXPECT_EQ(exitCode, 0);
    // Without an input and without -h it is searched, here in vain.
    const std::string nothingHere = "Path '.' is not a directory or does not contain Shader XML files.\n\n";
    EXPECT_EQ(Run({}, &exitCode), kBanner + nothingHere + Usage());
    EXPECT_EQ(exitCode, 1);

    WriteFile("a.xml", "<?xml version=\"1.0\"?><root></root>");
    Options help;
    EXPECT_TRUE(Parse({"--help"}, help));
    EXPECT_EQ(help.inputFiles.count, 0) << "the folder was searched for a usage request";
    EXPECT_TRUE(help.showUsage);
    EXPECT_EQ(Run({}, &exitCode), kBanner + "No targets specified.\n" + Usage());
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(Run({"-t", "~ALL"}, &exitCode), kBanner + "No targets specified.\n" + Usage());
    EXPECT_EQ(exitCode, 1);
}

TEST_F(CommandLineTest, TargetAndLevelMasks) {
    WriteFile("a.xml", "x");
    struct Case {
        std::vector<std::string> arguments;
        int targets;
        int levels;
    } cases[] = {
        {{"-t", "~HLSL9"}, 111, 0},
        {{"-t", "ESSL20", "-t", "GLSL"}, 13, 0},
        {{"--target", "ALL", "-l", "HLSL11_LOW"}, 127, 2},
        {{"-t", "PSSL", "--level", "HLSL11_XBOX", "-l", "HLSL11_DEFAULT"}, 64, 5},
        {{"-t", "HLSL", "-l", "ALL"}, 48, 7},
    };
    for (const Case& c : cases) {
        Options options;
        EXPECT_TRUE(Parse(c.arguments, options)) << c.arguments[1];
        EXPECT_EQ(options.targetMask, c.targets) << c.arguments[1];
        EXPECT_EQ(options.levelMask, c.levels) << c.arguments[1];
    }
}

TEST_F(CommandLineTest, DefinitionsAndFlags) {
    WriteFile("a.xml", "x");
    Options options;
    ASSERT_TRUE(Parse({"-dFOO", "-dA=B=C", "-dEMPTY=", "-d", "-c", "-f", "--keep-translations", "--pp", "--ppdef",
                       "--print-failures-only", "-o", "out"},
                      options));
    const char* expected[] = {"FOO", "1", "A", "B=C", "EMPTY", "", "", "1"};
    ASSERT_EQ(options.definitions.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(options.definitions.items[i].c_str(), expected[i]) << i;
    EXPECT_TRUE(options.compile);
    EXPECT_TRUE(options.force);
    EXPECT_FALSE(options.deleteTranslations);
    EXPECT_TRUE(options.preprocessOnly);
    EXPECT_TRUE(options.listDefinitions);
    EXPECT_TRUE(options.printFailuresOnly);
    EXPECT_STREQ(options.outputDirectory.c_str(), "out/");
    // No input argument: the current directory's files, relative to "./".
    ASSERT_EQ(options.inputFiles.count, 1);
    EXPECT_STREQ(options.inputFiles.items[0].c_str(), "./a.xml");
    EXPECT_STREQ(options.inputDirectory.c_str(), "./");
}

TEST_F(CommandLineTest, InputDirectoryOfFilesAndFolders) {
    mkdir("dir", 0777);
    mkdir("dir/sub", 0777);
    WriteFile("dir/x.xml", "x");
    WriteFile("dir/sub/y.xml", "y");
    struct Case {
        std::vector<std::string> arguments;
        const char* directory;
        int files;
    } cases[] = {
        {{"dir/x.xml"}, "dir/", 1},
        {{"dir"}, "dir/", 1},
        {{"-r", "dir"}, "dir/", 2},
        {{"-r", "dir/"}, "dir/", 2},
    };
    for (const Case& c : cases) {
        Options options;
        EXPECT_TRUE(Parse(c.arguments, options)) << c.arguments.back();
        EXPECT_STREQ(options.inputDirectory.c_str(), c.directory) << c.arguments.back();
        EXPECT_EQ(options.inputFiles.count, c.files) << c.arguments.back();
    }
    Options options;
    options.SetInputDirectory("x.xml", true);
    EXPECT_STREQ(options.inputDirectory.c_str(), "");
    options.SetInputDirectory("/x.xml", true);
    EXPECT_STREQ(options.inputDirectory.c_str(), "");
    options.SetInputDirectory("a\\", false);
    EXPECT_STREQ(options.inputDirectory.c_str(), "a\\");
}

// A pipeline run may cover thousands of Shader XMLs: each file's database
// goes once the file is done, so memory does not grow with the file count,
// and the shared constants files go at the end, so nothing is left at exit.
TEST_F(CommandLineTest, TranslatedFilesLeaveNoDatabaseBehind) {
    std::string fixtures = std::string(previous_) + "/tests/data/shader-tool/";
    std::string examples = std::string(previous_) + "/examples/shaders/";
    ASSERT_EQ(std::system(("cp '" + fixtures + "good/quad.xml' '" + fixtures + "mixed/broken.xml' '" + examples +
                           "tinted.xml' . && cp -r '" + examples + "common' .")
                              .c_str()),
              0);
    WriteFile("notshader.xml", "<root></root>");
    WriteFile("garbage.xml", "\x01<<<");
    int before = zk_dman.databases.count;
    int exitCode = 0;
    std::string output = Run({"-t", "GLSL21", "-dSCALE=0.5", "-o", "out", "."}, &exitCode);
    EXPECT_EQ(exitCode, 1) << output;
    EXPECT_NE(output.find("2 of 5 Shader XML(s) were translated successfully."), std::string::npos) << output;
    EXPECT_EQ(zk_dman.databases.count, before);
}

// A folder of the input that cannot be listed, at any depth, or whose
// listing fails partway, is named on a line of its own with the system's
// reason, whether failures only are printed or not, and the run fails;
// the files that could be listed are translated (once such a folder was
// passed over without a word, and the run said every file was done). At
// the searched folder itself the line comes before the refusal of the
// input, with the usage. A folder the run does not go into is not listed.
TEST_F(CommandLineTest, AFolderThatCannotBeListedIsNamedAndFailsTheRun) {
    const std::string quad = std::string(previous_) + "/tests/data/shader-tool/good/quad.xml";
    ASSERT_EQ(std::system(("mkdir -p t/one/two && cp '" + quad + "' t/a.xml && cp '" + quad + "' t/one/b.xml && cp '" +
                           quad + "' t/one/two/c.xml")
                              .c_str()),
              0);
    BoundByPermissions bound;
    ASSERT_TRUE(bound.held);
    const std::string refused = "Path 't' is not a directory or does not contain Shader XML files.\n\n";
    struct Case {
        const char* what;
        bool recursive;
        std::string closed;   // a folder without permissions
        std::string failing;  // a folder whose listing fails with EIO
        int after;            // ... after that many entries
        std::string lines;
        std::vector<std::string> translated;  // empty: the input is refused
    } cases[] = {
        {"a folder below", true, "t/one", "", 0, "Cannot list 't/one': Permission denied.\n", {"t/a.xml"}},
        {"a folder two below", true, "t/one/two", "", 0, "Cannot list 't/one/two': Permission denied.\n",
         {"t/a.xml", "t/one/b.xml"}},
        {"a listing failing after its first entry", true, "", "t/one/two", 1,
         "Cannot list 't/one/two': Input/output error.\n", {"t/a.xml", "t/one/b.xml", "t/one/two/c.xml"}},
        {"the searched folder", true, "t", "", 0, "Cannot list 't': Permission denied.\n", {}},
        {"the searched folder's listing failing at once", false, "", "t", 0,
         "Cannot list 't': Input/output error.\n", {}},
        {"a folder the run does not go into", false, "t/one", "", 0, "", {"t/a.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListingFaults faults;
        if (!c.failing.empty()) faults.Fail(c.failing, EIO, c.after);
        if (!c.closed.empty()) {
            ASSERT_EQ(chmod(c.closed.c_str(), 0), 0);
        }
        for (bool quiet : {false, true}) {
            SCOPED_TRACE(quiet ? "failures only" : "everything");
            std::vector<std::string> arguments = {"-t", "GLSL21", "-dSCALE=0.5", "-o", "out"};
            if (c.recursive) arguments.push_back("-r");
            if (quiet) arguments.push_back("--print-failures-only");
            arguments.push_back("t");
            int exitCode = -1;
            std::string output = Run(arguments, &exitCode);
            EXPECT_EQ(exitCode, c.lines.empty() ? 0 : 1) << output;
            if (c.translated.empty()) {
                EXPECT_EQ(output, kBanner + c.lines + refused + (quiet ? "" : Usage()));
                continue;
            }
            std::string apart = c.lines.empty() ? "" : "\n";
            if (quiet) {
                EXPECT_EQ(output, kBanner + c.lines + apart);
                continue;
            }
            EXPECT_EQ(output.rfind(kBanner + c.lines + apart, 0), 0u) << output;
            for (const char* file : {"t/a.xml", "t/one/b.xml", "t/one/two/c.xml"}) {
                bool expected = std::find(c.translated.begin(), c.translated.end(), file) != c.translated.end();
                EXPECT_EQ(output.find("Translating Shader XML '" + std::string(file) + "'") != std::string::npos,
                          expected)
                    << file;
            }
            std::string summary = std::to_string(c.translated.size()) + " of " + std::to_string(c.translated.size()) +
                                  " Shader XML(s) were translated successfully.\n\n";
            EXPECT_EQ(output.size() - output.rfind(summary), summary.size()) << output;
        }
        if (!c.closed.empty()) {
            ASSERT_EQ(chmod(c.closed.c_str(), 0777), 0);
        }
    }
    // A request for the usage translates nothing, but the folder was still
    // left out.
    ASSERT_EQ(chmod("t/one", 0), 0);
    int exitCode = -1;
    EXPECT_EQ(Run({"-h", "-r", "t"}, &exitCode), kBanner + "Cannot list 't/one': Permission denied.\n\n" + Usage());
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(chmod("t/one", 0777), 0);
}

// With -r a link to a folder is searched as the folder, its files' outputs
// under the link's name (once such a folder was passed over and the run
// said every file was done). A link back to a folder the search stands in
// is passed over without a word. A link whose target cannot be looked up
// for any reason but its not being there is named with the system's reason
// and fails the run, as a folder that cannot be listed does; a broken link
// holds nothing, as a missing folder.
TEST_F(CommandLineTest, LinkedFoldersAreSearchedAndAnUnreachableLinkIsNamed) {
    const std::string quad = std::string(previous_) + "/tests/data/shader-tool/good/quad.xml";
    ASSERT_EQ(std::system(("mkdir -p t/sub shared hid/in && cp '" + quad + "' t/a.xml && cp '" + quad +
                           "' shared/b.xml && cp '" + quad + "' hid/in/c.xml")
                              .c_str()),
              0);
    BoundByPermissions bound;
    ASSERT_TRUE(bound.held);
    struct Case {
        const char* what;
        const char* link;
        const char* target;
        std::string lines;
        std::vector<std::string> translated;
    } cases[] = {
        {"a link to a folder", "t/common", "../shared", "", {"t/a.xml", "t/common/b.xml"}},
        {"a cycle of folders", "t/sub/up", "..", "", {"t/a.xml"}},
        {"a link into a closed folder", "t/link", "../hid/in", "Cannot follow 't/link': Permission denied.\n",
         {"t/a.xml"}},
        {"a link that leads to itself", "t/link", "link",
         "Cannot follow 't/link': Too many levels of symbolic links.\n", {"t/a.xml"}},
        {"a broken link", "t/link", "../nowhere", "", {"t/a.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(symlink(c.target, c.link), 0);
        ASSERT_EQ(chmod("hid", 0), 0);
        for (bool quiet : {false, true}) {
            SCOPED_TRACE(quiet ? "failures only" : "everything");
            ASSERT_EQ(std::system("rm -rf out"), 0);
            std::vector<std::string> arguments = {"-t", "GLSL21", "-dSCALE=0.5", "-o", "out", "-r"};
            if (quiet) arguments.push_back("--print-failures-only");
            arguments.push_back("t");
            int exitCode = -1;
            std::string output = Run(arguments, &exitCode);
            EXPECT_EQ(exitCode, c.lines.empty() ? 0 : 1) << output;
            std::string apart = c.lines.empty() ? "" : "\n";
            if (quiet) {
                EXPECT_EQ(output, kBanner + c.lines + apart);
            } else {
                EXPECT_EQ(output.rfind(kBanner + c.lines + apart, 0), 0u) << output;
                std::string summary = std::to_string(c.translated.size()) + " of " +
                                      std::to_string(c.translated.size()) +
                                      " Shader XML(s) were translated successfully.\n\n";
                EXPECT_EQ(output.size() - output.rfind(summary), summary.size()) << output;
            }
            for (const std::string& file : c.translated) {
                std::string output_base = "out/GLSL21/" + file.substr(2, file.size() - 6);
                struct stat status;
                EXPECT_EQ(stat((output_base + ".pixel").c_str(), &status), 0) << output_base;
            }
        }
        ASSERT_EQ(chmod("hid", 0777), 0);
        ASSERT_EQ(unlink(c.link), 0);
    }
}

// An XML file named as the input that the tool cannot look up (closed to
// it, or behind a link it cannot follow) is the file that was named: its
// reading fails as that of any file that cannot be read, not as the
// listing of a folder (once it was called a listing). A folder there is
// still a folder that cannot be listed, not a file without the name.
TEST_F(CommandLineTest, AnXMLFileThatCannotBeLookedUpIsNamedAsAFile) {
    const std::string quad = std::string(previous_) + "/tests/data/shader-tool/good/quad.xml";
    ASSERT_EQ(std::system(("mkdir -p t hid/in && cp '" + quad + "' hid/in.xml").c_str()), 0);
    ASSERT_EQ(symlink("../hid/in.xml", "t/link.xml"), 0);
    ASSERT_EQ(symlink("self.xml", "t/self.xml"), 0);
    BoundByPermissions bound;
    ASSERT_TRUE(bound.held);
    ASSERT_EQ(chmod("hid", 0), 0);
    for (const char* path : {"t/link.xml", "hid/in.xml", "t/self.xml"}) {
        SCOPED_TRACE(path);
        int exitCode = -1;
        std::string output = Run({"-t", "GLSL21", "-o", "out", path}, &exitCode);
        EXPECT_EQ(exitCode, 1) << output;
        EXPECT_NE(output.find("Translating Shader XML '" + std::string(path) + "'...\n"), std::string::npos) << output;
        EXPECT_NE(output.find("Error: failed to read Shader XML file '" + std::string(path) + "'.\n"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("0 of 1 Shader XML(s) were translated successfully."), std::string::npos) << output;
        EXPECT_EQ(output.find("Cannot list"), std::string::npos) << output;
    }
    int folderExitCode = -1;
    EXPECT_EQ(Run({"-t", "GLSL21", "-o", "out", "hid/in"}, &folderExitCode),
              kBanner + "Cannot list 'hid/in': Permission denied.\n" +
                  "Path 'hid/in' is not a directory or does not contain Shader XML files.\n\n" + Usage());
    EXPECT_EQ(folderExitCode, 1);
    ASSERT_EQ(chmod("hid", 0777), 0);
    // One that is not there is no file, whatever its name: as before.
    ASSERT_EQ(symlink("nowhere.xml", "t/broken.xml"), 0);
    WriteFile("t/plain", "");
    for (const char* path : {"t/missing.xml", "t/broken.xml", "t/plain/in.xml"}) {
        SCOPED_TRACE(path);
        int exitCode = -1;
        std::string output = Run({"-t", "GLSL21", "-o", "out", path}, &exitCode);
        EXPECT_EQ(exitCode, 1) << output;
        EXPECT_EQ(output, kBanner + "Path '" + path + "' is not a directory or does not contain Shader XML files.\n\n" +
                              Usage());
    }
}

TEST(Usage, FitsEightyColumnsAndKeepsItsLayout) {
    std::string text = GetShaderToolUsageText().c_str();
    EXPECT_EQ(text.rfind("Usage: zk-shader-tool options [file/directory]\n\nOptions:\n", 0), 0u);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the text ends with a line break";
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_NE(text.find("  -t --target <target> ...  Translation target (required), multiple targets can\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n                            specified with multple level options.\n"), std::string::npos);
    EXPECT_NE(text.find("\n                              HLSL (HLSL9 | HLSL11)\n\n                              ALL\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n  --pp                      Runs the preprocessor only,\n\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 52), "working directory is searched for Shader XML files.\n");
}

}  // namespace
