"""Every error of the host modules' identifier tables, from Python: each
case raises its exception class with the identifier as .identifier and,
where the host's message is fixed text, that very message.  The
identifiers come from modules/*/*_errors.h: one that no case raises, and
that is not listed below with the reason Python cannot reach it, fails."""
import os
import shutil
import subprocess

import numpy as np
import pytest

import curvetools as ct
import curvetools.minc as cm

ValueE, TypeE = ct.CurvetoolsValueError, ct.CurvetoolsTypeError
D = dict(p_start=[1, 2, 3], input=[0, 1, 2], t=[0, 1, 2], measured=[8.5], fstart=[0],
         flengths=[2])  # a small valid convfit call


def conv(**change):
    args = dict(D)
    options = {k: change.pop(k) for k in list(change) if k not in args}
    args.update(change)
    return lambda: ct.convfit(*args.values(), **options)


def with_variable(name, value, call):
    def run():
        saved = os.environ.get(name)
        os.environ[name] = value
        try:
            call()
        finally:
            if saved is None:
                del os.environ[name]
            else:
                os.environ[name] = saved
    return run


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    """A dynamic image, a static one, a text file, an image of nine
    dimensions (ncgen), a name to write, and a geometry."""
    folder = tmp_path_factory.mktemp("minc")
    g = cm.geometry(["time", "zspace", "yspace", "xspace"], (5, 2, 3, 4), steps=[60, 1, 1, 1])
    f = {"dynamic": str(folder / "dynamic.mnc"), "static": str(folder / "static.mnc"),
         "notes": str(folder / "notes.mnc"), "nine": str(folder / "nine.mnc"),
         "target": str(folder / "new.mnc"), "geometry": g}
    cm.write(f["dynamic"], np.zeros((5, 2, 3, 4)), like=g)
    cm.write(f["static"], np.zeros((2, 3, 4)), like=f["dynamic"])
    (folder / "notes.mnc").write_text("not an image\n")
    if shutil.which("ncgen"):
        cdl = folder / "nine.cdl"
        cdl.write_text("netcdf nine {\ndimensions:\n a = 1 ; b = 1 ; c = 1 ; d = 1 ; e = 1 ; "
                       "f = 1 ; g = 1 ; h = 1 ; i = 2 ;\nvariables:\n double image(a, b, c, d, "
                       "e, f, g, h, i) ;\n}\n")
        subprocess.run(["ncgen", "-o", f["nine"], str(cdl)], check=True)
    return f


def nine(f):
    if not os.path.exists(f["nine"]):
        pytest.skip("no ncgen (Debian netcdf-bin) to make the nine-dimension file")
    return f["nine"]


# (identifier, class, call); a call taking `f` gets the files.
CASES = [
    # areasum
    ("areasum:xNotRealDouble", TypeE, lambda: ct.areasum([True, False], [1, 2])),
    ("areasum:yNotRealDouble", TypeE, lambda: ct.areasum([0, 1], [1j, 2])),
    ("areasum:weightNotRealDouble", TypeE, lambda: ct.areasum([0, 1], [1, 2], ["a", "b"])),
    ("areasum:xNotTwoDimensional", ValueE, lambda: ct.areasum(np.ones((1, 2, 2)), np.arange(4.0))),
    ("areasum:yNotTwoDimensional", ValueE, lambda: ct.areasum([0, 1], np.ones((2, 2, 2)))),
    ("areasum:weightNotTwoDimensional", ValueE,
     lambda: ct.areasum([0, 1], np.ones((2, 2)), np.ones((2, 1, 2)))),
    ("areasum:xNotVector", ValueE, lambda: ct.areasum(np.ones((2, 2)), [1, 2])),
    ("areasum:lengthMismatch", ValueE, lambda: ct.areasum([0, 1, 2], [1, 2])),
    ("areasum:weightLength", ValueE, lambda: ct.areasum([0, 1, 2], [1, 2, 3], [1, 1])),
    ("areasum:xRowsYColumns", ValueE, lambda: ct.areasum([0, 1, 2], np.ones((3, 2)), [1, 1, 1])),
    ("areasum:yColumnsWeightRows", ValueE, lambda: ct.areasum([0, 1, 2], np.ones((2, 3)), [1, 1])),
    ("areasum:xNotColumn", ValueE, lambda: ct.areasum([[0, 1]], np.ones((2, 2)))),
    ("areasum:rowMismatch", ValueE, lambda: ct.areasum([0, 1, 2], np.ones((2, 2)))),
    # spanmean
    ("spanmean:tsNotRealDouble", TypeE, lambda: ct.spanmean(["a", "b"], [1, 2], 0, 1)),
    ("spanmean:yNotRealDouble", TypeE, lambda: ct.spanmean([0, 1], [1j, 2], 0, 1)),
    ("spanmean:fstartNotRealDouble", TypeE, lambda: ct.spanmean([0, 1], [1, 2], True, 1)),
    ("spanmean:flengthsNotRealDouble", TypeE, lambda: ct.spanmean([0, 1], [1, 2], 0, "a")),
    ("spanmean:tsNotColumn", ValueE, lambda: ct.spanmean([[0, 1]], [1, 2], 0, 1)),
    ("spanmean:yNotColumn", ValueE, lambda: ct.spanmean([0, 1], [[1, 2]], 0, 1)),
    ("spanmean:rowMismatch", ValueE, lambda: ct.spanmean([0, 1, 2], [1, 2], 0, 1)),
    ("spanmean:fstartNotVector", ValueE, lambda: ct.spanmean([0, 1], [1, 2], np.ones((2, 2)), 1)),
    ("spanmean:flengthsNotVector", ValueE, lambda: ct.spanmean([0, 1], [1, 2], 0, np.ones((2, 2)))),
    ("spanmean:frameMismatch", ValueE, lambda: ct.spanmean([0, 1], [1, 2], [0, 1], 1)),
    ("spanmean:yRowsNotSamples", ValueE, lambda: ct.spanmean([0, 1, 2], np.ones((2, 3)), 0, 1)),
    ("spanmean:tooManyCurves", ValueE, lambda: ct.spanmean(np.zeros(0), np.zeros((0, 2**31)), 0, 1)),
    ("spanmean:badThreadsVariable", ValueE,
     with_variable("CURVETOOLS_THREADS", "x", lambda: ct.spanmean([0, 1], np.ones((2, 2)), 0, 1))),
    # simplexfit
    ("simplexfit:notFunction", TypeE, lambda: ct.simplexfit(3, 1)),
    ("simplexfit:startNotRealDouble", TypeE, lambda: ct.simplexfit(lambda x: 0, "a")),
    ("simplexfit:startHalfEmpty", ValueE, lambda: ct.simplexfit(lambda x: 0, np.zeros((0, 3)))),
    ("simplexfit:startNotFinite", ValueE, lambda: ct.simplexfit(lambda x: 0, [1, np.nan])),
    ("simplexfit:noValue", ValueE, lambda: ct.simplexfit(lambda x: None, 1)),
    ("simplexfit:notRealScalar", TypeE, lambda: ct.simplexfit(lambda x: "abc", 1)),
    ("simplexfit:valueNotFinite", ValueE,
     lambda: ct.simplexfit(lambda x: np.inf, 1, funvalcheck=True)),
    ("simplexfit:badOption", ValueE, lambda: ct.simplexfit(lambda x: 0, 1, maxfev=0.5)),
    # convfit
    ("convfit:startNotRealDouble", TypeE, conv(p_start="abc")),
    ("convfit:inputNotRealDouble", TypeE, conv(input=[1j, 0, 0])),
    ("convfit:timesNotRealDouble", TypeE, conv(t=[True, False, True])),
    ("convfit:measuredNotRealDouble", TypeE, conv(measured=["x"])),
    ("convfit:startsNotRealDouble", TypeE, conv(fstart=[None])),
    ("convfit:lengthsNotRealDouble", TypeE, conv(flengths=[1j])),
    ("convfit:startNotFinite", ValueE, conv(p_start=[1, np.nan, 3])),
    ("convfit:inputNotFinite", ValueE, conv(input=[0, np.inf, 2])),
    ("convfit:timesNotFinite", ValueE, conv(t=[0, 1, np.nan])),
    ("convfit:tooFewParameters", ValueE, conv(p_start=[1, 2])),
    ("convfit:tooFewSamples", ValueE, conv(t=[0], input=[0])),
    ("convfit:inputTooShort", ValueE, conv(input=[0, 1])),
    ("convfit:lengthsTooShort", ValueE, conv(fstart=[0, 1], measured=[1, 2])),
    ("convfit:tooManyMeasured", ValueE, conv(measured=[1, 2])),
    ("convfit:inputNotVector", ValueE, conv(input=np.ones((2, 3)))),
    ("convfit:timesNotVector", ValueE, conv(t=np.ones((3, 2)))),
    ("convfit:measuredRowsNotFrames", ValueE, conv(measured=np.ones((2, 2)))),
    ("convfit:startRowsNotCurves", ValueE,
     conv(p_start=np.ones((3, 3)), measured=np.ones((2, 2)), fstart=[0, 1], flengths=[1, 1])),
    ("convfit:badThreadsVariable", ValueE,
     with_variable("CURVETOOLS_THREADS", "0", conv(measured=np.ones((2, 2)), fstart=[0, 1], flengths=[1, 1]))),
    ("convfit:badOption", ValueE, conv(xatol=-1)),
    ("convfit:weightsLength", ValueE, conv(weights=[1, 1])),
    ("convfit:badWeights", ValueE, conv(weights=[-1])),
    ("convfit:badPathVariable", ValueE, with_variable("CURVETOOLS_SIMD", "fast", conv())),
    ("convfit:badPathVariable", ValueE, with_variable("CURVETOOLS_LANES", "0", conv())),
    ("convfit:notEquallySpaced", ValueE, conv(t=[0, 1, 3], convolution="recursive")),
    # mincinfo
    ("mincinfo:fileName", TypeE, lambda: cm.info(3)),
    ("mincinfo:missingFile", FileNotFoundError, lambda f: cm.info(f["dynamic"] + ".none")),
    ("mincinfo:notMinc", OSError, lambda f: cm.info(f["notes"])),
    ("mincinfo:unsupported", ValueE, lambda f: cm.info(nine(f))),
    # mincread
    ("mincread:fileName", TypeE, lambda: cm.read({"Name": 1})),
    ("mincread:badFrames", ValueE, lambda f: cm.read(f["dynamic"], frames=[1.5])),
    ("mincread:badBlock", ValueE, lambda f: cm.read(f["dynamic"], start=[0, 0, 0])),
    ("mincread:framesAndBlock", ValueE,
     lambda f: cm.read(f["dynamic"], frames=[0], count=[1, 1, 1, 1])),
    ("mincread:noTime", ValueE, lambda f: cm.read(f["static"], frames=[0])),
    ("mincread:frameOutside", ValueE, lambda f: cm.read(f["dynamic"], frames=[5])),
    ("mincread:blockOutside", ValueE, lambda f: cm.read(f["dynamic"], start=[6, 0, 0, 0])),
    ("mincread:missingFile", FileNotFoundError, lambda f: cm.read(f["dynamic"] + ".none")),
    ("mincread:notMinc", OSError, lambda f: cm.read(f["notes"])),
    ("mincread:unsupported", ValueE, lambda f: cm.read(nine(f))),
    # mincwrite
    ("mincwrite:fileName", TypeE, lambda f: cm.write(3, 1, like=f["geometry"])),
    ("mincwrite:volumeClass", TypeE, lambda f: cm.write(f["target"], "x", like=f["geometry"])),
    ("mincwrite:badTemplate", TypeE, lambda f: cm.write(f["target"], 1, like=3)),
    ("mincwrite:badInfo", ValueE, lambda f: cm.geometry(["x", "x"], (1, 1))),
    ("mincwrite:badFormat", ValueE,
     lambda f: cm.write(f["target"], np.zeros((5, 2, 3, 4)), like=f["geometry"], format="minc3")),
    ("mincwrite:badDataType", ValueE,
     lambda f: cm.write(f["target"], np.zeros((5, 2, 3, 4)), like=f["geometry"], dtype="byte")),
    ("mincwrite:badClobber", TypeE,
     lambda f: cm.write(f["target"], np.zeros((5, 2, 3, 4)), like=f["geometry"], clobber=2)),
    ("mincwrite:sizeMismatch", ValueE,
     lambda f: cm.write(f["target"], np.zeros((2, 3, 5)), like=f["dynamic"])),
    ("mincwrite:missingFile", FileNotFoundError,
     lambda f: cm.write(f["target"], 1, like=f["dynamic"] + ".none")),
    ("mincwrite:notMinc", OSError, lambda f: cm.write(f["target"], 1, like=f["notes"])),
    ("mincwrite:fileExists", FileExistsError,
     lambda f: cm.write(f["dynamic"], np.zeros((5, 2, 3, 4)), like=f["geometry"])),
    ("mincwrite:badRequest", ValueE,
     lambda f: cm.write(f["target"], np.full((5, 2, 3, 4), np.nan), like=f["geometry"],
                        dtype="short")),
    ("mincwrite:writeFailed", OSError,
     lambda f: cm.write(os.path.join(f["target"], "inside.mnc"), np.zeros((5, 2, 3, 4)),
                        like=f["geometry"])),
]

# What Python does not reach, and why: a reason of every module, or one
# module's.
NOT_FROM_PYTHON = {
    "wrongArgumentCount": "Python's own TypeError for the call's form",
    "wrongOutputCount": "one result object, whatever is used of it",
    "outOfMemory": "NumPy's MemoryError, before the engine is called",
    "interrupted": "KeyboardInterrupt with the identifier: test_interrupt.py and below",
    "optionsNotStruct": "keyword options, checked by Python",
    "optionsNotRealDouble": "keyword options, checked by Python",
    "optionsNotVector": "keyword options, checked by Python",
    "unknownOption": "keyword options: Python's TypeError",
    "optionPairs": "keyword options, checked by Python",
    "mincwrite:noTemplate": "like is a required argument",
    "simplexfit:nameNotRow": "a callable, never a function name",
    "simplexfit:functionFailed": "the function's own exception propagates as it is",
    "spanmean:badNaN": "NumPy's NaN cannot be shadowed",
    "convfit:badRequest": "the request check after convfit's own (a guard)",
    "mincinfo:readFailed": "libminc failing on a file that it opened",
    "mincread:readFailed": "libminc failing on a file that it opened",
    "mincread:tooLarge": "a header claiming more than memory; NumPy refuses first",
}
# The messages the package words for Python: a keyword or an index from 0
# where the host names an option or counts from 1, a MincInfo for a struct.
OWN_WORDS = {"mincread:fileName", "mincread:badFrames", "mincread:badBlock",
             "mincread:framesAndBlock", "mincread:noTime", "mincread:frameOutside",
             "mincread:blockOutside", "mincwrite:volumeClass", "mincwrite:badTemplate",
             "mincwrite:badInfo", "mincwrite:badFormat", "mincwrite:badDataType",
             "mincwrite:badClobber"}


@pytest.mark.parametrize("reason, cls, call", CASES, ids=[case[0] for case in CASES])
def test_error(reason, cls, call, files, module_tables):
    identifier = f"curvetools:{reason}"
    with pytest.raises(cls) as raised:
        call(files) if call.__code__.co_argcount else call()
    assert raised.value.identifier == identifier
    assert isinstance(raised.value, ct.CurvetoolsError)
    message = module_tables.get(identifier)
    if message is not None and "%s" not in message and reason not in OWN_WORDS:
        assert str(raised.value) == message


def test_every_identifier_has_a_case(module_tables):
    covered = {f"curvetools:{case[0]}" for case in CASES}
    def elsewhere(identifier):
        _, module, reason = identifier.split(":")
        return reason in NOT_FROM_PYTHON or f"{module}:{reason}" in NOT_FROM_PYTHON

    # curvetools_version's errors are all of its call's form: __version__.
    missing = [identifier for identifier in module_tables
               if identifier not in covered and not elsewhere(identifier)
               and not identifier.startswith("curvetools:curvetools_version:")]
    assert missing == []


def test_option_message_names_the_keyword_and_the_engine_rule():
    with pytest.raises(ValueE) as raised:
        ct.convfit(*D.values(), threads=0)
    assert str(raised.value) == "Option 'threads' must be a whole number from 1 to 1024."


def test_keyboard_interrupt_in_the_function_carries_the_identifier():
    def stop(x):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt) as raised:
        ct.simplexfit(stop, [1.0, 2.0])
    assert raised.value.identifier == "curvetools:simplexfit:interrupted"


def test_the_function_s_own_exception_propagates():
    def broken(x):
        raise ZeroDivisionError("mine")

    with pytest.raises(ZeroDivisionError, match="mine"):
        ct.simplexfit(broken, [1.0])
