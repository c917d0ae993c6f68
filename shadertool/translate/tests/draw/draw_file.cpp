/*
 * Translates one Shader XML for every target and gives each target a verdict line. DrawFile reads
 * the file and its marks, calls Translate once per entry of kTargets, and asks ExpectationsFor for
 * each target's pixel expectations. Judge then settles each target from its error marks
 * (JudgeUndrawn), or draws its text and keeps the Drawing. Compare runs only after every target
 * has been drawn, because Reference picks the drawing to compare against from all of them.
 * HLSL-family texts are turned into GLSL 4.50 by ConvertHLSLPair before drawing, and the lambdas
 * of a DrawRequest point into the Translation and Marks they were made from.
 */
#include "shadertool/translate/tests/draw/draw_file.h"

#include <string.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/draw/draw_inputs.h"
#include "shadertool/translate/tests/draw/draw_marks.h"
#include "shadertool/translate/tests/draw/hlsl_to_glsl.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/tests/glsl_glslang.h"
#include "shadertool/translate/translator_driver.h"

namespace ShaderTool {
namespace draw {

namespace {

std::string TextOf(const nByteBuffer& buffer) {
    // strnlen stops at the first NUL within the buffer's size, so a terminator stored in the
    // buffer is not copied into the text.
    if (!buffer.data || buffer.size == 0) return "";
    return std::string(reinterpret_cast<const char*>(buffer.data), strnlen(reinterpret_cast<const char*>(buffer.data),
                                                                           static_cast<size_t>(buffer.size)));
}

}  // namespace

Translation Translate(const std::string& path, int target, const std::vector<Definition>& definitions) {
    TranslatorDriver driver;
    driver.Initialize(target, nString(""), false);
    std::string folder = std::filesystem::path(path).parent_path().string();
    // The folder gets a trailing "/" so that it can be joined to the names the file reads; a bare
    // file name gives an empty folder.
    TranslatorDriver::Options options = testing::DefaultToolOptions(folder.empty() ? "" : folder + "/", target);
    for (const Definition& d : definitions) {
        // Definitions go into one flat list as name, value, name, value, so their order must be
        // kept.
        options.definitions.InsertLast(nString(d.name.c_str()));
        options.definitions.InsertLast(nString(d.value.c_str()));
    }
    Translation t;
    bool translated = driver.Translate(nString(path.c_str()), options, true);
    t.info = driver.GetShaderInfo();
    t.log = driver.GetMasterLog().GetText();
    // Each translation reads the file afresh.
    testing::ReleaseReadDatabases();
    // A successful run that reports version 0 returns with its outcome left as default-constructed
    // and no texts.
    if (t.info.version == 0 && translated) return t;
    // A file that states a version but whose target bits leave this target out is LEFT_OUT, even
    // when the translator also refused it.
    if (t.info.version != 0 && !(t.info.targets & target)) {
        t.outcome = Translation::LEFT_OUT;
    } else if (!translated) {
        t.outcome = Translation::REFUSED;
    } else {
        t.outcome = Translation::TRANSLATED;
        t.vertex = TextOf(driver.GetTranslatedCode().GetBuffer(VERTEX_SHADER));
        t.pixel = TextOf(driver.GetTranslatedCode().GetBuffer(PIXEL_SHADER));
    }
    return t;
}

namespace {

// Only the two ES targets pick an ES context; every other target, HLSL-family ones included, draws
// with the desktop API.
Api ApiFor(int target) {
    if (target == ESSL20) return Api::ES2;
    if (target == ESSL30) return Api::ES3;
    return Api::DESKTOP;
}

struct Message {
    int line = 0;  // 0 when the message names no place
    std::string text;   // as the log has it
    std::string words;  // the message alone
};

// "file.xml(12:5) error: words": the line, or 0 when the text is not such.
int PlacedLine(const std::string& line, size_t* words_at) {
    const std::string marker = ") error: ";
    size_t end = line.find(marker);
    // If the marker is missing, or no "(" comes before it, open is npos and the line counts as
    // unplaced.
    size_t open = end == std::string::npos ? end : line.rfind('(', end);
    if (open == std::string::npos) return 0;
    *words_at = end + marker.size();
    // atoi stops at the ":" of "(12:5", so "a.xml(12:5) error: bad" gives 12, and words_at points
    // at "bad".
    return atoi(line.c_str() + open + 1);
}

std::vector<Message> ErrorMessages(const std::string& log) {
    std::vector<Message> messages;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        Message message;
        size_t words_at = 0;
        if ((message.line = PlacedLine(line, &words_at)) > 0) {
            message.words = line.substr(words_at);
        } else if (line.compare(0, 7, "Error: ") == 0) {
            message.words = line.substr(7);
        } else {
            continue;
        }
        message.text = line;
        messages.push_back(message);
    }
    return messages;
}

bool Matches(const ErrorMark& mark, const Message& message) {
    if (mark.line != 0 && mark.line != message.line) return false;
    return message.words.find(mark.pattern) != std::string::npos;
}

std::string MarkPlace(const ErrorMark& mark) {
    return mark.line ? "at line " + std::to_string(mark.line) : "without a place";
}

// A target the file's marks say must refuse it. Empty when it did as they
// say, else the line's verdict.
std::string CheckRefusal(const std::vector<ErrorMark>& marks, const Translation& t, bool every_message_marked) {
    // Precondition: marks is not empty, since the first mark is reported when the text translated
    // anyway.
    if (t.outcome == Translation::TRANSLATED)
        return "translated, but an error " + MarkPlace(marks[0]) + " matching \"" + marks[0].pattern +
               "\" was expected";
    std::vector<Message> messages = ErrorMessages(t.log);
    // First, every mark must be met by at least one message; the first unmet mark is reported
    // together with the log's first message.
    for (const ErrorMark& mark : marks) {
        bool found = std::any_of(messages.begin(), messages.end(), [&](const Message& m) { return Matches(mark, m); });
        if (!found)
            return "refused with no error " + MarkPlace(mark) + " matching \"" + mark.pattern + "\": " +
                   (messages.empty() ? std::string("no message") : messages[0].text);
    }
    for (const Message& message : messages) {
        // Second, every message must be expected by some mark. Unplaced messages are exempt unless
        // every_message_marked is set.
        if (message.line == 0 && !every_message_marked) continue;
        bool expected = std::any_of(marks.begin(), marks.end(), [&](const ErrorMark& m) { return Matches(m, message); });
        if (!expected) return "refused with an error no mark expects: " + message.text;
    }
    return "";
}

std::string FirstError(const std::string& log) {
    std::vector<Message> messages = ErrorMessages(log);
    return messages.empty() ? "no message" : messages[0].text;
}

std::string AfterPrefix(const std::string& name, const std::string& prefix) {
    // Returns an empty string when name does not start with prefix. An empty result is therefore
    // also what a name equal to the prefix gives.
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : "";
}

// What the program's own names stand for: "_in_uv" or "input_uv" (a vertex
// input), "_const_tint", "_tex_image" or spirv-cross's
// "SPIRV_Cross_Combined_tex_image_smp_image".
std::string InputId(const std::string& name, int target) {
    // The prefix to strip depends on the family, "input_" for Direct3D-convention targets and
    // "_in_" otherwise; the empty result for a foreign name fails the lookup.
    return AfterPrefix(name, UsesDirect3DConventions(target) ? "input_" : "_in_");
}

std::string TextureId(const std::string& name) {
    size_t at = name.find("_tex_");
    if (at == std::string::npos) return "";
    // 5 is the length of "_tex_". "SPIRV_Cross_Combined_tex_image_smp_image" leaves
    // "image_smp_image", and the cut at "_smp_" below leaves "image".
    std::string id = name.substr(at + 5);
    size_t sampler = id.find("_smp_");
    return sampler == std::string::npos ? id : id.substr(0, sampler);
}

// The digits after this prefix are a texture's index. The constant lambda checks for it before
// "_const_", which it also begins with.
const char* const kReciprocalSize = "_const_reciprocal_texture_dimensions_";

DrawRequest MakeRequest(const Translation& t, const Marks& marks, int target) {
    DrawRequest request;
    request.api = ApiFor(target);
    request.width = kTargetWidth;
    request.height = kTargetHeight;
    request.outputs = t.info.pixel_output.Count();
    request.clip_depth_zero_to_one = UsesDirect3DConventions(target);
    for (int i = 0; i < t.info.pixel_output.Count(); ++i)
        request.output_names.push_back(std::string("_out_") + t.info.pixel_output[i].id.c_str());
    const ShaderInfo* info = &t.info;
    // The lambdas capture a pointer to t.info and a reference to marks, so the request must not be
    // used after t or marks is gone.
    request.vertex_input = [info, target](const std::string& name, bool, VertexValues* values, std::string* error) {
        if (VertexInputValues(*info, target, InputId(name, target), values)) return true;
        *error = "the vertex text reads an input '" + name + "' the file does not declare";
        return false;
    };
    request.constant = [info, &marks, target](const UniformQuery& query, UniformValues* values, std::string* error) {
        std::string reciprocal = AfterPrefix(query.name, kReciprocalSize);
        if (!reciprocal.empty()) {
            // "_const_reciprocal_texture_dimensions_2" asks for texture 2. A non-numeric suffix
            // makes atoi return 0.
            if (ReciprocalTextureSize(*info, std::atoi(reciprocal.c_str()), query, values)) return true;
            *error = "the text reads " + query.name + " of no texture";
            return false;
        }
        std::string id = AfterPrefix(query.name, "_const_");
        if (id.empty()) {
            *error = "the text reads a constant '" + query.name + "' the tool cannot fill";
            return false;
        }
        return ConstantValues(*info, marks, target, query, id, values, error);
    };
    request.texture = [info, target](const UniformQuery& query, Texture* texture, std::string* error) {
        if (TextureFor(*info, target, TextureId(query.name), texture)) return true;
        *error = "the text samples a texture '" + query.name + "' the file does not declare";
        return false;
    };
    return request;
}

struct Drawing {
    int target = 0;
    std::vector<std::vector<float>> images;
    std::vector<PixelExpectation> expected;
};

// The tolerance is absolute, per channel. Any comparison with NaN is false, so a NaN on either
// side never counts as near.
bool Near(float value, double wanted) { return std::fabs(static_cast<double>(value) - wanted) <= kTolerance; }

std::string Format(const float* rgba) {
    char text[128];
    snprintf(text, sizeof text, "(%g, %g, %g, %g)", rgba[0], rgba[1], rgba[2], rgba[3]);
    return text;
}

std::string Format(const Colour& colour) {
    char text[128];
    snprintf(text, sizeof text, "(%g, %g, %g, %g)", colour.channel[0], colour.channel[1], colour.channel[2],
             colour.channel[3]);
    return text;
}

// Pixels are visited from the top-left one, row by row; the images hold
// the bottom row first.
constexpr size_t kPixels = kTargetWidth * kTargetHeight;

size_t Stored(size_t pixel) {
    size_t y = pixel / kTargetWidth, x = pixel % kTargetWidth;
    // For a target W pixels wide and H high, the top-left pixel 0 has y = 0 and x = 0, so it is
    // stored at (H-1)*W*4, the start of the last stored row. Each pixel takes four floats.
    return ((kTargetHeight - 1 - y) * kTargetWidth + x) * 4;
}

// "got (...) at (x, y) of output 'id'".
std::string Got(const ShaderInfo& info, size_t output, size_t pixel, const float* rgba) {
    int x = static_cast<int>(pixel % kTargetWidth);
    int y = static_cast<int>(pixel / kTargetWidth);
    return "got " + Format(rgba) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") of output '" +
           info.pixel_output[static_cast<int>(output)].id.c_str() + "'";
}

// Empty when every pixel meets every expectation that covers it.
std::string CheckExpectations(const ShaderInfo& info, const Drawing& d) {
    for (const PixelExpectation& e : d.expected) {
        size_t k = static_cast<size_t>(e.output);
        for (size_t p = 0; p < kPixels; ++p) {
            // Covers is asked with y counted from the top, the same way pixels are visited; Stored
            // converts to the bottom-first layout.
            if (!e.Covers(e.output, static_cast<int>(p % kTargetWidth), static_cast<int>(p / kTargetWidth))) continue;
            const float* rgba = &d.images[k][Stored(p)];
            // The first channel out of tolerance ends the check, so only one failing pixel is
            // reported.
            for (int c = 0; c < 4; ++c)
                if (!Near(rgba[c], e.colour.channel[c]))
                    return Got(info, k, p, rgba) + ", expected " + Format(e.colour);
        }
    }
    return "";
}

// Empty when the two drawings agree on every pixel of every output.
std::string Disagreement(const ShaderInfo& info, const Drawing& d, const Drawing& other) {
    // Only the outputs both drawings have are compared.
    for (size_t k = 0; k < d.images.size() && k < other.images.size(); ++k)
        for (size_t p = 0; p < kPixels; ++p) {
            const float* rgba = &d.images[k][Stored(p)];
            const float* theirs = &other.images[k][Stored(p)];
            for (int c = 0; c < 4; ++c)
                if (!Near(rgba[c], theirs[c]) || std::isnan(theirs[c]))
                    return Got(info, k, p, rgba) + ", " + GetTargetName(other.target) + " gave " + Format(theirs);
        }
    return "";
}

bool SameExpectations(const Drawing& a, const Drawing& b) {
    if (a.expected.size() != b.expected.size()) return false;
    for (size_t k = 0; k < a.expected.size(); ++k) {
        const PixelExpectation &x = a.expected[k], &y = b.expected[k];
        // Equality is exact and depends on order: the same expectations listed in another order
        // count as different.
        if (x.output != y.output || x.x != y.x || x.y != y.y) return false;
        for (int c = 0; c < 4; ++c)
            if (x.colour.channel[c] != y.colour.channel[c]) return false;
    }
    return true;
}

// The drawing the others are held to: of those expected to draw the same,
// and that meet the expectations if any does, the one most others agree
// with, the first of a tie.
const Drawing* Reference(const ShaderInfo& info, const std::vector<Drawing>& drawings, const Drawing& d) {
    // When at least one drawing with these expectations meets them, only drawings that meet them
    // may serve as reference. Otherwise all of them may.
    bool any_meets = std::any_of(drawings.begin(), drawings.end(), [&](const Drawing& x) {
        return SameExpectations(x, d) && CheckExpectations(info, x).empty();
    });
    const Drawing* best = nullptr;
    int best_count = -1;
    for (const Drawing& candidate : drawings) {
        if (!SameExpectations(candidate, d) || (any_meets && !CheckExpectations(info, candidate).empty())) continue;
        int count = 0;
        for (const Drawing& other : drawings)
            if (SameExpectations(other, d) && Disagreement(info, other, candidate).empty()) ++count;
        if (count > best_count) best = &candidate, best_count = count;
    }
    return best;
}

std::vector<std::string> OutputIds(const ShaderInfo& info) {
    std::vector<std::string> ids;
    for (int i = 0; i < info.pixel_output.Count(); ++i) ids.push_back(info.pixel_output[i].id.c_str());
    return ids;
}

// The drawn pixels, a line per row of each output.
void Show(const ShaderInfo& info, const Drawing& d, std::vector<std::string>* lines) {
    for (size_t k = 0; k < d.images.size(); ++k) {
        lines->push_back(std::string("  ") + GetTargetName(d.target) + " output '" +
                         info.pixel_output[static_cast<int>(k)].id.c_str() + "':");
        for (size_t y = 0; y < kTargetHeight; ++y) {
            std::string row = "   ";
            for (size_t x = 0; x < kTargetWidth; ++x) row += " " + Format(&d.images[k][Stored(y * kTargetWidth + x)]);
            lines->push_back(row);
        }
    }
}

// The GLSL 4.50 pair an HLSL-family text draws as.
bool ConvertForDrawing(const Translation& t, int target, DrawRequest* request, std::string* error,
                       bool* text_refused) {
    std::vector<SamplerKind> samplers;
    // Each pixel texture's id and kind are passed so that the conversion can declare its samplers;
    // pair replaces the GLSL texts set on the request.
    for (int i = 0; i < t.info.pixel_textures.Count(); ++i)
        samplers.push_back({t.info.pixel_textures[i].id.c_str(), t.info.pixel_textures[i].type.texture_kind});
    GLSLPair pair;
    if (!ConvertHLSLPair(target, t.vertex, t.pixel, samplers, &pair, error, text_refused)) return false;
    request->vertex_text = pair.vertex;
    request->pixel_text = pair.pixel;
    return true;
}

// Draws a translated target; a drawing to be compared once every target is
// drawn leaves the verdict empty.
TargetLine DrawTarget(Device& device, const Translation& t, const Marks& marks, int target,
                      const std::vector<PixelExpectation>& expected, std::vector<Drawing>* drawings) {
    TargetLine line;
    line.target = target;
    DrawRequest request = MakeRequest(t, marks, target);
    // The README's first line for each GL-family text.
    request.vertex_text = testing::GLSLVersionLine(target) + t.vertex;
    request.pixel_text = testing::GLSLVersionLine(target) + t.pixel;
    std::string error;
    // Only Direct3D-convention targets are converted. A failed conversion fails the line and sets
    // line.unconverted through ConvertHLSLPair.
    if (UsesDirect3DConventions(target) && !ConvertForDrawing(t, target, &request, &error, &line.unconverted)) {
        line.verdict = "does not draw: " + error, line.failed = true;
        return line;
    }
    DrawResult result = device.Draw(request);
    if (!result.drawn) {
        line.verdict = "does not draw: " + result.error, line.failed = true;
        return line;
    }
    Drawing d;
    d.target = target;
    d.images = result.images;
    d.expected = expected;
    // A drawing is kept only on success, and its line is then returned with an empty verdict,
    // which is what tells DrawFile to Compare it later.
    drawings->push_back(d);
    return line;
}

TargetLine Judge(Device& device, const Translation& t, const Marks& marks, int target,
                 const std::vector<PixelExpectation>& expected, const DrawOptions& options,
                 std::vector<Drawing>* drawings) {
    TargetLine line = JudgeUndrawn(t, marks, target, options);
    // An empty verdict from JudgeUndrawn means the target translated with no error marks, so it is
    // drawn.
    if (line.verdict.empty()) line = DrawTarget(device, t, marks, target, expected, drawings);
    return line;
}

void Compare(const ShaderInfo& info, const std::vector<Drawing>& drawings, TargetLine* line) {
    const Drawing& d =
        *std::find_if(drawings.begin(), drawings.end(), [&](const Drawing& x) { return x.target == line->target; });
    line->verdict = CheckExpectations(info, d);
    // Reference is asked only once d meets its expectations, so d itself is a candidate and the
    // result is never null.
    if (line->verdict.empty()) line->verdict = Disagreement(info, d, *Reference(info, drawings, d));
    line->failed = line->differs = !line->verdict.empty();
    if (line->verdict.empty()) line->verdict = "ok";
}

}  // namespace

TargetLine JudgeUndrawn(const Translation& t, const Marks& marks, int target, const DrawOptions& options) {
    TargetLine line;
    line.target = target;
    std::vector<ErrorMark> errors = ErrorsFor(marks, target);
    if (t.outcome == Translation::LEFT_OUT) {
        // A left-out target fails only when options.all asks for every target.
        line.verdict = "left out", line.failed = options.all;
    } else if (!errors.empty()) {
        // With error marks the target must refuse exactly as marked; a translation that succeeds
        // fails here instead of being drawn.
        line.verdict = CheckRefusal(errors, t, options.every_message_marked);
        line.failed = !line.verdict.empty();
        if (!line.failed) line.verdict = "ok";
    } else if (t.outcome == Translation::REFUSED) {
        // Only a mark or a listed entry makes a refusal expected.
        line.verdict = "refused: " + FirstError(t.log), line.failed = line.refused = true;
        // The words of each message are kept without their place so that they can be matched
        // against listed entries.
        for (const Message& message : ErrorMessages(t.log)) line.refusal.push_back(message.words);
    }
    return line;
}

FileReport DrawFile(Device& device, const std::string& path, const DrawOptions& options) {
    FileReport report;
    report.path = path;
    std::string xml;
    Marks marks;
    if (!testing::ReadWholeFile(path, &xml)) {
        report.problem = "cannot be read";
        return report;
    }
    if (!ReadMarks(xml, &marks, &report.problem)) return report;
    std::vector<Translation> translations;
    for (const TargetDescription& description : kTargets) {
        translations.push_back(Translate(path, description.bit, marks.definitions));
        // Any target reporting NOT_A_SHADER stops the whole file, with no target lines and no
        // problem, so Passed holds.
        if (translations.back().outcome == Translation::NOT_A_SHADER) {
            report.not_a_shader = true;
            return report;
        }
    }
    // The pixel outputs the marks name are the file's, alike on every
    // target; a file no target translates draws nothing to check.
    auto translated = std::find_if(translations.begin(), translations.end(),
                                   [](const Translation& t) { return t.outcome == Translation::TRANSLATED; });
    // The first translated target's info names the outputs. With none translated, the last
    // translation's info is used, and no expectations are read.
    const ShaderInfo& info = (translated != translations.end() ? *translated : translations.back()).info;
    std::vector<std::vector<PixelExpectation>> expected(translations.size());
    for (size_t i = 0; i < translations.size() && translated != translations.end(); ++i)
        if (!ExpectationsFor(marks, OutputIds(info), kTargets[i].bit, &expected[i], &report.problem)) return report;
    std::vector<Drawing> drawings;
    for (size_t i = 0; i < translations.size(); ++i)
        report.targets.push_back(
            Judge(device, translations[i], marks, kTargets[i].bit, expected[i], options, &drawings));
    // Comparing has to wait until every target has drawn, since Reference chooses among all the
    // drawings.
    for (TargetLine& line : report.targets)
        if (line.verdict.empty()) Compare(info, drawings, &line);
    if (options.show)
        for (const Drawing& d : drawings) Show(info, d, &report.shown);
    return report;
}

bool FileReport::Passed() const {
    // A file that was skipped as not a shader has no problem and no lines, so it passes.
    return problem.empty() &&
           std::none_of(targets.begin(), targets.end(), [](const TargetLine& line) { return line.failed; });
}

std::vector<std::string> FileReport::Lines() const {
    std::vector<std::string> lines;
    if (!problem.empty()) lines.push_back(path + ": " + problem);
    if (not_a_shader) lines.push_back(path + ": not a Shader XML, passed over");
    for (const TargetLine& line : targets) {
        // Messages end in a line break or carry several lines: one line each.
        std::string verdict = line.verdict;
        // After line breaks become spaces, the trailing spaces they leave are trimmed so that each
        // verdict ends cleanly.
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        while (!verdict.empty() && verdict.back() == ' ') verdict.pop_back();
        lines.push_back(path + " " + GetTargetName(line.target) + ": " + verdict);
    }
    lines.insert(lines.end(), shown.begin(), shown.end());
    return lines;
}

std::vector<std::string> ListShaderFiles(const std::string& path) {
    std::vector<std::string> files;
    std::error_code error;
    // A path that is not a directory, including one that does not exist, is returned as the only
    // file and fails later when it is read.
    if (!std::filesystem::is_directory(path, error)) {
        files.push_back(path);
        return files;
    }
    // The walk stops quietly at the first error, keeping the files found so far. Sorting gives a
    // fixed order whatever the directory order is.
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".xml") files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace draw
}  // namespace ShaderTool
