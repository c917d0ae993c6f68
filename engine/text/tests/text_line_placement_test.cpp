// Where the lines of drawn text go, against what measuring the text says:
// fonts the data manifest rescales (their line spacing already holds the
// scale), text scales, vertical spacing, alignment and rotation.
//
// The fonts are those of the fixture (line spacing 20, height 16; glyphs
// 8x12 at offset (1, 2)). The manifest makes "twice" 32 pixels high
// (scale 2, line spacing 40) and "large" 512 (scale 32, line spacing 640);
// "plain" is not listed. Text is drawn at (100, 1000).

#include <cmath>
#include <string>
#include <vector>

#include "engine/storage/data_manifests.h"
#include "engine/storage/database_manager.h"
#include "engine/storage/filesystem.h"
#include "engine/storage/tests/storage_test_support.h"
#include "engine/text/tests/text_fixture.h"

namespace {

const float kPi = 3.14159265358979f;
const float kX = 100.0f, kY = 1000.0f;

class LinePlacementTest : public TextDrawingTest {
protected:
    void SetUp() override {
        TextDrawingTest::SetUp();
        ZKFileSystem::Initialize();
        zk_data_manifest_databases.count = 0;
        zk_data_manifest_arrays.count = 0;
        manifest_ = folder_ / "manifest.xml";
        storage_test::WriteFile(manifest_,
                                "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"RESOURCES\">\n"
                                "<node id=\"fonts/twice.mft\" h=\"32\"/>\n<node id=\"fonts/large.mft\" h=\"512\"/>\n"
                                "<node id=\"fonts/twice-utf8.mft\" h=\"32\"/>\n"
                                "<node id=\"fonts/large-utf8.mft\" h=\"512\"/>\n</array>\n</root>\n");
        ZKI_AddManifest(manifest_.c_str());
        ASSERT_EQ(zk_data_manifest_arrays.count, 1);
    }
    void TearDown() override {
        zk_data_manifest_databases.count = 0;
        zk_data_manifest_arrays.count = 0;
        zk_dman.ReleaseDatabase(manifest_.c_str());
        ZKFileSystem::Deinitialize();
        TextDrawingTest::TearDown();
    }

    // A font of the fixture named fonts/<name>.mft, as loading leaves it
    // after the data manifest.
    zk_font_t* LoadedFont(const std::string& name, bool utf8) {
        std::string path = "fonts/" + name + (utf8 ? "-utf8" : "") + ".mft";
        zk_font_t* font = utf8 ? Utf8Font({}, path) : Latin1Font(ZK_LATIN1_GLYPHS, path);
        ZKI_UpdateFontAccordingToDataManifest(font);
        return font;
    }

    // The first corner of the first glyph of each line, the text having
    // one glyph per line start: glyphs are two to a line here.
    std::vector<vec2_t> LineStarts() {
        std::vector<vec2_t> starts;
        std::vector<DrawnQuad> quads = Quads();
        for (size_t i = 0; i < quads.size(); i += 2) starts.push_back({quads[i].corners[0].x, quads[i].corners[0].y});
        return starts;
    }

    storage_test::TempDirectory folder_;
    std::string manifest_;
};

// Each expected corner is worked out in the comment beside it: a bitmap
// font's text is lifted by 2 x text scale y in the font's own pixels
// (so font scale x text scale y x that on screen), lines are text scale y
// x (line spacing + vertical spacing) apart, and a bottom-aligned block of
// n lines is text scale y x (n line spacings + (n - 1) vertical spacings)
// high, a middle-aligned one is moved up by half of that.
TEST_F(LinePlacementTest, LinesGoWhereTheTextIsMeasuredTable) {
    struct Case {
        const char* name;
        const char* font;
        bool utf8;
        const char* text;
        unsigned align;
        float scale_x, scale_y, angle, vertical_spacing;
        std::vector<vec2_t> starts;
    } cases[] = {
        // Lift 2 x 2 = 4; glyph top 2 x 2 below its line; lines 40 apart.
        {"scale 2, one line", "twice", false, "ab", 0, 1, 1, 0, 0, {{102, 1000}}},
        {"scale 2, two lines", "twice", false, "ab\ncd", 0, 1, 1, 0, 0, {{102, 1000}, {102, 1040}}},
        // Lift 32 x 2 = 64; glyph top 64 below its line; lines 640 apart.
        {"scale 32, two lines", "large", false, "ab\ncd", 0, 1, 1, 0, 0, {{132, 1000}, {132, 1640}}},
        // The line ends at 1000 - 4: its top at 956, the glyph at 960.
        {"scale 2, bottom, one line", "twice", false, "ab", ZK_TEXT_ALIGN_BOTTOM, 1, 1, 0, 0, {{102, 960}}},
        // Block 40 + 5 + 40 = 85: tops at 996 - 85 = 911 and 956.
        {"scale 2, bottom, spacing 5", "twice", false, "ab\ncd", ZK_TEXT_ALIGN_BOTTOM, 1, 1, 0, 5,
         {{102, 915}, {102, 960}}},
        // Block 640 + 5 + 640 = 1285: tops at 936 - 1285 = -349 and 296.
        {"scale 32, bottom, spacing 5", "large", false, "ab\ncd", ZK_TEXT_ALIGN_BOTTOM, 1, 1, 0, 5,
         {{132, -285}, {132, 360}}},
        // Block 120, moved up 60: tops at 936, 976, 1016.
        {"scale 2, middle, three lines", "twice", false, "ab\ncd\nef", ZK_TEXT_ALIGN_MIDDLE, 1, 1, 0, 0,
         {{102, 940}, {102, 980}, {102, 1020}}},
        // Glyph matrix 2 across, 2 x 0.5 = 1 down. Lift 1; lines
        // 0.5 x (40 + 10) = 25 apart.
        {"scale 2, text scale y 0.5, spacing 10", "twice", false, "ab\ncd", 0, 1, 0.5f, 0, 10,
         {{102, 1001}, {102, 1026}}},
        // Font scale x text scales = 1: drawn straight; the same lines.
        {"scale 2, text scale 0.5, drawn straight", "twice", false, "ab\ncd", 0, 0.5f, 0.5f, 0, 10,
         {{101, 1001}, {101, 1026}}},
        // Lift 2 x 2 x 2 = 8; block 2 x (20 + 10 + 20) = 100: tops at 892
        // and 952, glyphs 2 x 2 below.
        {"scale 1, text scale y 2, spacing 10, bottom", "plain", false, "ab\ncd", ZK_TEXT_ALIGN_BOTTOM, 1, 2, 0, 10,
         {{101, 896}, {101, 956}}},
        // A quarter turn: the text's down is the screen's left. The glyph's
        // corner is 1 x 2 along the line (screen y) and 0 down; the second
        // line 40 further left.
        {"scale 2, a quarter turn", "twice", false, "ab\ncd", 0, 1, 1, kPi / 2, 0, {{100, 1002}, {60, 1002}}},
        {"UTF-8, scale 2, bottom, spacing 5", "twice", true, "ab\ncd", ZK_TEXT_ALIGN_BOTTOM, 1, 1, 0, 5,
         {{102, 915}, {102, 960}}},
        {"UTF-8, scale 32, two lines", "large", true, "ab\ncd", 0, 1, 1, 0, 0, {{132, 1000}, {132, 1640}}},
        // Block 0.5 x (3 x 40 + 2 x 10) = 70, moved up 35: tops at 964,
        // 989, 1014.
        {"UTF-8, scale 2, middle, text scale y 0.5, spacing 10", "twice", true, "ab\ncd\nef", ZK_TEXT_ALIGN_MIDDLE,
         1, 0.5f, 0, 10, {{102, 966}, {102, 991}, {102, 1016}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zk_font_t* font = LoadedFont(c.font, c.utf8);
        g()->ZK_Graphics_SetTextAlign(c.align);
        g()->ZK_Graphics_SetTextTransform(c.scale_x, c.scale_y, c.angle);
        g()->ZK_Graphics_SetTextVerticalSpacing(c.vertical_spacing);
        ForgetQuads();
        EXPECT_EQ(Draw(font, kX, kY, c.text), 20.0f) << "the widest line, in the font's own pixels";
        std::vector<vec2_t> starts = LineStarts();
        ASSERT_EQ(starts.size(), c.starts.size());
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_NEAR(starts[i].x, c.starts[i].x, 1e-3) << "line " << i;
            EXPECT_NEAR(starts[i].y, c.starts[i].y, 1e-3) << "line " << i;
        }

        // The measured height less the last line's spacing (these fonts'
        // line spacing exceeds their height) is how far the first line is
        // from the last.
        float width = 0, height = 0;
        g()->ZK_Graphics_GetTextSizef(font, &width, &height, "%s", c.text);
        float span = std::hypot(starts.back().x - starts[0].x, starts.back().y - starts[0].y);
        EXPECT_NEAR(span, height - c.scale_y * float(font->line_spacing), 1e-3);
    }
}

// An image block sits on its line's y as glyphs do.
TEST_F(LinePlacementTest, ImagesOnALaterLineOfARescaledFont) {
    zk_font_t* font = LoadedFont("twice", false);
    NamedBitmap("pic", 16, 16);
    Draw(font, kX, kY, "ab\n|img src='pic'|");
    std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    // In the font's pixels: the second line at -2 + 20 from y, the image's
    // middle (12 + 2) / 2 + 3 / 2 below it and half of 16 / 2 right of x;
    // times 2 on screen.
    float x = 0, y = 0;
    for (const zk_vertex_t& v : quads[2].corners) x += v.x / 4, y += v.y / 4;
    EXPECT_EQ(x, kX + 8.0f);
    EXPECT_EQ(y, kY + 53.0f);
    EXPECT_EQ(quads[2].width, 16.0f);
}

}  // namespace
