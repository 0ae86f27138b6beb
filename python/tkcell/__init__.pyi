# Type stubs of the tkcell package (the docstrings are in __init__.py).
from os import PathLike
from typing import Any, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, PathLike[str]]
_Array = npt.NDArray[np.float64]

__version__: str
EOS_MODELS: Tuple[str, ...]
THERMAL_EOS_MODELS: Tuple[str, ...]
STRAINS: Tuple[str, ...]
SERIES: Tuple[str, ...]

class Error(Exception):
    status: Optional[int]
    def __init__(self, message: str, status: Optional[int] = ...) -> None: ...

class ReadError(Error): ...

class SeriesError(Error):
    warnings: List[str]
    def __init__(self, message: str, warnings_said: Sequence[str] = ..., status: int = ...) -> None: ...

class SeriesWarning(UserWarning): ...

class Table:
    def __init__(self, columns: Mapping[str, Any]) -> None: ...
    @property
    def columns(self) -> List[str]: ...
    def __getitem__(self, name: str) -> Any: ...
    def __contains__(self, name: str) -> bool: ...
    def __len__(self) -> int: ...
    def to_pandas(self) -> Any: ...

class Cell:
    file: str
    format: str
    a: float
    b: float
    c: float
    alpha: float
    beta: float
    gamma: float
    sd_a: Optional[float]
    sd_b: Optional[float]
    sd_c: Optional[float]
    sd_alpha: Optional[float]
    sd_beta: Optional[float]
    sd_gamma: Optional[float]
    volume: Optional[float]
    sd_volume: Optional[float]
    mosaicity: Optional[float]
    temperature: Optional[float]
    sd_temperature: Optional[float]
    pressure: Optional[float]
    sd_pressure: Optional[float]
    @property
    def parameters(self) -> _Array: ...
    @property
    def sd(self) -> Optional[_Array]: ...

def read(path: _Path) -> Cell: ...

class ChebyshevFit:
    degree: int
    low: float
    high: float
    c: _Array
    covariance: _Array
    chi2_nu: Optional[float]
    rms: float
    aicc: Optional[float]

class Coefficient:
    value: Any  # a float, or an array of the values at every entry
    sd: Any
    chebyshev: Optional[ChebyshevFit]
    chi2_nu: Optional[float]
    def __init__(
        self,
        value: Any,
        sd: Any,
        chebyshev: Optional[ChebyshevFit] = ...,
        chi2_nu: Optional[float] = ...,
    ) -> None: ...
    @property
    def degree(self) -> Optional[int]: ...
    def __iter__(self) -> Iterator[Any]: ...

class PrincipalAxis:
    name: str
    coefficient: float
    sd: float
    strain: _Array
    sd_strain: _Array
    direction: Optional[_Array]
    directions: _Array
    degenerate: bool
    sd_angle: Optional[float]
    chi2_nu: Optional[float]
    chebyshev: Optional[ChebyshevFit]
    degree: Optional[int]
    coefficient_at: Optional[_Array]
    sd_coefficient_at: Optional[_Array]

class Expansion:
    strain: str
    fit: str
    series: str
    degree: Optional[int]
    files: List[str]
    median: int
    x: _Array
    sd_x: _Array
    axes: List[PrincipalAxis]
    coefficients: Dict[str, Coefficient]
    coefficients_at: Dict[str, Optional[Coefficient]]
    symbol: str
    values: Dict[str, _Array]
    sd_values: Dict[str, _Array]
    berman: Optional[Dict[str, Dict[str, Any]]]
    left_out: List[str]
    thermal_alpha: Dict[str, Optional[Coefficient]]
    empirical: Optional[Dict[str, Optional[Dict[str, Any]]]]
    empirical_failures: Dict[str, str]
    @property
    def volume(self) -> Coefficient: ...
    @property
    def degrees(self) -> Dict[str, Optional[int]]: ...
    def table(self) -> Table: ...
    def to_pandas(self) -> Any: ...

class EosFit:
    model: str
    V0: float
    sd_V0: float
    K0: float
    sd_K0: float
    Kp: float
    sd_Kp: float
    Kpp: float
    sd_Kpp: float
    fixed: List[bool]
    points: int
    refined: int
    rms: float
    max_residual: float
    chi2_nu: Optional[float]
    aicc: Optional[float]
    implied_Kpp: float
    corr_K0_Kp: Optional[float]
    covariance: _Array
    correlated: List[str]
    correlation: _Array
    # axial fits only
    axis: str
    L0: float
    sd_L0: float
    M0: float
    sd_M0: float
    Mp: float
    sd_Mp: float

class Eos:
    fit: str
    fits: List[EosFit]
    failures: List[str]
    preferred: Optional[str]
    strains: Table
    axial: List[EosFit]
    def __getitem__(self, model: str) -> EosFit: ...
    def table(self) -> Table: ...
    def to_pandas(self) -> Any: ...

class ThermalEosFit:
    model: str
    parameters: Dict[str, Coefficient]
    n: int
    k: int
    sum_squares: float
    rms: float
    chi2_nu: Optional[float]
    aicc: Optional[float]
    fitted: List[str]
    covariance: _Array

class ThermalEosQuantity:
    name: str
    cubed: bool
    weighted: bool
    effective_variance: bool
    fits: List[ThermalEosFit]
    preferred: Optional[str]

class ThermalEos:
    quantities: List[ThermalEosQuantity]
    reference_temperature: float
    def __getitem__(self, name: str) -> ThermalEosQuantity: ...
    def table(self) -> Table: ...
    def to_pandas(self) -> Any: ...

class BreakRow:
    kind: str
    x_from: float
    x_to: float
    x_from_text: str
    x_to_text: str
    quantities: List[str]
    step: Optional[float]
    sd_step: Optional[float]
    slope_before: Optional[float]
    sd_slope_before: Optional[float]
    slope_after: Optional[float]
    sd_slope_after: Optional[float]
    evidence: Optional[float]
    symmetry_before: Optional[str]
    symmetry_after: Optional[str]

class SpontaneousStrain:
    transition: str
    low_phase: str
    reference: str
    rows: Table
    power_law: Optional[Dict[str, float]]
    no_power_law: Optional[str]
    def to_pandas(self) -> Any: ...

class Breaks:
    rows: List[BreakRow]
    boundaries: List[float]
    symmetry_boundaries: List[float]
    x: _Array
    symmetry: List[str]
    spontaneous: Optional[SpontaneousStrain]
    def __iter__(self) -> Iterator[BreakRow]: ...
    def __len__(self) -> int: ...
    def table(self) -> Table: ...
    def to_pandas(self) -> Any: ...

class Segment:
    number: int
    heading: str
    x_from: Optional[float]
    x_to: Optional[float]
    entries: int
    result: Any  # Expansion, Eos or ThermalEos, or None

_Segments = Union[str, Sequence[float], None]

class Series:
    buffer_file: str
    strict: bool
    title: str
    entries: Table
    skipped: List[Dict[str, Any]]
    def __init__(
        self,
        files: Sequence[_Path],
        x: Sequence[float],
        sd_x: Optional[Sequence[Optional[float]]] = ...,
        series: str = ...,
        title: Union[str, Tuple[str, str]] = ...,
        *,
        strict: bool = ...,
        keep_going: bool = ...,
        outlier_limit: float = ...,
        outlier_sigmas: float = ...,
    ) -> None: ...
    @classmethod
    def from_buffer(
        cls,
        path: _Path,
        series: str = ...,
        *,
        strict: bool = ...,
        keep_going: bool = ...,
        outlier_limit: float = ...,
        outlier_sigmas: float = ...,
    ) -> "Series": ...
    @property
    def series(self) -> str: ...
    def buffer_text(self) -> str: ...
    def to_pandas(self) -> Any: ...
    def expansion(
        self,
        strain: str = ...,
        fit: str = ...,
        reference_temperature: float = ...,
        fix: Optional[Mapping[str, float]] = ...,
        degree: Optional[int] = ...,
        segments: _Segments = ...,
    ) -> Union[Expansion, List[Segment], None]: ...
    def eos(
        self,
        models: Union[str, Sequence[str]] = ...,
        fit: str = ...,
        fix: Optional[Mapping[str, float]] = ...,
        segments: _Segments = ...,
    ) -> Union[Eos, List[Segment], None]: ...
    def thermal_eos(
        self,
        models: Union[str, Sequence[str]] = ...,
        fit: str = ...,
        reference_temperature: float = ...,
        fix: Optional[Mapping[str, float]] = ...,
        segments: _Segments = ...,
    ) -> Union[ThermalEos, List[Segment], None]: ...
    def breaks(self, at: Optional[float] = ...) -> Optional[Breaks]: ...
    def write(
        self, directory: _Path, csv: bool = ..., svg: bool = ..., report: bool = ...
    ) -> int: ...
