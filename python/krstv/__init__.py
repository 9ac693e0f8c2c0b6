"""Storage variables: named, typed variables that carry their own definition.

The package wraps the C++ library KRStv. Texts are str in both directions. Every call holds
the GIL throughout; the containers, the key mapping and the registry of system kinds are not
locked. Failures the C++ library reports as results stay results (False, None, ""); wrong
argument types raise TypeError, an int outside its C type's range OverflowError (a handle that
cannot exist is absent: KeyError, None or False), exhausted memory MemoryError.

`from krstv import *` binds every name but `format`, which would hide the builtin; call it as
krstv.format.
"""

from ._krstv import *  # noqa: F401,F403  (the extension's public names)
from ._krstv import __version__  # noqa: F401  (the package's; library_version() the library's)
from ._krstv import format  # noqa: F401
from ._documents import *  # noqa: F401,F403  (definitions and values as JSON documents)
from ._frames import *  # noqa: F401,F403  (values in numpy arrays and pandas frames)
from . import _documents, _frames, _python

__all__ = sorted(_python.exported() + _frames.__all__)
