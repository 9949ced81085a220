"""Builds the extension kestrel._kestrel with the project's CMake build."""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Kestrel VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Configures the project with only the module on and builds its target
    into the folder where setuptools wants the extension."""

    def build_extension(self, ext: Extension) -> None:
        output = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build),
             "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DKESTREL_BENCH=OFF",
             "-DKESTREL_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}",
             f"-DKESTREL_PYTHON_OUTPUT_DIR={output}"],
            check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_kestrel", "-j", jobs], check=True)


setup(
    version=project_version(),
    ext_modules=[Extension("kestrel._kestrel", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Out of the way of the CMake build folder build/.
    options={"build": {"build_base": "build-pip"}},
)
