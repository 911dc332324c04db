#include "view/render_html.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/environment.h"
#include "testing/decode_png.h"
#include "testing/test_files.h"
#include "view/render_display_text.h"

namespace quorveln {

namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(RenderHtmlTest, GraphCellsCarryThePaletteColors) {
  const std::string page =
      RenderDisplayText(ViewFormat::kHtml, "t",
                        "@0C@\xB3@08@\xC4\xC4\xC4\xC4\xC4@0C@\xB3@4E@    250@0C@\xB3@03@\r\n");
  EXPECT_NE(page.find("<span class=\"fc b0\">│</span><span class=\"f8 b0\">─────</span>"
                      "<span class=\"fc b0\">│</span><span class=\"fe b4\">    250</span>"
                      "<span class=\"fc b0\">│</span>\n"),
            std::string::npos)
      << page;
  for (const char* rule : {".fe { color: #FFFF55; }", ".b4 { background-color: #AA0000; }",
                           ".f8 { color: #555555; }", ".fc { color: #FF5555; }",
                           ".b0 { background-color: #000000; }", ".f6 { color: #AA5500; }"}) {
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
  }
}

TEST(RenderHtmlTest, IsOneSelfContainedPageWithAScreenPerClear) {
  const std::string page = RenderDisplayText(
      ViewFormat::kHtml, "<b>&", "@CLS@\r\na<b>&\"c\r\n@PAUSE@\r\n@CLS@@NOPAUSE@second\r\n");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  EXPECT_NE(page.find("<title>&lt;b&gt;&amp;</title>"), std::string::npos);
  EXPECT_NE(page.find("\"DejaVu Sans Mono\""), std::string::npos);
  EXPECT_EQ(CountOf(page, "<pre class=\"screen\">"), 2u);
  EXPECT_EQ(CountOf(page, "</pre>"), 2u);
  EXPECT_EQ(CountOf(page, "<link"), 0u);
  EXPECT_EQ(CountOf(page, "<script"), 0u);
  // The empty row after the first clear survives the newline that a browser drops after <pre>.
  EXPECT_NE(
      page.find("<pre class=\"screen\">\n\n<span class=\"f7 b0\">a&lt;b&gt;&amp;&quot;c</span>\n"
                "<span class=\"pause\">[pause]</span>\n</pre>\n"
                "<pre class=\"screen\">\n<span class=\"f7 b0\">second</span>\n</pre>\n"),
      std::string::npos)
      << page;
}

}  // namespace

// --- The page as a browser draws it ------------------------------------------------------------

namespace {

// Where the page places the first screen and how tall its rows are (body padding, line height).
constexpr int kScreenLeft = 8;
constexpr int kScreenTop = 8;
constexpr int kRowHeight = 18;

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path == nullptr ? "" : path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = std::min(dirs.find(':', start), dirs.size());
    std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / program;
    std::error_code ec;
    if (end > start && std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    start = end + 1;
  }
  return "";
}

// Takes a screenshot of `page` in a fresh profile, without touching the network.
bool ScreenshotPage(const std::string& chromium, const std::string& dir, const std::string& page,
                    RgbImage* image, std::string* err) {
  std::string html_path = dir + "/page.html";
  std::string png_path = dir + "/shot.png";
  WriteWholeFile(html_path, page);
  std::string command = "timeout 30 '" + chromium +
                        "' --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update --disable-sync"
                        " --hide-scrollbars --force-device-scale-factor=1 --window-size=800,480"
                        " --user-data-dir='" +
                        dir + "/profile' --screenshot='" + png_path + "'" +
                        (geteuid() == 0 ? " --no-sandbox" : "") + " 'file://" + html_path + "' >'" +
                        dir + "/chromium.log' 2>&1";
  if (std::system(command.c_str()) != 0 || !FileExists(png_path)) {
    *err = "chromium failed: " + ReadWholeFile(dir + "/chromium.log");
    return false;
  }
  return DecodePng(ReadWholeFile(png_path), image, err);
}

struct CellBox {
  int left, top, right, bottom;  // pixels, right and bottom excluded
};

// Screen columns and rows are counted from 1; `column_width` is measured from the page.
CellBox CellAt(int column, int row, double column_width) {
  return CellBox{kScreenLeft + static_cast<int>((column - 1) * column_width + 0.5),
                 kScreenTop + (row - 1) * kRowHeight,
                 kScreenLeft + static_cast<int>(column * column_width + 0.5),
                 kScreenTop + row * kRowHeight};
}

int Distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The pixel of the cell that comes closest to `color`, and how close it is.
struct ClosestPixel {
  int x = 0;
  int y = 0;
  int distance = 255;
};

ClosestPixel FindClosest(const RgbImage& image, CellBox box, Rgb color) {
  ClosestPixel best;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      int distance = Distance(PixelAt(image, x, y), color);
      if (distance < best.distance) best = ClosestPixel{x, y, distance};
    }
  }
  return best;
}

// Returns how close the cell's closest pixel comes to `color`.
int ClosestInCell(const RgbImage& image, CellBox box, Rgb color) {
  return FindClosest(image, box, color).distance;
}

Rgb CellCenter(const RgbImage& image, CellBox box) {
  return PixelAt(image, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

// The screen is a black block 80 columns wide on a grey page, so its width gives the column
// width.
double MeasureColumnWidth(const RgbImage& image) {
  int x = kScreenLeft;
  while (x < image.width && Distance(PixelAt(image, x, kScreenTop + 1), Rgb{0, 0, 0}) == 0) ++x;
  return (x - kScreenLeft) / static_cast<double>(kScreenColumns);
}

constexpr Rgb kRed{0xAA, 0x00, 0x00};
constexpr Rgb kYellow{0xFF, 0xFF, 0x55};
constexpr Rgb kLightRed{0xFF, 0x55, 0x55};
constexpr Rgb kDarkGrey{0x55, 0x55, 0x55};
constexpr Rgb kBlack{0x00, 0x00, 0x00};

TEST(RenderHtmlTest, BrowserDrawsTheTotalsPageInThePcColors) {
  std::string chromium = FindOnPath("chromium");
  if (chromium.empty()) {
    // On a developer's machine the check is a bonus. In CI a missing browser means a broken
    // set-up, and a skip there would look like a check that was made.
    if (!GetEnvironment("CI").empty()) FAIL() << "CI is set but chromium is not on PATH";
    GTEST_SKIP() << "chromium is not on PATH; the browser check is skipped";
  }
  ScopedTempDir dir;
  std::string page = RenderDisplayText(ViewFormat::kHtml, "totals",
                                       ReadWholeFile(QUORVELN_TESTDATA "/totals_the_board.bbs"));
  RgbImage image;
  std::string err;
  ASSERT_TRUE(ScreenshotPage(chromium, dir.path, page, &image, &err)) << err;
  double column_width = MeasureColumnWidth(image);
  ASSERT_GT(column_width, 6.0);
  ASSERT_LT(column_width, 14.0);
  auto cell = [&](int column, int row) { return CellAt(column, row, column_width); };

  // The bar of 250 files: "    250" in columns 44 to 50 of row 13, plain bar cells below it.
  EXPECT_EQ(Distance(CellCenter(image, cell(45, 13)), kRed), 0);
  EXPECT_EQ(Distance(CellCenter(image, cell(47, 17)), kRed), 0);
  EXPECT_LE(ClosestInCell(image, cell(49, 13), kYellow), 24);
  // A gridline, the frame's bottom, and the black screen next to the frame.
  EXPECT_LE(ClosestInCell(image, cell(12, 9), kDarkGrey), 24);
  EXPECT_LE(ClosestInCell(image, cell(40, 21), kLightRed), 24);
  EXPECT_EQ(Distance(CellCenter(image, cell(5, 12)), kBlack), 0);

  // The box lines join from cell to cell: the frame's left side (column 9) runs unbroken from
  // row 5 to row 20, and its bottom line (row 21) from column 10 to column 70.
  ClosestPixel side = FindClosest(image, cell(9, 12), kLightRed);
  for (int y = cell(9, 5).top + kRowHeight / 2; y < cell(9, 20).top + kRowHeight / 2; ++y) {
    ASSERT_LE(Distance(PixelAt(image, side.x, y), kLightRed), 48) << "frame side broken at y " << y;
  }
  ClosestPixel bottom = FindClosest(image, cell(40, 21), kLightRed);
  for (int x = cell(10, 21).left; x < cell(70, 21).right; ++x) {
    ASSERT_LE(Distance(PixelAt(image, x, bottom.y), kLightRed), 48)
        << "frame bottom broken at x " << x;
  }
}

}  // namespace

}  // namespace quorveln
