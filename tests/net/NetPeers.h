// The loopback peers that netns-run.sh starts (tests/net/peers.py) and the helpers that talk
// to them.
#pragma once
#include <string>
#include <vector>

#include "net/Socket.h"

constexpr int kCommandPort = 7000;  // line commands; also hands out what the peers recorded
constexpr int kUdpEchoPort = 7001;  // echoes each '|'-separated part as a datagram of its own
constexpr int kHttpPort = 8080;
constexpr int kHttpPort2 = 8081;
constexpr int kSocksPort = 1080;

inline std::string Str(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

inline IP_Address Loopback() { return IP_Address(127, 0, 0, 1); }

// A stream socket connected to a loopback port (SocketStartup first); false on failure.
bool ConnectLoopback(Socket& socket, int port);
// Sends one command line to the command peer and answers everything it sends until it closes.
std::string PeerCommand(const std::string& line);
// The HTTP requests the peers recorded since the last call, oldest first.
std::vector<std::string> TakeHttpLog();
