// The block scanner over .x files and the two value readers.
#include "input/x_file_scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "input/label_search.hpp"
#include "records/file_io.hpp"
#include "records/free_form.hpp"
#include "records/read_status.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

namespace {

constexpr char unit_cell_label[] = "unit cell";
constexpr char mosaicity_label[] = "mosaicity";
// match compares exactly x_label_columns bytes, so both labels must have that length; sizeof also
// counts the closing null, hence the minus 1.
static_assert(sizeof unit_cell_label - 1 == x_label_columns);
static_assert(sizeof mosaicity_label - 1 == x_label_columns);

// Reads the values of a labelled line; faults name the file and the line.
void read_values(const XFile& x_file, const LabelledLine& line,
                 std::span<const FreeFormTarget> targets, const char* what) {
  // match accepts no line shorter than the label, so substr cannot throw; a line holding just the
  // label gives an empty value text.
  const std::string_view value_text = std::string_view(line.text).substr(x_label_columns);
  const int status = read_free_form_from_text(value_text, targets);
  if (status == read_ok) return;
  // The line number is worked out only on this failing path, because it opens and reads the file
  // again.
  const std::string where =
      x_file.name() + ", line " + std::to_string(x_file.line_number(line.offset)) + ": ";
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

// A read size of 0 is raised to 1, as a read of no bytes would look like the end of the file. The
// shared block only grows, so a larger one left by an earlier file is kept.
XFile::XFile(InputFile file, std::vector<char>& block, std::size_t read_size)
    : file_(std::move(file)), block_(block), read_size_(std::max<std::size_t>(read_size, 1)) {
  // Room for one read behind the start of a line carried over from the last.
  if (block_.size() < read_size_ + x_line_columns) block_.resize(read_size_ + x_line_columns);
}

// Moves the bytes from `keep_from` on to the front and reads more behind
// them. False when nothing more can be scanned.
bool XFile::refill(std::size_t keep_from) {
  // The end was met by an earlier call, and by now the bytes left over from it have been scanned
  // too.
  if (end_of_data_ || read_failed_) {
    finished_ = true;
    return false;
  }
  // Saved before the move overwrites it: a candidate at index 0 needs this byte to tell whether it
  // begins a line.
  if (keep_from > 0) byte_before_block_ = block_[keep_from - 1];
  // At most 255 bytes are kept, since a line is carried over only while fewer than 256 of its
  // bytes are held; this is what makes the room set aside by the constructor enough. With end_ at
  // 131072 and keep_from at 131000, 72 bytes move to the front and the read goes in behind them.
  const std::size_t kept = end_ - keep_from;
  std::memmove(block_.data(), block_.data() + keep_from, kept);
  // Moves in step with the bytes, so that block_offset_ plus an index stays the file offset of
  // that byte.
  block_offset_ += keep_from;
  begin_ -= std::min(begin_, keep_from);
  end_ = kept;
  const long got = io::read_some(file_.fd(), block_.data() + end_, read_size_);
  if (got < 0) {
    // A directory can be opened but not read, so it shows up only here. It ends the run, while
    // other errors are recorded and end just this scan.
    if (errno == EISDIR) {
      throw RunFault(exit_refused,
                     "cannot read " + file_.name() + ": " + io::describe_errno(EISDIR));
    }
    read_failed_ = true;
    read_error_ = errno;
    finished_ = true;
    return false;
  }
  if (got == 0) {
    end_of_data_ = true;
    // With bytes still held the answer is true: a carried-over last line has yet to be matched,
    // and the next refill sets finished_.
    if (kept == 0) {
      finished_ = true;
      return false;
    }
    return true;
  }
  if (!read_once_) {
    read_once_ = true;
    first_read_ = static_cast<std::size_t>(got);
  }
  total_read_ += static_cast<std::uint64_t>(got);
  end_ += static_cast<std::size_t>(got);
  return true;
}

std::string_view XFile::first_bytes() {
  // Reads only if nothing has been read yet, and leaves begin_ where it is, so the scan later
  // covers these same bytes. An empty file gives an empty view.
  if (!read_once_ && !finished_ && begin_ == end_ && block_offset_ == 0) refill(end_);
  return {block_.data(), read_once_ ? first_read_ : 0};
}

std::optional<std::string_view> XFile::whole_file() const {
  if (!end_of_data_ || read_failed_ || total_read_ != first_read_) return std::nullopt;
  return std::string_view(block_.data(), first_read_);
}

// The length test keeps memcmp within the line. Case and blanks must agree exactly, and what
// follows column 9 is not looked at.
LabelledLine* XFile::match(const char* line, std::size_t length) {
  if (length < x_label_columns) return nullptr;
  if (std::memcmp(line, unit_cell_label, x_label_columns) == 0) return &unit_cell_;
  if (std::memcmp(line, mosaicity_label, x_label_columns) == 0) return &mosaicity_;
  return nullptr;
}

void XFile::look_at_next_candidate() {
  const char* const block = block_.data();
  const char* const candidate = find_label_initial(block + begin_, block + end_);
  const auto position = static_cast<std::size_t>(candidate - block);
  if (position == end_) {
    // No candidate is left in the block; begin_ equal to end_ makes first_line read on.
    begin_ = end_;
    return;
  }
  const char before = position == 0 ? byte_before_block_ : block[position - 1];
  // Only a line feed starts a line, so a 'u' or 'm' within a line, or after a lone CR, is passed
  // over.
  if (before != '\n') {
    begin_ = position + 1;
    return;
  }
  // A line that begins with u or m: take its counting columns, up to the
  // first CR or LF, reading on when they run past the bytes held.
  const std::size_t available = end_ - position;
  const std::size_t columns = std::min(available, x_line_columns);
  std::size_t length = 0;
  while (length < columns && candidate[length] != '\r' && candidate[length] != '\n') ++length;
  // The line may go on beyond the bytes held, so it is moved to the front and found again as a
  // candidate on a later call. If 40 bytes are held without a line end, more are read; with 256
  // held the line is simply cut there. At the end of the data the bytes held are all there is, and
  // without that test the line would never be matched.
  if (length == columns && available < x_line_columns && !end_of_data_) {
    begin_ = position;
    refill(position);
    return;
  }
  begin_ = position + 1;
  LabelledLine* const labelled = match(candidate, length);
  // The first complete line of a label wins; later ones do not replace it.
  if (labelled == nullptr || labelled->found) return;
  labelled->offset = block_offset_ + position;
  // The text is copied because the next refill overwrites the block.
  labelled->text.assign(candidate, length);
  // Not yet found: the rest of the line, which may be far longer than 256 columns, must first be
  // followed to its line feed.
  pending_ = labelled;
}

void XFile::complete_pending_line() {
  const char* const block = block_.data();
  if (const void* line_feed = std::memchr(block + begin_, '\n', end_ - begin_)) {
    pending_->found = true;
    pending_ = nullptr;
    // Going on right behind the line feed lets the very next byte count as the start of a line.
    begin_ = static_cast<std::size_t>(static_cast<const char*>(line_feed) - block) + 1;
    return;
  }
  // The rest of the block belongs to the pending line, whose text is already copied, so none of it
  // is kept.
  begin_ = end_;
  if (!refill(end_)) {
    // A last line without a line end is a line; one cut by a read failure is not.
    pending_->found = !read_failed_;
    pending_ = nullptr;
  }
}

// Scanning for one label also records the other if it comes by, so a second call returns at once
// or goes on from where the first stopped, in whichever order the labels are asked for. Without a
// match the result has found false, after the scan has run to its end.
const LabelledLine& XFile::first_line(XLabel label) {
  const LabelledLine& wanted = slot(label);
  while (!wanted.found && !finished_) {
    // A pending line goes first: searching for candidates before its line feed is reached would
    // only look inside that same line.
    if (pending_ != nullptr) {
      complete_pending_line();
    } else if (begin_ == end_) {
      refill(end_);
    } else {
      look_at_next_candidate();
    }
  }
  return wanted;
}

long XFile::line_number(std::uint64_t offset) const {
  // Opening the file anew gives a separate read position, so the scan is not disturbed.
  const InputFile again = InputFile::open(file_.name());
  std::vector<char> buffer(64 * 1024);
  long line = 1;
  std::uint64_t position = 0;
  while (position < offset) {
    const long got = io::read_some(again.fd(), buffer.data(), buffer.size());
    if (got <= 0) break;
    const std::size_t counted = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(got), offset - position));
    line += static_cast<long>(std::count(buffer.data(), buffer.data() + counted, '\n'));
    position += counted;
  }
  return line;
}

// The values of the label's first line into `values`, either kind of real.
template <typename Real, std::size_t count>
void read_first_line(XFile& x_file, XLabel label, Real* values, const char* what) {
  const LabelledLine& line = x_file.first_line(label);
  // Returning here is what leaves the caller's values untouched when the label is absent.
  if (!line.found) return;
  std::array<FreeFormTarget, count> targets;
  // Each target points at the caller's own element, so values land there in the order of the line.
  for (std::size_t i = 0; i < count; ++i) targets[i] = &values[i];
  read_values(x_file, line, targets, what);
}

void recherche_unit_cell(XFile& x_file, std::array<float, 6>& cell) {
  read_first_line<float, 6>(x_file, XLabel::unit_cell, cell.data(), "unit cell");
}

void recherche_mosaicite(XFile& x_file, float& mosaicity) {
  read_first_line<float, 1>(x_file, XLabel::mosaicity, &mosaicity, "mosaicity");
}

// Only the target type differs from the float version; the search, the faults and their texts are
// shared.
void recherche_unit_cell(XFile& x_file, std::array<RealWithText, 6>& cell) {
  read_first_line<RealWithText, 6>(x_file, XLabel::unit_cell, cell.data(), "unit cell");
}

void recherche_mosaicite(XFile& x_file, RealWithText& mosaicity) {
  read_first_line<RealWithText, 1>(x_file, XLabel::mosaicity, &mosaicity, "mosaicity");
}

}  // namespace tkcell
