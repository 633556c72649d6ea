"""Builds the torv Python package with the C++ library compiled into its extension module.

The library sources are taken from the repository around this folder (../src, ../include), so
the package builds from a checkout, offline, with Debian's python3-dev, python3-pybind11,
python3-setuptools and python3-wheel. TORV_BUILD_JOBS sets the number of parallel compiles
(default: every core). CFLAGS is honoured as usual, e.g. CFLAGS=-Werror for a strict build.
"""

import glob
import os
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def relative(path):
    return os.path.relpath(path, HERE)


def files(*patterns):
    found = []
    for pattern in patterns:
        found += glob.glob(os.path.join(ROOT, pattern), recursive=True)
    return sorted(relative(path) for path in found)


def library_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        match = re.search(r"project\(torv\s+VERSION\s+([0-9.]+)", cmake.read())
    return match.group(1)


extension = Pybind11Extension(
    "torv._torv",
    sources=files("python/src/*.cpp", "src/**/*.cpp"),
    include_dirs=[relative(os.path.join(ROOT, "include"))],
    # The library is linked in statically: nothing of it is exported from the module.
    define_macros=[("TORV_STATIC", "1")],
    # The same optimisation as the library's Release build; warnings on, never as errors here.
    extra_compile_args=["-O3", "-Wall", "-Wextra"],
    # Any header change rebuilds the module (setuptools compares only these dates).
    depends=files("include/**/*.h", "include/**/*.hpp", "src/**/*.h", "python/src/*.h"),
    cxx_std=20,
)

ParallelCompile("TORV_BUILD_JOBS").install()

setup(
    name="torv",
    version=library_version(),
    description="Small, fast, forgiving HTML and XML parser: the torv library for Python",
    license="see the torv repository",
    python_requires=">=3.9",
    packages=["torv"],
    package_data={"torv": ["py.typed", "__init__.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext},
    zip_safe=False,
)
