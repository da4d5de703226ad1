/*
 * Connects test code to the loopback peers. PeerCommand opens a new socket for each line and reads
 * until the peer closes; TakeHttpLog cuts one such reply into requests.
 */
#include "NetPeers.h"

#include <cstdlib>

bool ConnectLoopback(Socket& socket, int port) {
    SocketStartup();
    socket.SetFlags(socket.Flags() | Socket::kNoDefaultProxy);
    socket.SetRemotePort(port);
    return socket.Create() && socket.ConnectTo(Loopback());
}

std::string PeerCommand(const std::string& line) {
    Socket socket;
    if (!ConnectLoopback(socket, kCommandPort)) return "<no command peer>";
    const std::string text = line + "\n";
    socket.Send(text.data(), int(text.size()));
    String reply;
    socket.ReceiveString(&reply, Socket::kMaxReceive, Socket::kWaitAll);
    return std::string(reply.Chars(), size_t(reply.Length()));
}

std::vector<std::string> TakeHttpLog() {
    const std::string raw = PeerCommand("httplog");
    std::vector<std::string> requests;
    size_t at = 0;
    while (at < raw.size()) {
        const size_t eol = raw.find('\n', at);
        if (eol == std::string::npos) break;
        // A record is a decimal length, a newline, then that many bytes, so a request may hold
        // newlines itself: "5\nab\ncd" gives "ab\ncd".
        const size_t n = size_t(std::atoi(raw.c_str() + at));
        requests.push_back(raw.substr(eol + 1, n));
        at = eol + 1 + n;
    }
    return requests;
}
