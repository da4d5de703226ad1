#!/usr/bin/env python3
"""Loopback peers for the network tests: a command server (7000), a UDP echo (7001), a
scripted HTTP server (8080 and 8081), a SOCKS5 proxy (1080) and a DNS responder (53, UDP and
TCP). Everything listens on 127.0.0.1 only; the tests run inside a network namespace of their
own. The command server also hands out what the other peers recorded."""
import socket
import struct
import sys
import threading
import time
import urllib.parse

LOCK = threading.Lock()
HTTP_LOG = []          # raw request bytes
SOCKS_LOG = []         # each handshake message as hex
DNS_LOG = []           # (proto, raw query)
SOCKS_MODE = ["relay"]
SOCKS_AUTH = [None]    # (user, password) or None
STATE = {"500once": 0}
REDIRECTS = {}         # path -> Location, set by the "redirect" command
DNS_TCP = {"sock": None}


def log(kind, item):
    with LOCK:
        kind.append(item)


def take(kind):
    with LOCK:
        items = list(kind)
        kind.clear()
    return items


def unescape(text):
    return text.encode("latin1").decode("unicode_escape").encode("latin1")


def serve_tcp(port, handler):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(64)

    def loop():
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return  # the listener was shut down
            threading.Thread(target=guard, args=(handler, conn), daemon=True).start()
    threading.Thread(target=loop, daemon=True).start()
    return server


def guard(handler, conn):
    try:
        handler(conn)
    except Exception:
        pass
    finally:
        try:
            conn.close()
        except Exception:
            pass


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            raise EOFError
        data += part
    return data


def read_line(conn):
    data = b""
    while not data.endswith(b"\n"):
        part = conn.recv(1)
        if not part:
            break
        data += part
    return data.rstrip(b"\r\n").decode("latin1")


def wait_close(conn, seconds=20):
    conn.settimeout(seconds)
    try:
        while conn.recv(4096):
            pass
    except Exception:
        pass


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))


# ---- command server ----

def command(conn):
    line = read_line(conn)
    verb, _, arg = line.partition(" ")
    if verb == "send":
        conn.sendall(unescape(arg))
        wait_close(conn)
    elif verb == "sendclose":
        conn.sendall(unescape(arg))
    elif verb == "echo":
        conn.sendall(read_exact(conn, int(arg)))
        wait_close(conn)
    elif verb == "trickle":
        count, ms = (int(x) for x in arg.split())
        for _ in range(count):
            conn.sendall(b"x")
            time.sleep(ms / 1000.0)
        wait_close(conn)
    elif verb == "rst":
        time.sleep(0.2)
        reset(conn)
    elif verb == "silent":
        wait_close(conn)
    elif verb == "httplog":
        for item in take(HTTP_LOG):
            conn.sendall(b"%d\n" % len(item) + item)
    elif verb == "sockslog":
        conn.sendall("".join(x + "\n" for x in take(SOCKS_LOG)).encode())
    elif verb == "socksmode":
        parts = arg.split()
        SOCKS_MODE[0] = parts[0] if parts else "relay"
        SOCKS_AUTH[0] = (parts[1].encode(), parts[2].encode()) if len(parts) >= 3 else None
        take(SOCKS_LOG)
        conn.sendall(b"ok\n")
    elif verb == "dnslog":
        conn.sendall("".join("%s %s\n" % (p, q.hex()) for p, q in take(DNS_LOG)).encode())
    elif verb == "redirect":
        path, _, location = arg.partition(" ")
        REDIRECTS[path] = location
        conn.sendall(b"ok\n")
    elif verb == "dnstcp":
        set_dns_tcp(arg == "on")
        conn.sendall(b"ok\n")


def udp_echo():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 7001))
    while True:
        data, peer = s.recvfrom(65536)
        for part in data.split(b"|"):
            s.sendto(part, peer)


# ---- HTTP ----

def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        part = conn.recv(65536)
        if not part:
            return data
        data += part
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or 0)
    while len(body) < length:
        part = conn.recv(65536)
        if not part:
            break
        body += part
    # The client ends a request block with its own CRLF after a POST body.
    conn.settimeout(0.2)
    try:
        extra = conn.recv(2)
        body += extra
    except Exception:
        pass
    conn.settimeout(None)
    return head + b"\r\n\r\n" + body


def respond(conn, status, body=b"", headers=(), length=True):
    out = b"HTTP/1.1 " + status.encode() + b"\r\n"
    for h in headers:
        out += h.encode("latin1") + b"\r\n"
    if length:
        out += b"Content-Length: %d\r\n" % len(body)
    out += b"Connection: close\r\n\r\n" + body
    conn.sendall(out)


def http(conn):
    raw = read_request(conn)
    if not raw:
        return
    log(HTTP_LOG, raw)
    target = raw.split(b"\r\n", 1)[0].split(b" ")[1].decode("latin1")
    url = urllib.parse.urlsplit(target)
    path, query = url.path, urllib.parse.parse_qs(url.query)
    if target in REDIRECTS:
        respond(conn, "302 Found", b"", ["Location: " + REDIRECTS[target]])
    elif path == "/hello":
        respond(conn, "200 OK", b"hello")
    elif path.startswith("/echo"):
        respond(conn, "200 OK", raw)
    elif path == "/empty":
        respond(conn, "200 OK", b"")
    elif path == "/nocontent":
        conn.sendall(b"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")
        wait_close(conn, 2)
    elif path == "/close":
        conn.sendall(b"HTTP/1.1 200 OK\r\n\r\nuntil the peer closes")
    elif path == "/close404":
        conn.sendall(b"HTTP/1.1 404 Not Found\r\n\r\ngone")
    elif path == "/chunked":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
        wait_close(conn, 2)
    elif path == "/chunked-split":
        parts = [b"HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n", b"1A;ext=1\r\nabcdefghij",
                 b"klmnopqrstuvwxyz\r\n", b"\r\n".join([b"3", b"123", b""]), b"0\r\n\r\n"]
        for part in parts:
            conn.sendall(part)
            time.sleep(0.1)
        wait_close(conn, 2)
    elif path == "/chunked-huge":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     b"3\r\nabc\r\nFFFFFFFFFFFFFFFF\r\nxyz\r\n0\r\n\r\n")
        wait_close(conn, 2)
    elif path == "/status":
        code = query.get("code", ["302"])[0]
        headers = ["Location: " + query["location"][0]] if "location" in query else []
        respond(conn, code + " Whatever", b"", headers)
    elif path == "/loop":
        respond(conn, "302 Found", b"", ["Location: /loop"])
    elif path == "/te-redirect":
        conn.sendall(b"HTTP/1.1 302 Found\r\nTransfer-Encoding: chunked\r\nLocation: /hello\r\n"
                     b"Connection: close\r\n\r\n0\r\n\r\n")
    elif path == "/500once":
        STATE["500once"] += 1
        if STATE["500once"] % 2 == 1:
            respond(conn, "500 Internal Server Error", b"first")
        else:
            respond(conn, "200 OK", b"second")
    elif path == "/500always":
        respond(conn, "500 Internal Server Error", b"always")
    elif path == "/nospace":
        conn.sendall(b"HTTP/1.1_200_OK\r\nContent-Length: 0\r\n\r\n")
    elif path == "/404":
        respond(conn, "404 Not Found", b"nope")
    elif path == "/ctype":
        respond(conn, "200 OK", b"<p>", ["Content-Type: Text/HTML; Charset=\"UTF-8\"",
                                         "this line has no colon", "X-Spaced:   value  "])
    elif path == "/rst":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial")
        time.sleep(0.3)
        reset(conn)
    elif path == "/stall":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")
        wait_close(conn, 30)
    elif path == "/longline":
        conn.sendall(b"HTTP/1.1 200 OK\r\nX-Long: ")
        try:
            for _ in range(200):
                conn.sendall(b"a" * 16384)
        except Exception:
            pass
        wait_close(conn, 5)
    elif path == "/trickle-body":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n")
        try:
            for _ in range(100):
                conn.sendall(b"0123456789")
                time.sleep(0.1)
        except Exception:
            pass
    elif path == "/overlong":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef")
        wait_close(conn, 2)
    elif path == "/bigbody":
        body = bytes(range(256)) * 1024
        respond(conn, "200 OK", body)
    else:
        respond(conn, "404 Not Found", b"no such path")


# ---- SOCKS5 ----

def socks(conn):
    mode = SOCKS_MODE[0]
    auth = SOCKS_AUTH[0]
    head = read_exact(conn, 2)
    methods = read_exact(conn, head[1])
    log(SOCKS_LOG, "greeting " + (head + methods).hex())
    if mode == "badversion":
        conn.sendall(b"\x04\x00")
        return wait_close(conn, 5)
    if mode == "reject":
        conn.sendall(b"\x05\xff")
        return wait_close(conn, 5)
    if mode == "method1":
        conn.sendall(b"\x05\x01")
        return wait_close(conn, 5)
    if auth:
        if 2 not in methods:
            conn.sendall(b"\x05\xff")
            return wait_close(conn, 5)
        conn.sendall(b"\x05\x02")
        ver, ulen = read_exact(conn, 2)
        user = read_exact(conn, ulen)
        plen = read_exact(conn, 1)[0]
        password = read_exact(conn, plen)
        log(SOCKS_LOG, "auth " + (bytes([ver, ulen]) + user + bytes([plen]) + password).hex())
        if (user, password) != auth:
            conn.sendall(b"\x01\x01")
            return wait_close(conn, 5)
        conn.sendall(b"\x01\x00")
    else:
        conn.sendall(b"\x05\x00")
    req = read_exact(conn, 4)
    if req[3] == 1:
        addr = read_exact(conn, 4)
        host = socket.inet_ntoa(addr)
    elif req[3] == 3:
        n = read_exact(conn, 1)
        addr = n + read_exact(conn, n[0])
        host = addr[1:].decode("latin1")
    else:
        addr = read_exact(conn, 16)
        host = None
    port_bytes = read_exact(conn, 2)
    log(SOCKS_LOG, "request " + (req + addr + port_bytes).hex())
    port = struct.unpack(">H", port_bytes)[0]
    if mode.startswith("reply"):
        conn.sendall(bytes([5, int(mode[5:])]))
        return wait_close(conn, 5)
    if mode.startswith("bound"):
        kind = int(mode[5:])
        tail = {1: b"\x01" + bytes(6), 3: b"\x03\x09localhost\x00\x50", 4: b"\x04" + bytes(18)}[kind]
        conn.sendall(b"\x05\x00\x00" + tail + b"after")
        return wait_close(conn, 5)
    if mode == "badreplyversion":
        conn.sendall(b"\x04\x00\x00\x01" + bytes(6))
        return wait_close(conn, 5)
    if host not in ("127.0.0.1", "localhost"):
        conn.sendall(b"\x05\x02\x00\x01" + bytes(6))
        return wait_close(conn, 5)
    try:
        target = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        conn.sendall(b"\x05\x05\x00\x01" + bytes(6))
        return wait_close(conn, 5)
    conn.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01" + struct.pack(">H", target.getsockname()[1]))
    target.settimeout(None)

    def pump(a, b):
        try:
            while True:
                data = a.recv(65536)
                if not data:
                    break
                b.sendall(data)
        except Exception:
            pass
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except Exception:
                pass
    t = threading.Thread(target=pump, args=(target, conn), daemon=True)
    t.start()
    pump(conn, target)
    t.join(5)
    target.close()


# ---- DNS ----

ZONE_A = {"ok.test": "127.0.0.7", "www.ok.test": "127.0.0.8", "tc.test": "127.0.0.9",
          "wrongid.test": "127.0.0.10", "multi.test": "127.0.0.11", "spoof.test": "127.0.0.14",
          "otherq.test": "127.0.0.15"}
WILD = (".wild.test", "127.0.0.13")  # any name under it
NODATA = {"nodata.test"}
SERVFAIL = {"servfail.test"}
SILENT = {"silent.test"}


def qname(data, pos):
    labels = []
    while data[pos]:
        n = data[pos]
        labels.append(data[pos + 1:pos + 1 + n].decode("latin1"))
        pos += 1 + n
    return ".".join(labels), pos + 1


def answer(query, proto):
    qid = query[:2]
    name, pos = qname(query, 12)
    qtype = struct.unpack(">H", query[pos:pos + 2])[0]
    question = query[12:pos + 4]
    lname = name.lower()
    if lname in SILENT:
        return []
    rcode, answers = 0, b""
    count = 0
    if lname.endswith(WILD[0]):
        ZONE_A[lname] = WILD[1]
    if lname in SERVFAIL:
        rcode = 2
    elif lname in ZONE_A:
        if qtype == 1:
            if lname == "multi.test":
                # A CNAME to a compressed target first, then the address.
                answers += b"\xc0\x0c" + struct.pack(">HHIH", 5, 1, 60, 2) + b"\xc0\x0c"
                count += 1
            answers += b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton(ZONE_A[lname])
            count += 1
    elif lname in NODATA:
        pass
    else:
        rcode = 3
    flags = 0x8180 | rcode
    replies = []
    if lname == "wrongid.test" and proto == "udp":
        other = struct.pack(">H", (struct.unpack(">H", qid)[0] + 1) & 0xFFFF)
        bogus = other + struct.pack(">HHHHH", flags, 1, 1, 0, 0) + question + \
            b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton("10.6.6.6")
        replies.append(bogus)
    if lname == "otherq.test" and proto == "udp":
        # The right id, but the question of another name.
        other = b"\x04evil\x04test\x00" + question[-4:]
        replies.append(qid + struct.pack(">HHHHH", flags, 1, 1, 0, 0) + other +
                       b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton("10.6.6.6"))
    if lname == "tc.test" and proto == "udp":
        replies.append(qid + struct.pack(">HHHHH", flags | 0x0200, 1, 0, 0, 0) + question)
        return replies
    replies.append(qid + struct.pack(">HHHHH", flags, 1, count, 0, 0) + question + answers)
    return replies


def dns_udp():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 53))
    # A second sender on another loopback address, for answers from where nobody asked.
    stranger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    stranger.bind(("127.0.0.2", 53))
    while True:
        data, peer = s.recvfrom(65536)
        log(DNS_LOG, ("udp", data))
        try:
            replies = answer(data, "udp")
            name, _ = qname(data, 12)
            if name.lower() == "spoof.test" and replies:
                real = replies[-1]
                forged = real[:-4] + socket.inet_aton("10.6.6.6")
                stranger.sendto(forged, peer)
                time.sleep(0.05)
            for reply in replies:
                s.sendto(reply, peer)
        except Exception:
            pass


def dns_tcp(conn):
    n = struct.unpack(">H", read_exact(conn, 2))[0]
    data = read_exact(conn, n)
    log(DNS_LOG, ("tcp", data))
    for reply in answer(data, "tcp"):
        conn.sendall(struct.pack(">H", len(reply)) + reply)
    wait_close(conn, 5)


def set_dns_tcp(on):
    if on and DNS_TCP["sock"] is None:
        DNS_TCP["sock"] = serve_tcp(53, dns_tcp)
    elif not on and DNS_TCP["sock"] is not None:
        try:
            DNS_TCP["sock"].shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        DNS_TCP["sock"].close()
        DNS_TCP["sock"] = None


def main():
    serve_tcp(8080, http)
    serve_tcp(8081, http)
    serve_tcp(1080, socks)
    set_dns_tcp(True)
    threading.Thread(target=udp_echo, daemon=True).start()
    threading.Thread(target=dns_udp, daemon=True).start()
    serve_tcp(7000, command)
    if len(sys.argv) > 1:
        open(sys.argv[1], "w").write("ready\n")
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
