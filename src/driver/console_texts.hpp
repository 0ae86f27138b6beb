// What the run shows on the console, line by line.
#pragma once

#include <string_view>

namespace tkcell::texts {

inline constexpr std::string_view banner_rule =
    " ----------------------------------------------------------";
inline constexpr std::string_view banner_read =
    "     . Read TK_0001.x files (created by DENZO)             ";
inline constexpr std::string_view banner_extract =
    "     . Extract: . cell parameters                          ";
inline constexpr std::string_view banner_mosaicity =
    "                . mosaicity                                ";
inline constexpr std::string_view banner_blank =
    "                                                           ";
inline constexpr std::string_view banner_credit =
    "     . tkcell 1.0: unit cell and mosaicity versus T        ";
static_assert(banner_rule.size() == 59 && banner_read.size() == 59 && banner_extract.size() == 59 &&
              banner_mosaicity.size() == 59 && banner_blank.size() == 59 &&
              banner_credit.size() == 59);

inline constexpr std::string_view one_blank = " ";
inline constexpr std::string_view buffer_prompt = "  > Enter buffer file        : ";
static_assert(buffer_prompt.size() == 31);
inline constexpr std::string_view press_enter = "   press Enter key to continue ";
inline constexpr std::string_view table_created =
    "   >>> The TK_parameters.xy file has been created ";

}  // namespace tkcell::texts
