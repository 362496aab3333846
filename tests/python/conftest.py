# SPDX-License-Identifier: MIT
"""The module against the build's library and viewers. CTest sets
PYTHONPATH (the build's copy of the package), FB_TEST_VIEWER_DIR (the real
viewer), FB_TEST_SCRIPTED_VIEWER_DIR (tests/helpers/test_viewer.cpp under the
viewer's name) and FB_TEST_VERSION."""
import os
import subprocess
import sys
import time

import pytest


@pytest.fixture
def headless(tmp_path, monkeypatch):
    """The real viewer found on PATH, writing PNG files into tmp_path/snaps."""
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "FB_VIEWER_SNAPSHOTS_MODE"):
        monkeypatch.delenv(name, raising=False)
    monkeypatch.setenv("PATH", os.environ["FB_TEST_VIEWER_DIR"] + ":/usr/bin:/bin")
    monkeypatch.setenv("FB_VIEWER_SNAPSHOTS", str(tmp_path / "snaps"))
    monkeypatch.chdir(tmp_path)
    return tmp_path / "snaps"


@pytest.fixture
def scripted(tmp_path, monkeypatch):
    """The scripted test viewer; returns a function that sets its input script."""
    monkeypatch.setenv("PATH", os.environ["FB_TEST_SCRIPTED_VIEWER_DIR"] + ":/usr/bin:/bin")
    monkeypatch.setenv("FB_TEST_REPORT", str(tmp_path / "report"))
    monkeypatch.chdir(tmp_path)
    return lambda script: monkeypatch.setenv("FB_TEST_INPUT", script)


@pytest.fixture
def picture():
    """Closes whatever picture a test left open."""
    import framebuffer

    opened = []

    def open_(*args, **kwargs):
        fb = framebuffer.open(*args, **kwargs)
        opened.append(fb)
        return fb

    yield open_
    for fb in opened:
        fb.close()


def child_python(code, **kwargs):
    """A child interpreter with this one's environment (PYTHONPATH too)."""
    return subprocess.Popen(
        [sys.executable, "-c", code],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        **kwargs
    )


def in_poll(pid):
    """Whether the process `pid` is blocked in poll or ppoll now."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return "poll" in f.read()
    except OSError:
        return False


def wait_until(pred, seconds=30):
    """Checks pred() until it holds; False when the time runs out."""
    deadline = time.monotonic() + seconds
    while not pred():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True
