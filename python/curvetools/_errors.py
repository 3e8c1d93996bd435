"""The package's exceptions: Python's own classes, each with the host
function's identifier (``curvetools:<module>:<reason>``) as ``.identifier``
and the host function's message."""


class CurvetoolsError(Exception):
    """Base of every error the package raises; ``identifier`` names it."""

    def __init__(self, identifier, message):
        super().__init__(message)
        self.identifier = identifier


class CurvetoolsValueError(CurvetoolsError, ValueError):
    """An argument with a bad value or shape."""


class CurvetoolsTypeError(CurvetoolsError, TypeError):
    """An argument of the wrong kind (not numbers, not a function)."""


class CurvetoolsOSError(CurvetoolsError, OSError):
    """A file that cannot be read or written."""


class CurvetoolsFileNotFoundError(CurvetoolsOSError, FileNotFoundError):
    """No such file."""


class CurvetoolsFileExistsError(CurvetoolsOSError, FileExistsError):
    """The target of a write exists and clobber was not asked for."""


class CurvetoolsMemoryError(CurvetoolsError, MemoryError):
    """Memory ran out."""


class CurvetoolsRuntimeError(CurvetoolsError, RuntimeError):
    """The engine refused or failed where no argument was at fault."""


def failure(cls, module, reason, message):
    """The exception cls for curvetools:<module>:<reason>, to raise."""
    return cls(f"curvetools:{module}:{reason}", message)


def mark_interrupt(error, module):
    """Gives a KeyboardInterrupt the module's identifier, as the host
    function's Ctrl-C error has it; returns error."""
    error.identifier = f"curvetools:{module}:interrupted"
    return error
