"""A charge series from Python against the command line (--series charge,
--degree): TK_charge.csv's derivatives, sds and Chebyshev degrees and
TK_strain.csv's columns, bit for bit; each derivative against numpy's own
Chebyshev polynomial of the fit's coefficients (an independent evaluation)."""
import warnings

import numpy as np
import pytest

import tkcell
from test_tkcell import csv_rows, number, run_tkcell


def quietly(call, *args, **kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", tkcell.SeriesWarning)
        return call(*args, **kwargs)


@pytest.mark.parametrize("degree", [None, 2])
def test_a_charge_series_has_the_command_lines_numbers(in_copy, examples, tkcell_binary, degree):
    work = in_copy(examples / "charge")
    asked = [] if degree is None else ["--degree", str(degree)]
    run_tkcell(tkcell_binary, "-q", "--series", "charge", "--csv", "--expansion", *asked,
               "series.buf", cwd=work)
    series = quietly(tkcell.Series.from_buffer, "series.buf", series="charge")
    expansion = quietly(series.expansion, degree=degree)
    assert expansion.series == "charge" and expansion.degree == degree

    rows = {r["axis"]: r for r in csv_rows("TK_charge.csv")}
    named = {axis.name: (axis.coefficient, axis.sd, axis.degree) for axis in expansion.axes}
    named.update((n, (c.value, c.sd, c.degree)) for n, c in expansion.coefficients.items())
    assert set(named) == set(rows)
    for name, row in rows.items():
        assert named[name] == (float(row["derivative"]), float(row["sd_derivative"]),
                               int(row["degree"]) if row["degree"] else None), name
    assert expansion.degrees == {n: v[2] for n, v in named.items()}
    if degree is not None:
        assert set(expansion.degrees.values()) == {degree}
    for axis in expansion.axes:
        assert axis.sd_angle is None  # a charge series' directions have no sds

    strains = csv_rows("TK_strain.csv")
    table = expansion.table()
    assert list(expansion.x) == [float(r["charge"]) for r in strains]
    for column in strains[0]:
        if column.startswith(("dq_", "sd_dq_")):
            np.testing.assert_array_equal(
                table[column], [np.nan if r[column] == "" else float(r[column]) for r in strains],
                err_msg=column)

    # The edge's derivative at the median entry over the polynomial's value
    # there, in microstrain per mAh/g.
    q = expansion.x[expansion.median]
    for name in ("a", "c", "V"):
        fit = expansion.coefficients[name].chebyshev
        polynomial = np.polynomial.Chebyshev(fit.c, domain=[fit.low, fit.high])
        assert fit.covariance.shape == (fit.degree + 1, fit.degree + 1)
        assert expansion.coefficients[name].value == pytest.approx(
            polynomial.deriv()(q) / polynomial(q) * 1e6, rel=1e-9)


def test_a_degree_outside_one_to_five_is_refused(in_copy, examples):
    in_copy(examples / "charge")
    series = quietly(tkcell.Series.from_buffer, "series.buf", series="charge")
    for degree in (0, 6, 2.5):
        with pytest.raises(ValueError):
            series.expansion(degree=degree)


def test_each_segment_of_a_charge_series_takes_the_degree_asked(in_copy, examples,
                                                                 tkcell_binary):
    work = in_copy(examples / "charge")
    run_tkcell(tkcell_binary, "-q", "--series", "charge", "--segments", "100", "--degree", "2",
               "--expansion", "series.buf", cwd=work)
    rows = csv_rows("TK_charge.csv")
    assert {r["segment"] for r in rows} == {"1", "2"}
    assert {r["degree"] for r in rows} == {"2"}
    series = quietly(tkcell.Series.from_buffer, "series.buf", series="charge")
    segments = quietly(series.expansion, degree=2, segments=[100])
    for segment in segments:
        assert set(segment.result.degrees.values()) == {2}
        expected = {r["axis"]: r for r in rows if r["segment"] == str(segment.number)}
        for axis in segment.result.axes:
            assert (axis.coefficient, axis.sd) == (float(expected[axis.name]["derivative"]),
                                                   float(expected[axis.name]["sd_derivative"]))
