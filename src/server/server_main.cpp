// zelvor-server: the online service the game logs in to, stores its saved
// games on and sends its stage clears to.
//
//   zelvor-server --db FILE --listen ADDR:PORT --cert PEM --key PEM
//   zelvor-server --db FILE --listen 127.0.0.1:PORT --plain   (tests, loopback only)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/Http.h"
#include "server/Service.h"

namespace {

// Stays null until the server has started, so a signal handler that finds it null does nothing. It
// points at a local of main and owns nothing.
zserver::HttpServer* g_server = nullptr;

void onSignal(int) {
    if (g_server) g_server->stop();
}

// Returns the exit code 2 so that main can write "return usage(...)"; failures to open the
// database or to start listening exit with 1 instead.
int usage(const char* why) {
    std::fprintf(stderr,
                 "zelvor-server: %s\n"
                 "usage: zelvor-server --db FILE --listen ADDR:PORT (--cert PEM --key PEM | --plain)\n"
                 "       [--threads N] [--max-image MIB] [--hash-memory MIB]\n",
                 why);
    return 2;
}

// Compares text only and resolves no names, so "localhost" is refused. The IPv6 form must come
// without its brackets, which main strips beforehand.
bool loopback(const std::string& host) {
    return host.rfind("127.", 0) == 0 || host == "::1";
}

// Accepts a decimal number only when it fills the whole string and lies in lo..hi; *out is
// untouched otherwise. "12x" fails because end stops at the x, and a number too big for long is
// clamped by strtol and then fails the range check.
bool number(const char* s, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    zserver::ServiceConfig service;
    zserver::ServerConfig server;
    std::string listen;
    bool plain = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value, so the loop doesn't read it again as an option.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        if (a == "--plain") {
            plain = true;
        } else if (a == "--db" || a == "--listen" || a == "--cert" || a == "--key" || a == "--threads" ||
                   a == "--max-image" || a == "--hash-memory") {
            const char* v = value();
            if (!v) return usage(("missing value after " + a).c_str());
            // The numeric branches call number() inside their condition, so a value out of range
            // falls through to the final else and is reported as bad.
            if (a == "--db")
                service.dbFile = v;
            else if (a == "--listen")
                listen = v;
            else if (a == "--cert")
                server.certFile = v;
            else if (a == "--key")
                server.keyFile = v;
            else if (a == "--threads" && number(v, 1, 1024, &n))
                server.threads = static_cast<int>(n);
            else if (a == "--max-image" && number(v, 1, 2047, &n))
                service.maxImageBytes = size_t(n) << 20;
            else if (a == "--hash-memory" && number(v, 8, 1024, &n))
                service.hashMemoryBytes = size_t(n) << 20;
            else
                return usage(("bad value for " + a).c_str());
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }
    if (service.dbFile.empty()) return usage("--db is required");
    // The last colon separates the port because an IPv6 address has colons of its own:
    // "[::1]:8443" gives "[::1]" and 8443. Without --listen the string is empty and no colon is
    // found.
    const size_t colon = listen.rfind(':');
    long port = 0;
    if (colon == std::string::npos || !number(listen.c_str() + colon + 1, 0, 65535, &port))
        return usage("--listen needs ADDR:PORT");
    server.host = listen.substr(0, colon);
    if (server.host.size() > 2 && server.host.front() == '[' && server.host.back() == ']')
        server.host = server.host.substr(1, server.host.size() - 2);
    server.port = static_cast<int>(port);
    if (plain) {
        // Without TLS passwords travel in the clear: only on this machine.
        if (!loopback(server.host)) return usage("--plain listens on a loopback address only");
        if (!server.certFile.empty() || !server.keyFile.empty()) return usage("--plain takes no certificate");
    } else if (server.certFile.empty() || server.keyFile.empty()) {
        return usage("--cert and --key are required (or --plain on loopback)");
    }
    // An image travels in records of at most 72 KiB, three times that once
    // percent-encoded; a little more for the form around it.
    server.limits.maxBodyBytes = 256 * 1024;

    zserver::Service svc(service);
    std::string why;
    if (!svc.open(&why)) {
        std::fprintf(stderr, "zelvor-server: %s\n", why.c_str());
        return 1;
    }
    // The handler keeps a reference to svc, so svc must be declared first: locals are destroyed in
    // reverse order, and the service outlives the HTTP server.
    zserver::HttpServer http(server, [&svc](const zserver::Request& r) { return svc.handle(r); });
    const int bound = http.start(&why);
    if (bound < 0) {
        std::fprintf(stderr, "zelvor-server: %s\n", why.c_str());
        return 1;
    }
    // Set before the handlers are installed, so that the first signal already finds the server.
    g_server = &http;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // Writing to a connection the peer has closed would otherwise end the process with SIGPIPE;
    // ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("listening on %s:%d\n", server.host.c_str(), bound);
    // Output to a pipe or file is buffered in blocks, so without the flush a waiting parent
    // process might not see the line while the server runs.
    std::fflush(stdout);
    http.run();
    return 0;
}
