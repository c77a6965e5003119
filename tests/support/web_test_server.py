#!/usr/bin/env python3
"""A small HTTP(S) server for the internet library's tests under Wine.

Usage: web_test_server.py PORT_FILE [FILES_DIR [CERT KEY]]
       web_test_server.py PORT_FILE --relay
Listens on a free port of 127.0.0.1, writes the port to PORT_FILE and serves POST requests:
  /cgi-bin/echo.cgi   ":0" and lines name=value: method, target, agent, referrer, accept,
                      type, body (what arrived); a request with an absolute target (as a proxy
                      is asked) is answered the same way, so the target line shows it
  /cgi-bin/big.cgi    ":25" and numbered lines up to 10,000 bytes
  /cgi-bin/hold.cgi   the echo answer after 6 seconds (a server slower than the library waits)
A GET hands out a file of FILES_DIR by its name (a revocation list). With CERT and KEY (PEM
files) it speaks TLS. With --relay it is a slow proxy instead: a POST to an absolute address is
passed on to that address, a search (a body holding "&DS=") after 2.5 seconds, and the answer
comes back in pieces of 512 bytes every 100 ms, so that a client's progress texts can be seen.
It stops on SIGTERM.
"""
import http.client
import http.server
import os
import signal
import ssl
import sys
import threading
import time
import urllib.parse


def big_reply():
    text = ":25\n"
    while len(text) < 10000:
        text += "record line %d\n" % len(text)
    return text.encode("ascii")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        name = self.path.split("?")[0].rsplit("/", 1)[-1]
        files = self.server.files
        path = os.path.join(files, name) if files and name and not name.startswith(".") else ""
        if not path or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as file:
            data = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/pkix-crl")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def relay(self, body):
        target = urllib.parse.urlsplit(self.path)
        if b"&DS=" in body:
            time.sleep(2.5)
        upstream = http.client.HTTPConnection(target.hostname, target.port or 80, timeout=30)
        headers = {name: self.headers[name] for name in ("User-Agent", "Content-Type", "Referer")
                   if self.headers.get(name)}
        upstream.request("POST", target.path or "/", body, headers)
        answer = upstream.getresponse()
        reply = answer.read()
        upstream.close()
        self.send_response(answer.status)
        self.send_header("Content-Type", answer.getheader("Content-Type", "application/octet-stream"))
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        for start in range(0, len(reply), 512):
            self.wfile.write(reply[start:start + 512])
            self.wfile.flush()
            time.sleep(0.1)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        if self.server.relaying and self.path.startswith("http://"):
            self.relay(body)
            return
        name = self.path.split("?")[0].rsplit("/", 1)[-1]
        if name == "hold.cgi":
            time.sleep(6)
        if name == "big.cgi":
            reply = big_reply()
        else:
            lines = [":0",
                     "method=" + self.command,
                     "target=" + self.path,
                     "agent=" + self.headers.get("User-Agent", ""),
                     "referrer=" + self.headers.get("Referer", ""),
                     "accept=" + self.headers.get("Accept", ""),
                     "type=" + self.headers.get("Content-Type", ""),
                     "body=" + body.decode("latin-1")]
            reply = ("\n".join(lines) + "\n").encode("latin-1")
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.relaying = len(sys.argv) >= 3 and sys.argv[2] == "--relay"
    server.files = sys.argv[2] if len(sys.argv) >= 3 and not server.relaying else ""
    if len(sys.argv) >= 5:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(sys.argv[1] + ".tmp", "w") as port_file:
        port_file.write("%d\n" % server.server_address[1])
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    server.serve_forever()


if __name__ == "__main__":
    main()
