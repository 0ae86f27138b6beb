// The order of everything a run does.
#include "driver/run.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cell/volume.hpp"
#include "driver/console_texts.hpp"
#include "input/buffer_file.hpp"
#include "input/x_file_scanner.hpp"
#include "output/open_xy_files.hpp"
#include "output/parameter_table.hpp"
#include "output/pgf_file.hpp"
#include "output/quantity_table.hpp"
#include "plot/plot_it.hpp"
#include "records/file_io.hpp"
#include "records/read_status.hpp"
#include "records/run_fault.hpp"
#include "records/text.hpp"

namespace tkcell {

namespace {

// An entry is dropped when a, the first cell parameter, is below this
// (the single-precision value nearest 0.0001); NaN is not below it.
constexpr float skip_threshold = 0.0001f;

struct RunState {
  std::string buffer_file_name = blank_text(64);
  std::string title_line = blank_text(title_length);
  std::string second_title_line = blank_text(title_length);
  std::int32_t entry_count = 0;
  std::string entry_name = blank_text(entry_name_length);
  float temperature = 0.0f;
  std::array<float, 6> cell{};
  float volume = 0.0f;
  float mosaicity = 0.0f;
  std::string plot_answer = initial_plot_answer();
  std::vector<char> scan_block;
};

void show_banner(Console& console) {
  for (std::string_view line :
       {texts::banner_rule, texts::banner_read, texts::banner_extract, texts::banner_mosaicity,
        texts::banner_blank, texts::banner_credit, texts::banner_rule}) {
    console.write_record({line});
  }
}

// Asks until the user names something that exists; there is no limit.
void ask_buffer_file_name(Console& console, RunState& run) {
  const std::array<FreeFormTarget, 1> targets{&run.buffer_file_name};
  for (;;) {
    console.write_record({texts::one_blank});
    console.write_record({texts::buffer_prompt});
    console.read(targets, "the buffer file name");
    const std::string name(f_trim(run.buffer_file_name));
    if (io::exists(name)) return;
    console.write_record({"  !! ", name, " does not exist !!"});
    console.write_record({texts::press_enter});
  }
}

void close_all(OutputFiles& files) {
  for (OutputFile& file : files.pgf) file.close();
  files.table.close();
}

// One pass of the entry loop: read an entry, then skip it or write its row
// and data lines.
enum class EntryOutcome { processed, entries_ended, x_file_missing };

EntryOutcome process_next_entry(Console& console, RunState& run, BufferFile& buffer,
                                OutputFiles& files) {
  run.cell.fill(0.0f);
  run.volume = 0.0f;
  run.mosaicity = 0.0f;
  const int status = read_buffer_entry(buffer, run.entry_name, run.temperature);
  if (status != read_ok) {
    if (status > 0) {
      console.write_record({" !! line ", std::to_string(buffer.lines().line_number()), " of ",
                            f_trim(run.buffer_file_name),
                            " is not a valid entry: it and the lines after it are ignored !!"});
    }
    return EntryOutcome::entries_ended;
  }
  // The existence test and the open are one call: a name that exists but
  // cannot be opened is a refusal, not a missing file.
  const std::string x_name(f_trim(run.entry_name));
  std::optional<InputFile> opened = InputFile::open_if_exists(x_name);
  if (!opened) {
    console.write_record({" !! ", x_name, " does not exist !!"});
    console.write_record({texts::one_blank});
    return EntryOutcome::x_file_missing;
  }
  XFile x_file(std::move(*opened), run.scan_block);
  recherche_unit_cell(x_file, run.cell);
  if (run.cell[0] < skip_threshold) return EntryOutcome::processed;  // skipped silently
  recherche_mosaicite(x_file, run.mosaicity);
  volume_calculation(run.cell, run.volume);

  // The row is temperature then the eight quantities, in the order of the
  // curve files: each curve file takes the temperature and its quantity.
  const TableRow row{run.temperature, run.cell[0], run.cell[1], run.cell[2],  run.cell[3],
                     run.cell[4],     run.cell[5], run.volume,  run.mosaicity};
  write_table_row(files.table, row);
  for (std::size_t i = 0; i < files.pgf.size(); ++i) {
    write_pgf_data_line(files.pgf[i], row[0], row[i + 1]);
  }
  return EntryOutcome::processed;
}

}  // namespace

int run_tkcell(Console& console) {
  RunState run;
  show_banner(console);
  ask_buffer_file_name(console, run);

  BufferFile buffer{std::string(f_trim(run.buffer_file_name))};
  read_title_lines(buffer, run.title_line, run.second_title_line);
  OutputFiles files;
  open_xy_files(buffer, run.title_line, run.second_title_line, run.entry_count, files);

  for (;;) {
    const EntryOutcome outcome = process_next_entry(console, run, buffer, files);
    if (outcome == EntryOutcome::entries_ended) break;
    if (outcome == EntryOutcome::x_file_missing) {
      // The run did not finish: what was written stays, without end markers.
      close_all(files);
      return exit_missing_x_file;
    }
  }

  for (OutputFile& file : files.pgf) write_pgf_end_marker(file);
  for (OutputFile& file : files.pgf) file.close();
  // The table stays open to the end of the run, but what it holds is on disk
  // before the plot offers, so a write failure shows before them.
  files.table.flush();

  console.write_record({texts::one_blank});
  console.write_record({texts::table_created});
  console.write_record({texts::one_blank});

  for (const Quantity& quantity : quantity_table) {
    plot_it(console, run.plot_answer, quantity.file_name);
  }
  files.table.close();
  return exit_normal;
}

}  // namespace tkcell
