#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small OAuth 2.0 authorization server for the tests, on 127.0.0.1 only.

    oauth_server.py serve --user USER --client-id ID [--client-secret S] [--deny] [--rotate]
                          [--tls CERT KEY]
        Listens at a free port and prints it as the first line on standard output, then serves:
        GET  /authorize   the authorization endpoint: grants at once (as if the user agreed)
                          and redirects the browser to the loopback redirect_uri with a code,
                          or with error=access_denied under --deny
        POST /token       authorization_code (PKCE S256 checked) and refresh_token grants;
                          under --rotate each refresh gives a new refresh token and ends
                          the one it was given
        POST /introspect  RFC 7662 introspection, as Dovecot's oauth2 passdb asks it
        POST /expire      every access token given so far stops being active
        GET  /stats       what happened, as JSON
        With --tls it speaks HTTPS with that certificate and key.
    oauth_server.py browse URL
        Plays the browser: follows URL and the redirects it leads to, like a user who agrees.
"""
import argparse
import base64
import hashlib
import http.client
import http.server
import json
import secrets
import ssl
import sys
import urllib.parse


def loopback_redirect(uri):
    parts = urllib.parse.urlsplit(uri)
    return parts.scheme == "http" and parts.hostname == "127.0.0.1" and parts.port is not None


class Provider:
    def __init__(self, user, client_id, client_secret, deny, rotate):
        self.user = user
        self.client_id = client_id
        self.client_secret = client_secret
        self.deny = deny
        self.rotate = rotate
        self.codes = {}  # code -> (redirect_uri, challenge, scope)
        self.refresh_tokens = set()
        self.access_tokens = {}  # token -> active
        self.stats = {"authorizations": 0, "code_grants": 0, "refresh_grants": 0,
                      "refused_grants": 0, "introspections": 0, "active_introspections": 0,
                      "scopes": [], "login_hints": []}

    def new_access_token(self):
        token = "at-" + secrets.token_urlsafe(24)
        self.access_tokens[token] = True
        return token


class Handler(http.server.BaseHTTPRequestHandler):
    provider = None

    def log_message(self, *args):
        pass

    def send_json(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def form(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode()
        return {k: v[0] for k, v in urllib.parse.parse_qs(body, keep_blank_values=True).items()}

    def do_GET(self):
        p = self.provider
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/stats":
            self.send_json(200, p.stats)
            return
        if url.path != "/authorize":
            self.send_json(404, {})
            return
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()}
        redirect = query.get("redirect_uri", "")
        if (query.get("response_type") != "code" or query.get("client_id") != p.client_id
                or query.get("code_challenge_method") != "S256"
                or not query.get("code_challenge") or not loopback_redirect(redirect)):
            self.send_json(400, {"error": "invalid_request"})
            return
        p.stats["authorizations"] += 1
        p.stats["scopes"].append(query.get("scope", ""))
        p.stats["login_hints"].append(query.get("login_hint", ""))
        answer = {"state": query.get("state", "")}
        if p.deny:
            answer["error"] = "access_denied"
            answer["error_description"] = "The user said no"
        else:
            code = secrets.token_urlsafe(16)
            p.codes[code] = (redirect, query["code_challenge"], query.get("scope", ""))
            answer["code"] = code
        self.send_response(302)
        self.send_header("Location", redirect + "?" + urllib.parse.urlencode(answer))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        p = self.provider
        path = urllib.parse.urlsplit(self.path).path
        form = self.form()
        if path == "/token":
            self.token(p, form)
        elif path == "/introspect":
            p.stats["introspections"] += 1
            active = p.access_tokens.get(form.get("token", ""), False)
            if active:
                p.stats["active_introspections"] += 1
                self.send_json(200, {"active": True, "email": p.user, "token_type": "Bearer"})
            else:
                self.send_json(200, {"active": False})
        elif path == "/expire":
            for token in p.access_tokens:
                p.access_tokens[token] = False
            self.send_json(200, {})
        else:
            self.send_json(404, {})

    def refuse(self, p, error="invalid_grant"):
        p.stats["refused_grants"] += 1
        self.send_json(400, {"error": error, "error_description": "refused by the test server"})

    def token(self, p, form):
        if form.get("client_id") != p.client_id or form.get("client_secret", "") != p.client_secret:
            self.refuse(p, "invalid_client")
            return
        grant = form.get("grant_type")
        if grant == "authorization_code":
            entry = p.codes.pop(form.get("code", ""), None)
            verifier = form.get("code_verifier", "").encode()
            challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=")
            if (entry is None or entry[0] != form.get("redirect_uri")
                    or challenge.decode() != entry[1]):
                self.refuse(p)
                return
            p.stats["code_grants"] += 1
            refresh = "rt-" + secrets.token_urlsafe(24)
            p.refresh_tokens.add(refresh)
            self.send_json(200, {"access_token": p.new_access_token(), "token_type": "Bearer",
                                 "expires_in": 3600, "refresh_token": refresh})
        elif grant == "refresh_token":
            if form.get("refresh_token") not in p.refresh_tokens:
                self.refuse(p)
                return
            p.stats["refresh_grants"] += 1
            answer = {"access_token": p.new_access_token(), "token_type": "bearer",
                      "expires_in": "3600"}
            if p.rotate:
                p.refresh_tokens.discard(form["refresh_token"])
                answer["refresh_token"] = "rt-" + secrets.token_urlsafe(24)
                p.refresh_tokens.add(answer["refresh_token"])
            self.send_json(200, answer)
        else:
            self.refuse(p, "unsupported_grant_type")


def serve(args):
    Handler.provider = Provider(args.user, args.client_id, args.client_secret, args.deny,
                                args.rotate)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def browse(url):
    # A browser follows the redirects; only to this machine, never through a proxy.
    for _ in range(5):
        parts = urllib.parse.urlsplit(url)
        if parts.hostname != "127.0.0.1":
            sys.exit("browse: not a loopback address: " + url)
        connection = http.client.HTTPConnection("127.0.0.1", parts.port, timeout=20)
        target = parts.path + ("?" + parts.query if parts.query else "")
        connection.request("GET", target)
        response = connection.getresponse()
        response.read()
        location = response.getheader("Location")
        connection.close()
        if response.status not in (301, 302, 303, 307) or not location:
            return
        url = location


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--user", required=True)
    s.add_argument("--client-id", required=True)
    s.add_argument("--client-secret", default="")
    s.add_argument("--deny", action="store_true")
    s.add_argument("--rotate", action="store_true")
    s.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    b = sub.add_parser("browse")
    b.add_argument("url")
    args = parser.parse_args()
    if args.command == "serve":
        serve(args)
    else:
        browse(args.url)


if __name__ == "__main__":
    main()
