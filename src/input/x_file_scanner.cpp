// The block scanner over .x files and the two value readers.
#include "input/x_file_scanner.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "records/file_io.hpp"
#include "records/free_form.hpp"
#include "records/read_status.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

namespace {

constexpr char unit_cell_label[] = "unit cell";
constexpr char mosaicity_label[] = "mosaicity";
static_assert(sizeof unit_cell_label - 1 == x_label_columns);
static_assert(sizeof mosaicity_label - 1 == x_label_columns);

// Reads the values of a labelled line; faults name the file and the line.
void read_values(const XFile& x_file, const LabelledLine& line,
                 std::span<const FreeFormTarget> targets, const char* what) {
  const std::string_view value_text = std::string_view(line.text).substr(x_label_columns);
  const int status = read_free_form_from_text(value_text, targets);
  if (status == read_ok) return;
  const std::string where = x_file.name() + ", line " + std::to_string(line.line_number) + ": ";
  const std::string quoted = " [" + line.text + "]";
  if (status == read_ran_out) {
    throw RunFault(exit_value_text_ran_out,
                   where + "the read reached the end of the " + what + " line before its " +
                       std::to_string(targets.size()) +
                       (targets.size() == 1 ? " value" : " values") + " were read:" + quoted);
  }
  throw RunFault(exit_invalid_value, where + "the " + std::string(what) +
                                         " line holds a value that is not a number:" + quoted);
}

}  // namespace

XFile::XFile(const std::string& name, std::vector<char>& block)
    : file_(InputFile::open(name)), block_(block) {
  if (block_.empty()) block_.resize(x_scan_block_size);
}

bool XFile::refill() {
  const long got = io::read_some(file_.fd(), block_.data(), block_.size());
  if (got <= 0) {
    // A last line without a line end still counts; after a read failure the
    // unfinished line was never delivered.
    if (got == 0 && in_line_) examine(head_.data(), head_length_);
    in_line_ = false;
    finished_ = true;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(got);
  return true;
}

void XFile::examine(const char* line, std::size_t length) {
  if (length < x_label_columns) return;
  length = std::min(length, x_line_columns);
  if (const void* cr = std::memchr(line, '\r', length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(cr) - line);
    if (length < x_label_columns) return;
  }
  LabelledLine* match = nullptr;
  if (line[0] == 'u' && std::memcmp(line, unit_cell_label, x_label_columns) == 0) {
    match = &unit_cell_;
  } else if (line[0] == 'm' && std::memcmp(line, mosaicity_label, x_label_columns) == 0) {
    match = &mosaicity_;
  }
  if (match == nullptr || match->found) return;
  match->found = true;
  match->line_number = line_number_;
  match->text.assign(line, length);
}

// Keeps the counting columns of a line that goes on past the block.
void XFile::take_head(const char* from, std::size_t length) {
  if (head_complete_) return;
  const std::size_t room = x_line_columns - head_length_;
  const std::size_t taken = std::min(room, length);
  std::memcpy(head_.data() + head_length_, from, taken);
  head_length_ += taken;
  // Once a CR or 256 columns are held, the rest of the line no longer counts.
  head_complete_ = head_length_ == x_line_columns ||
                   std::memchr(head_.data() + head_length_ - taken, '\r', taken) != nullptr;
}

const LabelledLine& XFile::first_line(XLabel label) {
  const LabelledLine& wanted = slot(label);
  while (!wanted.found && !finished_) {
    if (begin_ == end_ && !refill()) break;
    const char* const block = block_.data();
    const char* p = block + begin_;
    const char* const end = block + end_;
    if (in_line_) {
      const char* const line_feed =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      take_head(p, static_cast<std::size_t>((line_feed ? line_feed : end) - p));
      if (line_feed == nullptr) {
        begin_ = end_;
        continue;
      }
      in_line_ = false;
      examine(head_.data(), head_length_);
      p = line_feed + 1;
    }
    // Whole lines of this block: only their starts are looked at.
    while (p < end && !wanted.found) {
      ++line_number_;
      const char* const line_feed =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (line_feed == nullptr) {
        in_line_ = true;
        head_complete_ = false;
        head_length_ = 0;
        take_head(p, static_cast<std::size_t>(end - p));
        p = end;
        break;
      }
      if (*p == 'u' || *p == 'm') examine(p, static_cast<std::size_t>(line_feed - p));
      p = line_feed + 1;
    }
    begin_ = static_cast<std::size_t>(p - block);
  }
  return wanted;
}

void recherche_unit_cell(XFile& x_file, std::array<float, 6>& cell) {
  const LabelledLine& line = x_file.first_line(XLabel::unit_cell);
  if (!line.found) return;
  const std::array<FreeFormTarget, 6> targets{&cell[0], &cell[1], &cell[2],
                                              &cell[3], &cell[4], &cell[5]};
  read_values(x_file, line, targets, "unit cell");
}

void recherche_mosaicite(XFile& x_file, float& mosaicity) {
  const LabelledLine& line = x_file.first_line(XLabel::mosaicity);
  if (!line.found) return;
  const std::array<FreeFormTarget, 1> targets{&mosaicity};
  read_values(x_file, line, targets, "mosaicity");
}

}  // namespace tkcell
