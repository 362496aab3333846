#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The remote view's browser page in a real headless Chromium (Debian's
chromium and chromium-driver, driven through python3-selenium): the event
client draws its pattern headless with FB_VIEWER_REMOTE_WEB=1 and
FB_VIEWER_REMOTE_INPUT=1; the page must show the client's picture, scaled
in whole sharp pixels, and a click on it must reach the client as a
remote button press at the picture pixel clicked.

Usage: remote_page.py VIEWER_DIR EVENT_CLIENT
Exit status 0 when it all holds, 1 when not; Chromium missing is a failure:
scripts/deps.sh installs it."""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WIDTH, HEIGHT = 640, 480
SCALE = 2  # the browser's window is twice the picture each way
# Picture pixels whose colour is checked on the page, each of its scaled
# pixels: corners, edges, neighbours of different colours, the middle.
PIXELS = [(0, 0), (1, 0), (0, 1), (639, 0), (0, 479), (639, 479), (320, 240), (100, 50), (101, 50),
          (100, 51), (17, 3), (500, 400)]
CLICK = (100, 50)


def fail(why):
    print("FAIL " + why)
    sys.exit(1)


class Lines:
    """A child's output a line at a time, without waiting past a time limit
    (a buffered reader would hide lines it read ahead from select)."""

    def __init__(self, proc):
        self.fd, self.held = proc.stdout.fileno(), b""

    def next(self, seconds=10):
        """The next line, "" when none comes in time."""
        deadline = time.monotonic() + seconds
        while b"\n" not in self.held:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return ""
            got = os.read(self.fd, 4096)
            if not got:
                return ""
            self.held += got
        line, self.held = self.held.split(b"\n", 1)
        return line.decode()


def ppm(path):
    """(width, height, RGB bytes) of an image ImageMagick can read."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not m:
        fail(path + " is no picture")
    return int(m.group(1)), int(m.group(2)), data[m.end():]


def rgb(image, x, y):
    w, _, pixels = image
    i = (y * w + x) * 3
    return tuple(pixels[i:i + 3])


def start_browser(work):
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            fail(tool + " is missing: scripts/deps.sh installs chromium and chromium-driver")
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--force-device-scale-factor=1",
                "--hide-scrollbars", "--force-color-profile=srgb", "--window-size=%d,%d" % (WIDTH * SCALE, HEIGHT * SCALE),
                "--user-data-dir=" + os.path.join(work, "chromium")):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    # The page's own size exactly, whatever the window keeps for itself.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": WIDTH * SCALE, "height": HEIGHT * SCALE,
                            "deviceScaleFactor": 1, "mobile": False})
    return driver


def canvas_place(driver):
    """The picture's canvas on the page: left, top, width, height."""
    return driver.execute_script(
        "const c = document.querySelector('#screen canvas');"
        "if (!c || document.body.dataset.state !== 'connected') return null;"
        "const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")


def page_differs(driver, want, place, work):
    """"" when each of PIXELS is the client's colour all over its scaled
    pixel on a screenshot; else the first that is not."""
    shot = os.path.join(work, "page.png")
    driver.save_screenshot(shot)
    got = ppm(shot)
    left, top = round(place[0]), round(place[1])
    for x, y in PIXELS:
        for dy in range(SCALE):
            for dx in range(SCALE):
                sx, sy = left + x * SCALE + dx, top + y * SCALE + dy
                if sx >= got[0] or sy >= got[1]:
                    return "(%d, %d) is off the screenshot" % (x, y)
                if rgb(got, sx, sy) != rgb(want, x, y):
                    return "(%d, %d) at (%d, %d): %s, not the client's %s" % (
                        x, y, sx, sy, rgb(got, sx, sy), rgb(want, x, y))
    return ""


def main():
    viewer_dir, event_client = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    log = os.path.join(work, "viewer.log")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "FB_VIEWER_SNAPSHOTS")}
    env.update(PATH=viewer_dir + ":/usr/bin:/bin", FB_VIEWER_REMOTE="0", FB_VIEWER_REMOTE_WEB="1",
               FB_VIEWER_REMOTE_INPUT="1", FB_VIEWER_LOG=log)
    client = subprocess.Popen([event_client], cwd=work, env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True, bufsize=1)
    lines = Lines(client)
    driver = None
    try:
        if lines.next() != "enable=0":
            fail("the client could not take remote input")
        url = ""
        for _ in range(200):
            m = re.search(r"in a browser: (http://127\.0\.0\.1:\d+/)", open(log).read())
            if m:
                url = m.group(1)
                break
            time.sleep(0.05)
        if not url:
            fail("the viewer said no page address: " + open(log).read())
        client.stdin.write("save %s\n" % os.path.join(work, "client.png"))
        client.stdin.flush()
        if lines.next() != "saved=0":
            fail("the client did not save its picture")
        want = ppm(os.path.join(work, "client.png"))

        driver = start_browser(work)
        driver.get(url)
        place, differs = None, "no picture"
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            place = canvas_place(driver)
            if place and abs(place[2] - WIDTH * SCALE) < 1 and abs(place[3] - HEIGHT * SCALE) < 1:
                differs = page_differs(driver, want, place, work)
                if not differs:
                    break
            time.sleep(0.2)
        if differs:
            fail("the page does not show the client's picture sharply at %dx (canvas %s): %s" % (
                SCALE, place, differs))
        print("ok: the page shows the client's picture, each pixel %dx%d and sharp" % (SCALE, SCALE))

        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        actions = ActionBuilder(driver)
        actions.pointer_action.move_to_location(
            int(place[0]) + CLICK[0] * SCALE + 1, int(place[1]) + CLICK[1] * SCALE + 1)
        actions.pointer_action.click()
        actions.perform()
        ActionChains(driver).send_keys("a").perform()
        want_lines = ["ev 5 key=0 mods=0 button=1 flags=2 x=%d y=%d" % CLICK,
                      "ev 1 key=97 mods=0 button=0 flags=2 x=%d y=%d" % CLICK]
        for want_line in want_lines:
            kind = want_line.split(" key=")[0]
            line = ""
            while True:
                line = lines.next()
                if not line or line.startswith(kind + " "):
                    break
            if line != want_line:
                fail("the client got %r, not %r" % (line, want_line))
        print("ok: a click and a key on the page reach the client as remote events")
    finally:
        if driver:
            driver.quit()
        client.stdin.close()
        client.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
