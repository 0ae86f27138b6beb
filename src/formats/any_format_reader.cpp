#include "formats/any_format_reader.hpp"

#include <cerrno>
#include <functional>
#include <vector>

#include "formats/readers.hpp"
#include "input/x_file_scanner.hpp"
#include "records/file_io.hpp"
#include "records/run_fault.hpp"

namespace tkcell::formats {

namespace {

// Text formats are read whole; larger files are not processing results.
constexpr std::size_t largest_text = 64 * 1024 * 1024;
// An XDS reflection file's header is a few kilobytes.
constexpr std::size_t largest_xds_header = 1024 * 1024;
constexpr std::string_view xds_header_end = "!END_OF_HEADER";

[[noreturn]] void read_failed(const std::string& name, int error) {
  throw RunFault(exit_refused, "cannot read " + name + ": " + io::describe_errno(error));
}

// Reads on into `bytes` until `enough` says so, the file ends, or `limit`. A
// read that fails is a fault, never the file's end.
template <typename Enough>
void read_until(const std::string& name, int fd, std::string& bytes, std::size_t limit,
                Enough enough) {
  char block[16384];
  while (bytes.size() < limit && !enough(bytes)) {
    const long got = io::read_some(fd, block, sizeof block);
    if (got < 0) read_failed(name, errno);
    if (got == 0) return;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool looks_like_cif(std::string_view first_bytes) {
  // The first token that is not a comment.
  std::size_t position = 0;
  while (position < first_bytes.size()) {
    const char c = first_bytes[position];
    if (c == '#') {
      position = first_bytes.find('\n', position);
      if (position == std::string_view::npos) return false;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++position;
    } else {
      break;
    }
  }
  const std::string_view token = first_bytes.substr(position, 5);
  if (token.size() < 5) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if ((token[i] | 0x20) != "data"[i]) return false;
  }
  return token[4] == '_';
}

bool looks_like_dials_expt(std::string_view first_bytes) {
  const std::size_t first = first_bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && first_bytes[first] == '{' &&
         first_bytes.find("\"ExperimentList\"") != std::string_view::npos;
}

CellOrReason read_text_formats(const TextFile& file, FileNotes& notes) {
  using Reader = std::function<FormatResult()>;
  std::vector<Reader> readers = {
      [&] { return read_dials_expt(file, notes); },  [&] { return read_xds_gxparm(file); },
      [&] { return read_xds_correct(file, notes); }, [&] { return read_cif(file, notes); },
      [&] { return read_aimless_log(file, notes); }, [&] { return read_shelx(file, notes); },
      [&] { return read_scalepack(file); },
  };
  // A file that starts as a CIF is read as one before any label search: a
  // text field of a CIF may quote any other program's lines.
  if (looks_like_cif(file.bytes.substr(0, 4096))) std::swap(readers[0], readers[3]);
  std::string reasons;
  for (const Reader& reader : readers) {
    FormatResult result = reader();
    if (result.is_this_format()) return std::move(result).take();
    if (!result.why_not().empty()) reasons += "; " + result.why_not();
  }
  return NoCell{
      "has no unit cell line, nor a cell any other reader finds (tried XDS CORRECT.LP, "
      "XDS_ASCII.HKL, GXPARM.XDS, DIALS .expt, CIF, mmCIF, SHELX, scalepack, MTZ and AIMLESS)" +
      reasons};
}

CellOrReason AnyFormatReader::read(InputFile file, FileNotes& notes) {
  const std::string name = file.name();
  const int fd = file.fd();
  XFile x_file(std::move(file), scan_block_);
  // The scanner's first read serves to recognise the file: no byte is read
  // twice for a DENZO file, nor copied.
  const std::string_view first = x_file.first_bytes();
  if (looks_like_mtz(first)) return read_mtz(x_file.file());
  if (looks_like_xds_ascii(first)) {
    text_.assign(first);
    read_until(name, fd, text_, largest_xds_header, [](const std::string& bytes) {
      return bytes.find(xds_header_end) != std::string::npos;
    });
    return read_xds_ascii(std::string_view(text_).substr(0, text_.find(xds_header_end)), notes);
  }
  // A DIALS experiment list or a CIF is known by its start, before the
  // DENZO rule: either may hold a line that starts "unit cell".
  if (looks_like_dials_expt(first) || looks_like_cif(first))
    return read_whole_text(name, fd, notes);
  const bool denzo = x_file.first_line(XLabel::unit_cell).found;
  if (x_file.read_failed()) read_failed(name, x_file.read_error());
  if (denzo) {
    CellOrReason reading = read_denzo(x_file, read_doubles());
    if (x_file.read_failed()) read_failed(name, x_file.read_error());
    return reading;
  }
  // Not DENZO output: the text readers take the whole file, which one read
  // usually held; a larger one is read again.
  if (const std::optional<std::string_view> whole = x_file.whole_file()) {
    return read_text_formats(TextFile{name, *whole}, notes);
  }
  return read_whole_text(name, fd, notes);
}

CellOrReason AnyFormatReader::read_whole_text(const std::string& name, int fd, FileNotes& notes) {
  text_.clear();
  if (!io::seek_to_start(fd)) throw RunFault(exit_refused, "cannot read " + name + " again");
  read_until(name, fd, text_, largest_text + 1, [](const std::string&) { return false; });
  if (text_.size() > largest_text) {
    return NoCell{
        "has no DENZO unit cell line, and is too large (over 64 MiB) for the other "
        "readers"};
  }
  return read_text_formats(TextFile{name, text_}, notes);
}

}  // namespace tkcell::formats
