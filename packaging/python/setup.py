# The wheel holds a prebuilt module for one platform, named by the
# environment variable QUORVEL_WHEEL_PLATFORM (e.g. manylinux_2_17_x86_64,
# win_amd64): tagged py3-none-PLATFORM, as it works with any Python 3 there.
import os

from setuptools import Distribution, setup
from wheel.bdist_wheel import bdist_wheel

PLATFORM = os.environ["QUORVEL_WHEEL_PLATFORM"]


class PlatformWheel(bdist_wheel):
    def finalize_options(self):
        super().finalize_options()
        self.root_is_pure = False

    def get_tag(self):
        return "py3", "none", PLATFORM


class BinaryDistribution(Distribution):
    # The module is a binary of its own, not a CPython extension: installed
    # in platlib, and the wheel is not pure.
    def has_ext_modules(self):
        return True


setup(distclass=BinaryDistribution, cmdclass={"bdist_wheel": PlatformWheel})
