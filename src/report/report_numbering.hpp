// The report's figures and tables numbered in the order of the text, each
// caption with its figure or table (print keeps them together).
#pragma once

#include <string>

namespace tkcell {

class Numbering {
 public:
  std::string figure(const std::string& svg, const std::string& caption) {
    return "<figure>" + svg + "<figcaption>Figure " + std::to_string(++figures_) + ". " + caption +
           "</figcaption></figure>";
  }
  // Opens a table with its caption.
  std::string table(const std::string& css_class, const std::string& caption) {
    return "<table class=\"" + css_class + "\"><caption>Table " + std::to_string(++tables_) + ". " +
           caption + "</caption>";
  }
  // A table made elsewhere, given its caption.
  std::string captioned(const std::string& table, const std::string& css_class,
                        const std::string& caption) {
    const std::size_t open = table.find('>');
    return this->table(css_class, caption) + table.substr(open + 1);
  }

 private:
  int figures_ = 0, tables_ = 0;
};

}  // namespace tkcell
