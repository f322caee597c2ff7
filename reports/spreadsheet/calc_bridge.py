#!/usr/bin/python3
"""The spreadsheet application of the report formulas: a headless LibreOffice Calc driven through
UNO, answering requests that name the spreadsheet's objects the way the formulas write them
("Application.Cells(2,3).Value", "Application.ActiveWorkbook.SaveAs(\"x.XLS\")").

The program starts this bridge with three arguments: the office program, a temporary folder for
the office's private user profile, and a pipe name of its own. The bridge starts the office, then
writes one line "READY <process group> <profile folder>" (or "FAILED <reason>") and answers
requests, one JSON object per line in each direction:

    {"k": "get",  "p": path}              -> {"ok": true, "v": text} | {"ok": false}
    {"k": "set",  "p": path, "v": text}   -> {"ok": true} | {"ok": false}
    {"k": "call", "p": path}              -> {"ok": true, "v": text} | {"ok": false}
    {"k": "batch", "r": [request, ...]}   -> {"ok": true, "v": count of requests that failed}
    {"k": "quit"}                         -> the office ends, then the bridge

A path is a chain of members separated by ".", each optionally with arguments in parentheses
(numbers, or texts in double quotes with "" for a quote). "Application." may be left out.

Macros: Application.Run("BOOK.XLS!Name", ...) runs the routine registered under Name (any case)
with the application object and the further arguments. Routines are registered with the
decorator `macro` of calc_model.py, by a module `calc_macros.py` placed beside this file: it is
imported at start when present, and its `register(macro)` is called.

End of input (the program ended) or SIGTERM ends the office process group and the bridge.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

for extra in ("/usr/lib/python3/dist-packages", "/usr/lib/libreoffice/program"):
    if os.path.isdir(extra) and extra not in sys.path:
        sys.path.append(extra)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # the program's folder may not be writable

import uno  # noqa: E402

import calc_model  # noqa: E402
from calc_model import Application, answer, macro  # noqa: E402


# ---- The office process ------------------------------------------------------------------------


class Bridge:
    def __init__(self, office, temporary, pipe):
        self.profile = tempfile.mkdtemp(prefix=calc_model.PROFILE_PREFIX, dir=temporary)
        self.process = subprocess.Popen(
            [office, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
             "--nolockcheck", "--accept=pipe,name=%s;urp;" % pipe,
             "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + 60
        while True:
            try:
                self.ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if self.process.poll() is not None or time.time() > deadline:
                    raise
                time.sleep(0.05)
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        self.app = Application(self.desktop)
        calc_model.SERVICES = (self.smgr, self.ctx)

    def end(self):
        try:
            self.app.m_quit()
        except Exception:
            pass
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except Exception:
            pass
        kill_group(self.process)
        shutil.rmtree(self.profile, ignore_errors=True)


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except Exception:
        pass


def load_macros():
    try:
        import calc_macros  # noqa: F401  (beside this file, when the program ships routines)
    except ImportError:
        return
    register = getattr(calc_macros, "register", None)
    if register is not None:
        register(macro)


def main():
    if len(sys.argv) < 4:
        print("FAILED usage: calc_bridge.py office temporary-folder pipe-name", flush=True)
        return 2
    office, temporary, pipe = sys.argv[1], sys.argv[2], sys.argv[3]
    sys.stdin.reconfigure(encoding="utf-8")
    sys.stdout.reconfigure(encoding="utf-8")
    out = sys.stdout
    bridge = None

    def stop(*ignored):
        if bridge is not None:
            kill_group(bridge.process)
            shutil.rmtree(bridge.profile, ignore_errors=True)
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    try:
        bridge = Bridge(office, temporary, pipe)
    except Exception as e:
        if bridge is not None:
            bridge.end()
        print("FAILED %s" % e, flush=True)
        return 1
    load_macros()
    out.write("READY %d %s\n" % (bridge.process.pid, bridge.profile))
    out.flush()
    while True:
        line = sys.stdin.readline()
        if not line:
            break
        line = line.strip()
        if not line:
            continue
        try:
            request = json.loads(line)
        except ValueError:
            out.write('{"ok": false}\n')
            out.flush()
            continue
        if request.get("k") == "quit":
            break
        try:
            value = answer(bridge.app, request)
            reply = {"ok": True} if value is None else {"ok": True, "v": value}
        except Exception as e:  # a request the spreadsheet cannot answer
            reply = {"ok": False, "e": str(e)[:200]}
        out.write(json.dumps(reply, ensure_ascii=False) + "\n")
        out.flush()
    bridge.end()
    return 0


if __name__ == "__main__":
    sys.exit(main())
