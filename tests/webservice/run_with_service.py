#!/usr/bin/env python3
"""Runs one test program with its own loopback web service.

Usage: run_with_service.py COMMAND [ARG...]
Starts vlservice.py on a free loopback port, runs the command with the port
in VL_WEB_PORT, stops the service and exits with the command's status. The
service also stops by itself should this driver be killed.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    service = subprocess.Popen([sys.executable, os.path.join(HERE, "vlservice.py"), "--parent-pid", str(os.getpid())],
                               stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
    try:
        line = service.stdout.readline().split()
        if len(line) != 2 or line[0] != "PORT":
            sys.stderr.write("the web service did not start\n")
            return 1
        env = dict(os.environ, VL_WEB_PORT=line[1])
        for name in ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"):
            env.pop(name, None)
        return subprocess.call(sys.argv[1:], env=env)
    finally:
        service.terminate()
        try:
            service.wait(timeout=10)
        except subprocess.TimeoutExpired:
            service.kill()


if __name__ == "__main__":
    sys.exit(main())
