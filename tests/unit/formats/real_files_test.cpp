// Every real processing file in the shared collection beside the checkout,
// when it is there, gives the cell its catalogue lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "unit/formats/format_fixture.hpp"

namespace tkcell {
namespace {

namespace fs = std::filesystem;

// One expectation per file. The path is relative to the collection's root, the cell runs a, b, c,
// alpha, beta, gamma, and an empty optional says the reader must report nothing there, not that
// the value goes unchecked.
struct RealFile {
  const char* path;
  const char* format;
  std::array<double, 6> cell;
  // Zero asks for an exact match, since EXPECT_NEAR passes when the difference is at most the
  // bound.
  double cell_tolerance;  // the catalogue rounds some cells
  std::optional<double> mosaicity;
  std::optional<double> temperature;
  // Only the a axis is compared, but whether this is set stands for the whole cell_sd array.
  std::optional<double> sd_a;
};

const RealFile real_files[] = {
    {"xds/CORRECT_lysozyme_2022.LP",
     "xds-correct",
     {78.538, 78.538, 37.285, 90, 90, 90},
     0,
     0.059,
     std::nullopt,
     5.1e-3},
    {"xds/CORRECT_xia2doc_2006.LP",
     "xds-correct",
     {51.593, 51.591, 157.596, 90.071, 90.006, 90.093},
     0,
     0.188,
     std::nullopt,
     3.4e-2},
    {"xds/XDS_ASCII_lysozyme_2022_header.HKL",
     "xds-ascii",
     {78.538, 78.538, 37.285, 90, 90, 90},
     0,
     0.059,
     std::nullopt,
     std::nullopt},
    {"xds/GXPARM_lysozyme_2022.XDS",
     "xds-gxparm",
     {78.5385, 78.5385, 37.2846, 90, 90, 90},
     0,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"dials/split_00.expt",
     "dials",
     {285.39198, 166.03930, 285.85314, 90.0000, 119.99114, 90.0000},
     1e-4,
     0.026718,
     std::nullopt,
     std::nullopt},
    {"cif/4003024.cif",
     "cif",
     {5.5592, 5.5592, 5.5592, 90, 90, 90},
     0,
     std::nullopt,
     298.0,
     0.0009},
    {"mmcif/3dg1_final.cif",
     "mmcif",
     {41.400, 4.785, 18.594, 90, 115.88, 90},
     0,
     std::nullopt,
     100.0,
     std::nullopt},
    {"shelx/vt-series/200K/200.ins",
     "shelx",
     {10.272757, 4.673770, 11.309690, 90, 92.1849, 90},
     0,
     std::nullopt,
     std::nullopt,
     0.000643},
    {"shelx/vt-series/210K/210.ins",
     "shelx",
     {10.275107, 4.677130, 11.313694, 90, 92.1637, 90},
     0,
     std::nullopt,
     std::nullopt,
     0.000677},
    {"shelx/vt-series/220K/220.ins",
     "shelx",
     {10.274638, 4.679899, 11.321143, 90, 92.1143, 90},
     0,
     std::nullopt,
     std::nullopt,
     0.000704},
    {"shelx/vt-series/230K/230.ins",
     "shelx",
     {10.281207, 4.683848, 11.320757, 90, 92.1176, 90},
     0,
     std::nullopt,
     std::nullopt,
     0.000691},
    {"shelx/vt-series/240K/240.ins",
     "shelx",
     {10.277258, 4.686109, 11.333463, 90, 92.0179, 90},
     0,
     std::nullopt,
     std::nullopt,
     0.000809},
    {"mtz/5e5z.mtz",
     "mtz",
     {9.643, 9.609, 19.029, 90, 101.224, 90},
     5e-4,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"aimless/aimless_lysozyme_2022.log",
     "aimless",
     {78.54, 78.54, 37.28, 90, 90, 90},
     0,
     0.06,
     std::nullopt,
     std::nullopt},
};

TEST(RealFiles, EachGivesTheCellItsCatalogueLists) {
  const fs::path root = TKCELL_REALDATA_DIR;
  // FORMATS.md marks the collection as present. Without it the test counts as skipped, so a
  // checkout on its own does not fail; with it, each file in the table must give a cell.
  if (!fs::exists(root / "FORMATS.md")) GTEST_SKIP() << "no real files at " << root;
  for (const RealFile& real : real_files) {
    const fs::path path = root / real.path;
    formats::AnyFormatReader reader;
    FileNotes notes;
    const auto result = reader.read(InputFile::open(path.string()), notes);
    // This has to end the test, because std::get on the next step would throw for a NoCell. The
    // reason in the message is evaluated only on failure, when the variant does hold a NoCell.
    ASSERT_TRUE(std::holds_alternative<FileContents>(result))
        << real.path << ": " << std::get<NoCell>(result).reason;
    const FileContents& contents = std::get<FileContents>(result);
    EXPECT_EQ(contents.format, real.format) << real.path;
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(contents.cell[i].value, real.cell[i], real.cell_tolerance)
          << real.path << " " << i;
    }
    // Presence is compared both ways, so a mosaicity reported where the row has none fails too.
    EXPECT_EQ(contents.mosaicity.has_value(), real.mosaicity.has_value()) << real.path;
    if (real.mosaicity) {
      EXPECT_NEAR(contents.mosaicity->value, *real.mosaicity, 1e-6) << real.path;
    }
    EXPECT_EQ(contents.file_temperature.has_value(), real.temperature.has_value()) << real.path;
    if (real.temperature) {
      EXPECT_EQ(*contents.file_temperature, *real.temperature) << real.path;
    }
    EXPECT_EQ(contents.cell_sd.has_value(), real.sd_a.has_value()) << real.path;
    if (real.sd_a) {
      EXPECT_DOUBLE_EQ((*contents.cell_sd)[0], *real.sd_a) << real.path;
    }
  }
  // The DENZO files of the collection are read as DENZO.
  for (const auto& entry : fs::directory_iterator(root / "denzo-x")) {
    // The comparison is case-sensitive and includes the dot, and the iterator does not descend
    // into subfolders.
    if (entry.path().extension() != ".x") continue;
    formats::AnyFormatReader reader;
    FileNotes notes;
    const auto result = reader.read(InputFile::open(entry.path().string()), notes);
    // A .x file without a cell passes here; the claim is only that a cell found in one is credited
    // to DENZO.
    if (const auto* contents = std::get_if<FileContents>(&result)) {
      EXPECT_EQ(contents->format, "denzo") << entry.path();
    }
  }
}

}  // namespace
}  // namespace tkcell
