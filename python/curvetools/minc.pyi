import os
from typing import Any, Literal, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

Path = Union[str, os.PathLike]


class MincInfo:
    filename: str
    format: Literal["minc1", "minc2"]
    dimension_names: tuple[str, ...]
    shape: tuple[int, ...]
    starts: np.ndarray
    steps: np.ndarray
    direction_cosines: np.ndarray
    time_axis: Optional[int]
    frame_starts: Optional[np.ndarray]
    frame_lengths: Optional[np.ndarray]
    data_type: str
    valid_range: tuple[float, float]
    slice_scaled: bool
    history: str
    global_attributes: dict[str, Any]
    attributes: dict[str, dict[str, Any]]
    affine: np.ndarray


def info(path: Path) -> MincInfo: ...


def geometry(dimension_names: Sequence[str], shape: Sequence[int],
             starts: Optional[Sequence[float]] = ..., steps: Optional[Sequence[float]] = ...,
             direction_cosines: Optional[npt.ArrayLike] = ...,
             frame_starts: Optional[npt.ArrayLike] = ...,
             frame_lengths: Optional[npt.ArrayLike] = ..., history: str = ...) -> MincInfo: ...


def read(path: Union[Path, MincInfo], frames: Optional[Sequence[int]] = ...,
         start: Optional[Sequence[int]] = ..., count: Optional[Sequence[int]] = ...) -> np.ndarray: ...


def write(path: Path, array: npt.ArrayLike, like: Union[Path, MincInfo],
          dtype: Literal["double", "float", "short"] = ...,
          format: Literal["minc2", "minc1"] = ..., clobber: bool = ...) -> None: ...


def to_nibabel(array: npt.ArrayLike, meta: MincInfo) -> Any: ...
