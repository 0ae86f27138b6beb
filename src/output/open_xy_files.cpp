// Creation of the table file and the eight curve files.
#include "output/open_xy_files.hpp"

#include "input/buffer_file.hpp"
#include "output/parameter_table.hpp"
#include "output/pgf_file.hpp"
#include "output/quantity_table.hpp"
#include "records/text.hpp"

namespace tkcell {

namespace {

// Creates the table, then the curve files, writing each head straight after its file is created.
// Both overloads share one template that differs only in the creation function passed in, so
// staged and direct runs get the same heads in the same order. Curve file i belongs to
// quantity_table[i].
template <typename Create>
void open_with(const std::string& title_line, std::int32_t entry_count, OutputFiles& files,
               SeriesVariable variable, Create create) {
  const std::string x_legend = f_scmov(traits_of(variable).legend, title_length);

  files.table = create(std::string(table_file_name));
  write_table_header(files.table, title_line);

  for (std::size_t i = 0; i < quantity_table.size(); ++i) {
    const Quantity& quantity = quantity_table[i];
    const std::string y_legend = f_scmov(quantity.y_legend, title_length);
    files.pgf[i] = create(std::string(quantity.file_name));
    // The count goes into the head before any data line exists, so the caller must already know
    // it.
    write_entete_pgf(files.pgf[i], quantity.code, title_line, x_legend, y_legend, entry_count,
                     variable);
  }
}

}  // namespace

void open_xy_files(const std::string& title_line, std::int32_t entry_count, OutputFiles& files,
                   StagedFiles& staged, SeriesVariable variable) {
  open_with(title_line, entry_count, files, variable,
            [&staged](const std::string& name) { return staged.create(name); });
}

void open_xy_files(const std::string& title_line, std::int32_t entry_count, OutputFiles& files,
                   SeriesVariable variable) {
  open_with(title_line, entry_count, files, variable, OutputFile::create);
}

void close_all(OutputFiles& files) {
  // A throw ends the loop: if pgf[3] fails, pgf[4] to pgf[7] and the table are not closed here.
  for (OutputFile& file : files.pgf) file.close();
  files.table.close();
}

}  // namespace tkcell
