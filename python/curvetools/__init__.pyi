from typing import Any, Callable, Literal, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

from curvetools._errors import (CurvetoolsError as CurvetoolsError,
                                CurvetoolsFileExistsError as CurvetoolsFileExistsError,
                                CurvetoolsFileNotFoundError as CurvetoolsFileNotFoundError,
                                CurvetoolsOSError as CurvetoolsOSError,
                                CurvetoolsTypeError as CurvetoolsTypeError,
                                CurvetoolsValueError as CurvetoolsValueError)

__version__: str

Display = Union[bool, Literal["off", "none", "notify", "final", "iter"]]


class FitResult(dict):
    x: np.ndarray
    fun: Union[float, np.ndarray]
    status: Union[int, np.ndarray]
    success: Union[bool, np.ndarray]
    message: str
    nit: Union[int, np.ndarray]
    nfev: Union[int, np.ndarray]
    model_curve: np.ndarray
    frame_means: np.ndarray
    convolution: str
    def __getattr__(self, name: str) -> Any: ...


def areasum(x: npt.ArrayLike, y: npt.ArrayLike,
            weight: Optional[npt.ArrayLike] = ...) -> Union[np.float64, np.ndarray]: ...


def spanmean(ts: npt.ArrayLike, y: npt.ArrayLike, fstart: npt.ArrayLike, flengths: npt.ArrayLike,
             *, threads: Optional[int] = ...) -> np.ndarray: ...


def simplexfit(fun: Callable[..., float], x0: npt.ArrayLike, args: Sequence[Any] = ..., *,
               xatol: Optional[float] = ..., fatol: Optional[float] = ...,
               maxfev: Optional[float] = ..., maxiter: Optional[float] = ...,
               disp: Display = ..., funvalcheck: bool = ...) -> FitResult: ...


def convfit(p_start: npt.ArrayLike, input: npt.ArrayLike, t: npt.ArrayLike,
            measured: npt.ArrayLike, fstart: npt.ArrayLike, flengths: npt.ArrayLike, *,
            xatol: Optional[float] = ..., fatol: Optional[float] = ...,
            maxfev: Optional[float] = ..., maxiter: Optional[float] = ...,
            weights: Optional[npt.ArrayLike] = ...,
            convolution: Literal["direct", "recursive"] = ..., threads: Optional[int] = ...,
            progress: bool = ..., axis: int = ..., model: bool = ...,
            disp: Display = ...) -> FitResult: ...


def voxelfit(image: npt.ArrayLike, input: npt.ArrayLike, t: npt.ArrayLike,
             fstart: npt.ArrayLike, flengths: npt.ArrayLike, *,
             mask: Optional[npt.ArrayLike] = ..., start: Sequence[float] = ...,
             xatol: Optional[float] = ..., fatol: Optional[float] = ...,
             maxfev: Optional[float] = ...,
             weights: Union[None, npt.ArrayLike, Literal["lengths"]] = ...,
             convolution: Literal["direct", "recursive"] = ...,
             time_unit: Literal["s", "min"] = ..., threads: Optional[int] = ...,
             progress: bool = ..., axis: int = ...) -> dict[str, np.ndarray]: ...
