"""The examples in the docstrings (what help() shows) run and say what
they show."""
import doctest

import numpy as np
import pytest

import curvetools
from curvetools import _convfit, _curves, _simplex, _voxelfit


@pytest.mark.parametrize("module", [_curves, _simplex, _convfit])
def test_docstring_examples(module):
    result = doctest.testmod(module, extraglobs={"np": np, "curvetools": curvetools})
    assert result.attempted > 0 and result.failed == 0


def test_voxelfit_example_follows_convfit_s():
    names = {"np": np, "curvetools": curvetools}
    for example in doctest.DocTestParser().get_examples(_convfit.convfit.__doc__)[:5]:
        exec(example.source, names)
    test = doctest.DocTestParser().get_doctest(_voxelfit.voxelfit.__doc__, names, "voxelfit",
                                               None, 0)
    runner = doctest.DocTestRunner()
    runner.run(test)
    assert runner.failures == 0
