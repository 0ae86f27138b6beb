// Buffered record reading: one block read serves many lines; no allocation
// per line once the text has grown to the longest line kept.
#include "records/line_reader.hpp"

#include <algorithm>
#include <cstring>

#include "records/file_io.hpp"
#include "records/read_status.hpp"

namespace tkcell {

LineReader::LineReader(const InputFile& file, std::size_t block_size)
    : file_(&file), block_(block_size) {}

bool LineReader::refill(int& status) {
  const long got = io::read_some(file_->fd(), block_.data(), block_.size());
  if (got < 0) {
    status = read_io_error;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(got);
  if (got == 0) end_of_data_ = true;
  return got > 0;
}

int LineReader::read_record(std::string& text, std::size_t keep) {
  text.clear();
  ++line_number_;
  bool text_complete = false;  // a CR was met or `keep` bytes are held
  bool any_byte = false;
  for (;;) {
    if (begin_ == end_) {
      int status = read_ok;
      if (end_of_data_ || !refill(status)) {
        if (status != read_ok) return status;
        if (any_byte) return read_ok;  // last line without a line end
        --line_number_;
        return read_end_of_file;
      }
    }
    any_byte = true;
    const char* const start = block_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const char* const line_feed = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t segment = line_feed ? static_cast<std::size_t>(line_feed - start) : available;
    if (!text_complete) {
      const char* const cr = static_cast<const char*>(std::memchr(start, '\r', segment));
      const std::size_t text_bytes = cr ? static_cast<std::size_t>(cr - start) : segment;
      const std::size_t room = keep - std::min(keep, text.size());
      text.append(start, std::min(text_bytes, room));
      text_complete = cr != nullptr || text.size() >= keep;
    }
    if (line_feed) {
      begin_ += segment + 1;
      return read_ok;
    }
    begin_ = end_;
  }
}

int LineReader::read_line_into(std::string& text) {
  const int status = read_record(scratch_, text.size());
  if (status == read_ok) {
    std::fill(std::copy(scratch_.begin(), scratch_.end(), text.begin()), text.end(), ' ');
  }
  return status;
}

bool LineReader::rewind() {
  begin_ = end_ = 0;
  end_of_data_ = false;
  line_number_ = 0;
  return io::seek_to_start(file_->fd());
}

}  // namespace tkcell
