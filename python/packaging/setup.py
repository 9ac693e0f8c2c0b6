# The wheel of a prebuilt package: nothing is compiled here. scripts/make-wheel copies this file
# beside the staged package directory krstv/ and names the version in KRSTV_VERSION.
import os

from setuptools import setup
from setuptools.dist import Distribution


class PrebuiltExtension(Distribution):
    """A platform wheel (cpXY-cpXY-linux_<machine>): the package holds a compiled extension."""

    def has_ext_modules(self) -> bool:
        return True


setup(
    name="krstv",
    version=os.environ["KRSTV_VERSION"],
    description="Storage variables: named, typed variables that carry their own definition",
    python_requires="==" + os.environ["KRSTV_PYTHON"] + ".*",
    packages=["krstv"],
    package_data={"krstv": ["*.so", "*.so.*", "*.pyi", "py.typed", "schema/*.json"]},
    # check_array, to_dataframe and from_dataframe import them when called.
    extras_require={"frames": ["numpy", "pandas"]},
    zip_safe=False,
    distclass=PrebuiltExtension,
)
