#!/usr/bin/env python3
"""A small OpenAI-compatible chat-completions service for the tests (loopback only).

Every POST is appended to the request log (one JSON line: path, headers, body). What the service
answers is chosen by the request's model name:

  echo            content = the request as the service saw it (path, headers, body), as JSON text
  auth            like echo, but only with "Authorization: Bearer <--key>"; otherwise 401 "bad key"
  slow-N          waits N seconds (fractions allowed), then answers "慢回复"
  status-N        HTTP status N with {"error": {"message": "服务出错 N"}}
  status-N-html-L HTTP status N with an HTML body of L characters
  redirect        302 to this service's own address (with the key it would carry along)
  huge-M          a 200 body of M MiB (never ends in valid JSON)
  notjson         200 with "<html>oops</html>"
  nocontent       200 whose first choice has content null and no top-level message
  topmessage      200 without choices, with a top-level message
  nousage         200 with content and no usage or model member
  script-NAME     the file NAME.json from the script folder: {"status": 200, "content": "..."}
                  answers that content; {"status": N, "body": ...} answers that body (text or JSON)
  anything else   "好的" with usage 12/3

usage: chat_server.py --port P [--key K] [--log FILE] [--scripts DIR] [--tls CERT KEY]
Prints "PORT <n>" on standard output once it listens.
"""
import argparse
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ARGS = None
LOG_LOCK = threading.Lock()


def completion(content, model="kestrel-test-model", usage=(12, 3)):
    body = {"id": "chatcmpl-test", "object": "chat.completion", "model": model,
            "choices": [{"index": 0, "message": {"role": "assistant", "content": content},
                         "finish_reason": "stop"}]}
    if usage:
        body["usage"] = {"prompt_tokens": usage[0], "completion_tokens": usage[1]}
    return body


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "KestrelChatTest/1"

    def log_message(self, fmt, *args):
        pass

    def send(self, status, body, content_type="application/json", extra=None):
        data = body if isinstance(body, bytes) else (
            body.encode() if isinstance(body, str) else json.dumps(body, ensure_ascii=False).encode())
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for key, value in (extra or {}).items():
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.send(405, {"error": {"message": "only POST"}})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length)
        headers = {k.lower(): v for k, v in self.headers.items()}
        try:
            body = json.loads(raw)
        except ValueError:
            body = raw.decode("utf-8", "replace")
        seen = {"path": self.path, "headers": headers, "body": body}
        if ARGS.log:
            with LOG_LOCK, open(ARGS.log, "a", encoding="utf-8") as log:
                log.write(json.dumps(seen, ensure_ascii=False) + "\n")
        model = body.get("model", "") if isinstance(body, dict) else ""
        self.answer(model, seen, headers)

    def answer(self, model, seen, headers):
        if model == "echo":
            return self.send(200, completion(json.dumps(seen, ensure_ascii=False), model="echo"))
        if model == "auth":
            if headers.get("authorization") != "Bearer " + (ARGS.key or ""):
                return self.send(401, {"error": {"message": "bad key", "type": "auth"}})
            return self.send(200, completion("密钥正确", model="auth"))
        if model.startswith("slow-"):
            time.sleep(float(model[5:]))
            return self.send(200, completion("慢回复"))
        if model.startswith("status-"):
            parts = model.split("-")
            status = int(parts[1])
            if len(parts) >= 4 and parts[2] == "html":
                size = int(parts[3])
                head = "<html>错误页" + str(status)
                text = (head + "x" * size)[:size]
                return self.send(status, text, "text/html; charset=utf-8")
            return self.send(status, {"error": {"message": "服务出错 %d" % status}})
        if model == "redirect":
            host = self.headers.get("Host", "127.0.0.1")
            return self.send(302, b"", "text/plain",
                             {"Location": "http://%s/moved/v1/chat/completions" % host})
        if model.startswith("huge-"):
            size = int(float(model[5:]) * 1024 * 1024)
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"x" * 65536
            sent = 0
            try:
                while sent < size:
                    piece = chunk[: min(len(chunk), size - sent)]
                    self.wfile.write(piece)
                    sent += len(piece)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return None
        if model == "notjson":
            return self.send(200, "<html>oops</html>", "text/html")
        if model == "nocontent":
            return self.send(200, {"choices": [{"message": {"role": "assistant", "content": None}}]})
        if model == "topmessage":
            return self.send(200, {"message": {"role": "assistant", "content": "顶层回复"}})
        if model == "nousage":
            return self.send(200, {"choices": [{"message": {"content": "没有用量"}}]})
        if model.startswith("script-") and ARGS.scripts:
            name = os.path.basename(model[7:])
            try:
                with open(os.path.join(ARGS.scripts, name + ".json"), encoding="utf-8") as f:
                    script = json.load(f)
            except (OSError, ValueError) as error:
                return self.send(500, {"error": {"message": "no script %s: %s" % (name, error)}})
            status = int(script.get("status", 200))
            if "content" in script:
                return self.send(status, completion(script["content"], model=model))
            body = script.get("body", "")
            kind = "application/json" if not isinstance(body, str) else "text/plain; charset=utf-8"
            return self.send(status, body, kind)
        return self.send(200, completion("好的", model=model or "kestrel-test-model"))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--key", default="")
    parser.add_argument("--log", default="")
    parser.add_argument("--scripts", default="")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    ARGS = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", ARGS.port), Handler)
    server.daemon_threads = True
    if ARGS.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(ARGS.tls[0], ARGS.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
