// Which finite strain the expansion analysis uses.
#pragma once

namespace tkcell {

enum class StrainKind { lagrangian, eulerian, infinitesimal };

}  // namespace tkcell
