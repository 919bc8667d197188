// Graphic cards on a published site: the picture of each kind as a PNG of
// the screen the display shows it on, read back pixel for pixel; the
// hotspots as an image map and a list; pictures that are refused or
// cannot be read leave the card's text.
#include <png.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "graphics/graphic_card.h"
#include "publish/publish.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/picture_encoder.h"
#include "support/scenario.h"

namespace {

using Bytes = std::string;

// Colours as 0xRRGGBB, the layout that Png::at returns. Number 6 is brown, 0xAA5500, and not the
// dark yellow 0xAAAA00 that the pattern of the others would give.
constexpr uint32_t EGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A decoded picture, three bytes a pixel, row after row without padding. A width of 0 means that
// it could not be read.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // The range is not checked, so the caller compares the size first. In a picture 320 wide, pixel
  // (2, 1) starts at byte (320 + 2) x 3 = 966.
  uint32_t at(int x, int y) const {
    const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// Uses libpng's simplified reading: the first call takes the header, the second the pixels. Either
// failure returns with width 0, which the size check in the test catches before a pixel is read.
// libpng releases its own data after a failure and after the last call, so nothing is freed here.
Png readPng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  // The format must be set before the size is asked for, as PNG_IMAGE_SIZE is worked out from it;
  // libpng then converts whatever the file holds to RGB.
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return out;
  out.width = int(image.width);
  out.height = int(image.height);
  return out;
}

// A picture `width` wide and `height` high, colour (x + 3 y) % colours.
TestPicture stripes(int width, int height, int colours) {
  // Each row is the one above moved by three colours, so swapped or shifted rows do not match:
  // with 16 colours, pixel (5, 2) is (5 + 6) % 16 = 11. A pixel is one byte, so at most 256
  // colours fit.
  TestPicture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(uint8_t((x + 3 * y) % colours));
  return p;
}

class SitePictures : public ScenarioTest {
 protected:
  // The Homecard leads to graphic card 0 ("scene"), whose hotspot leads
  // to card 1.
  void project(const std::vector<std::string>& graphicLines) {
    // Writes the cards but not the picture that graphicLines names; the test writes that itself
    // before it calls site(). A second call overwrites the cards of the first.
    startPlatform("");
    writeFile("PIC", cardFile({.kind = KIND_HOME,
                               .projectDir = "PIC_",
                               .lines = {"See the " + linkword(LINK_GRAPHIC, "scene", 0)}}));
    std::filesystem::create_directories(dir / "PIC_" / "D1");
    writeFile("PIC_/D1/scene.000",
              cardFile({.kind = KIND_GRAPHIC, .keyname = "scene", .lines = graphicLines}));
    writeFile("PIC_/D1/sun.001", cardFile({.keyname = "sun", .lines = {"Warm."}}));
  }

  std::map<std::string, std::string> site() {
    ScannedProject p;
    std::string failure;
    EXPECT_EQ(scanProject("PIC", p, &failure), 1) << failure;
    std::map<std::string, std::string> out;
    for (const SiteFile& f : buildSite(p)) out[f.name] = f.bytes;
    return out;
  }
};

TEST_F(SitePictures, EachKindOfPictureBecomesAPngOfTheScreenItIsShownOn) {
  TestPicture vga = stripes(16, 8, 256);
  // Entry 0 is 0x102030 and entry 1 is 0x112131. Entry 0 is not black, so the screen around the
  // picture can be told from one left empty.
  for (int i = 0; i < 256; ++i) vga.colours.push_back(0x102030u + uint32_t(i) * 0x010101u);
  TestPicture ega = stripes(24, 10, 16);
  for (int i = 0; i < 16; ++i) ega.colours.push_back(0x0F0000u * uint32_t(i) + 0x11u);
  const TestPicture runs = stripes(320, 2, 16), packed = stripes(640, 3, 16);
  struct Case {
    const char* file;
    Bytes bytes;
    const char* resolution;
    // A reference to one of the pictures above, which therefore have to outlive the table.
    const TestPicture& picture;
    int width, height;
    // The PCX pictures start at the top of the screen, the pixel runs end at its bottom: two rows
    // on a screen of 200 start at row 198, three at row 197.
    int top;          // the picture's first row on the screen
    uint32_t blank;   // the screen around it
    bool ownColours;  // else the mode's, EGA's first sixteen
  } cases[] = {
      {"SCENE.PCX", encodePcx(vga, 8, 1), "320x200", vga, 320, 200, 0, 0x102030, true},
      {"SCENE.PCX", encodePcx(ega, 1, 4), "640x350", ega, 640, 350, 0, 0x000011, true},
      {"SCENE.SPR", encodePixelRuns(runs, false), "320x200", runs, 320, 200, 198, 0, false},
      {"SCENE.PPR", encodePixelRuns(packed, true), "640x200", packed, 640, 200, 197, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" ") + c.resolution);
    project({std::string("FILEPATH=") + c.file, std::string("RESOLUTION=") + c.resolution});
    writeFile(c.file, c.bytes);
    auto files = site();
    // Stops here when the picture is missing, because files[...] would quietly add an empty entry.
    ASSERT_EQ(files.count("0/card-000.png"), 1u);
    const Png png = readPng(files["0/card-000.png"]);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    for (int y = 0; y < c.picture.height; ++y)
      for (int x = 0; x < c.picture.width; ++x) {
        const uint8_t index = c.picture.pixels[size_t(y) * size_t(c.picture.width) + size_t(x)];
        ASSERT_EQ(png.at(x, c.top + y), c.ownColours ? c.picture.colours[index] : EGA[index])
            << x << "," << y;
      }
    // Looks at a right-hand corner the picture does not cover: the bottom one when the picture
    // stands at the top, otherwise the top one.
    EXPECT_EQ(png.at(c.width - 1, c.top ? 0 : c.height - 1), c.blank);
    EXPECT_NE(files["0/card-000.html"].find("<img src=\"../0/card-000.png\" width=\"" +
                                            std::to_string(c.width) + "\" height=\"" +
                                            std::to_string(c.height) + "\" alt=\"scene\">"),
              std::string::npos);
    // The same bytes on every run.
    EXPECT_EQ(site()["0/card-000.png"], files["0/card-000.png"]);
  }
}

TEST_F(SitePictures, AHotspotIsARectangleForEachRunOfCellsAndAListedLink) {
  std::vector<std::string> lines = {"FILEPATH=SCENE.SPR", "RESOLUTION=320x200"};
  // Grid cells are 2 x 4 pixels at 320 x 200 (160 columns, 50 rows).
  // Runs of one span on rows one under another make one rectangle.
  for (const std::string& l : encodeHotspot({{2, 10, 5}, {3, 12, 4}, {4, 12, 4}}))
    lines.push_back(l);
  // The hotspot's spans are row, first column and length. Row 2, column 10, length 5 gives x from
  // 20 to 30 and y from 8 to 12; rows 3 and 4, column 12, length 4 join into x from 24 to 32 and y
  // from 12 to 20.
  lines.push_back("LINKWORD=" + linkword(LINK_DOOR, "sun", 1));
  // A hotspot without a LINKWORD= line leads nowhere, as in the reader.
  for (const std::string& l : encodeHotspot({{40, 0, 160}})) lines.push_back(l);
  project(lines);
  writeFile("SCENE.SPR", encodePixelRuns(stripes(320, 200, 16), false));
  const std::string page = site()["0/card-000.html"];
  // The block is compared as one piece, so an area or list item for the hotspot without a link
  // would break the match. Two rectangles of one hotspot make two areas but a single list item.
  EXPECT_NE(page.find("<div class=\"picture\"><img src=\"../0/card-000.png\" width=\"320\" "
                      "height=\"200\" alt=\"scene\" usemap=\"#hotspots\">\n"
                      "<map name=\"hotspots\">\n"
                      "<area shape=\"rect\" coords=\"20,8,30,12\" href=\"../0/card-001.html\" "
                      "alt=\"sun\">\n"
                      "<area shape=\"rect\" coords=\"24,12,32,20\" href=\"../0/card-001.html\" "
                      "alt=\"sun\">\n"
                      "</map>\n</div>\n"
                      "<ul class=\"hotspots\">\n"
                      "<li><a class=\"door\" href=\"../0/card-001.html\">sun</a></li>\n</ul>\n"),
            std::string::npos)
      << page;
  // With the picture shown, the card's own lines such as FILEPATH= are left off the page.
  EXPECT_EQ(page.find("<pre>"), std::string::npos);
}

TEST_F(SitePictures, APictureRefusedOrUnreadableLeavesTheCardsTextAndPublishGoesOn) {
  namespace fs = std::filesystem;
  const Bytes good = encodePcx(stripes(8, 8, 256), 8, 1);
  fs::create_directories(dir / "OUT");
  // This is a readable picture, so the cases that lead to it are refused for their path and not
  // for their contents.
  writeFile("OUT/SCENE.PCX", good);
  fs::create_directories(dir / "HERE");
  fs::create_symlink(dir / "OUT", dir / "HERE" / "LINKED");
  fs::create_symlink(dir / "OUT" / "SCENE.PCX", dir / "LINK.PCX");
  // The first 200 bytes keep the 128-byte PCX header whole, so the fault lies in what follows it.
  writeFile("CUT.PCX", good.substr(0, 200));
  struct Case {
    const char* path;
    // The same words must appear in the warning and on the page. No SCENE.BMP is written, yet its
    // message is about the format and not about opening the file.
    const char* why;
  } cases[] = {
      {"..\\OUT.PCX", "the picture ..\\OUT.PCX is not named within the project's directory"},
      {"HERE\\..\\OUT\\SCENE.PCX",
       "the picture HERE\\..\\OUT\\SCENE.PCX is not named within the project's directory"},
      {"C:\\OUT\\SCENE.PCX",
       "the picture C:\\OUT\\SCENE.PCX is not named within the project's directory"},
      {"HERE\\LINKED\\SCENE.PCX",
       "the picture HERE\\LINKED\\SCENE.PCX is reached through a symbolic link"},
      {"LINK.PCX", "the picture LINK.PCX is reached through a symbolic link"},
      {"GONE.PCX", "the picture GONE.PCX cannot be opened"},
      {"CUT.PCX", "the picture CUT.PCX ends before its picture does"},
      {"SCENE.BMP", "the picture cannot be shown: Unrecognized graphics file format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    project({std::string("FILEPATH=") + c.path, "RESOLUTION=320x200"});
    testing::internal::CaptureStderr();
    auto files = site();
    // The whole output is compared, so a second warning would fail too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("corvane: scene.000: ") + c.why + "; its page shows the card's text\n");
    EXPECT_EQ(files.count("0/card-000.png"), 0u);
    const std::string& page = files["0/card-000.html"];
    // The reason is followed at once by the card's text, which starts with the very FILEPATH= line
    // that was refused.
    EXPECT_NE(page.find(std::string("<p class=\"picture-note\">Not shown: ") + c.why +
                        ".</p>\n<pre>FILEPATH="),
              std::string::npos)
        << page;
    EXPECT_EQ(files.count("home.html"), 1u);
  }
}

}  // namespace
