/*
 * Turns bytes from sockets into requests, hands each to one handler function and sends back the
 * response, over plain TCP or TLS. start() comes first: it opens the listening socket and launches
 * the workers. run() then accepts connections into a queue that the workers drain, and a worker
 * stays with its connection until that ends. A mutex guards the queue, and an atomic flag set by
 * stop() ends the loops. Parsing and formatting are free functions without shared state, so they
 * need no lock.
 */
#include "server/Http.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zserver {

namespace {

// Only A to Z change, whatever the locale is, and bytes above ASCII pass through untouched.
std::string lower(std::string_view s) {
    std::string o(s);
    for (char& c : o)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return o;
}

// The result is a view into the caller's memory, so it must not outlive that. Input of nothing but
// blanks gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Works on bytes and checks no character set: "%41+b" gives "A b", and "%83" gives the single byte
// 0x83.
std::optional<std::string> decode(std::string_view s) {
    std::string o;
    o.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            o.push_back(' ');
        } else if (s[i] == '%') {
            // Both hex digits must exist: "%4" has size 2, so 0 + 2 >= 2 refuses it, while "%41"
            // has size 3 and passes.
            if (i + 2 >= s.size()) return std::nullopt;
            const int h = hexValue(s[i + 1]), l = hexValue(s[i + 2]);
            if (h < 0 || l < 0) return std::nullopt;
            o.push_back(static_cast<char>(h * 16 + l));
            i += 2;
        } else {
            o.push_back(s[i]);
        }
    }
    return o;
}

// A status without an entry still gets a phrase, so the status line keeps its three parts.
const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// Keeps no state between calls: the caller appends bytes and passes the whole buffer again. `out`
// is assigned only once the request is complete, so a result of 0 or below leaves it as it was.
long parseRequest(std::string_view in, const Limits& limits, Request& out) {
    const size_t end = in.find("\r\n\r\n");
    // Without the blank line the header is still growing. It may wait for more only while it fits
    // the limit, which bounds the caller's buffer.
    if (end == std::string_view::npos) return in.size() > limits.maxHeaderBytes ? -431 : 0;
    if (end + 4 > limits.maxHeaderBytes) return -431;
    std::string_view head = in.substr(0, end);
    const size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    // A request line with no headers after it leaves `head` empty, and the header loop below does
    // not run.
    head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);

    const size_t sp1 = line.find(' ');
    // If the first space is missing, `sp2` becomes npos too, so the next line covers both cases.
    // It also refuses a third space: the line must be exactly method, target and version.
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return -400;
    Request r;
    r.method = std::string(line.substr(0, sp1));
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (r.method.empty() || target.empty() || target[0] != '/') return -400;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return -400;
    // Control characters, blanks and non-ASCII bytes are refused in the target. Percent escapes
    // are left as they are, so the path and query stay undecoded.
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return -400;
    const size_t q = target.find('?');
    r.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
    // The version sets the default, which a Connection header can change further down.
    r.keepAlive = version == "HTTP/1.1";

    while (!head.empty()) {
        const size_t e = head.find("\r\n");
        const std::string_view h = head.substr(0, e);
        head = e == std::string_view::npos ? std::string_view() : head.substr(e + 2);
        const size_t colon = h.find(':');
        if (colon == 0 || colon == std::string_view::npos) return -400;
        const std::string name = lower(h.substr(0, colon));
        // A blank before the colon is refused. So is a continuation line that starts with a blank:
        // it fails here if it has a colon and above if it has none.
        for (char c : name)
            if (c == ' ' || c == '\t') return -400;
        const std::string value(trim(h.substr(colon + 1)));
        // Two lengths could make two servers see two requests.
        if (r.headers.count(name) && (name == "content-length" || name == "transfer-encoding")) return -400;
        // For the other headers a later line replaces an earlier one of the same name.
        r.headers[name] = value;
    }
    // With chunked and other encodings turned away, Content-Length is the only thing that decides
    // where a body ends.
    if (r.headers.count("transfer-encoding")) return -501;
    if (auto c = r.headers.find("connection"); c != r.headers.end()) {
        const std::string v = lower(c->second);
        if (v == "close") r.keepAlive = false;
        if (v == "keep-alive") r.keepAlive = true;
    }
    size_t length = 0;
    if (auto c = r.headers.find("content-length"); c != r.headers.end()) {
        // Twelve digits keep the value below 10^12, so the sum in the loop cannot overflow a
        // 64-bit size_t. Signs and blanks inside the number fail the digit test.
        if (c->second.empty() || c->second.size() > 12) return -400;
        for (char ch : c->second) {
            if (ch < '0' || ch > '9') return -400;
            length = length * 10 + static_cast<size_t>(ch - '0');
        }
    } else if (r.method == "POST") {
        // Methods other than POST may leave the length out and then have an empty body.
        return -411;
    }
    // Tested before waiting for the body, so an oversized request is refused on its header alone.
    if (length > limits.maxBodyBytes) return -413;
    // `end + 4` lies within `in`, so the subtraction cannot wrap. The body is not copied until all
    // of it is there.
    if (in.size() - (end + 4) < length) return 0;
    r.body = std::string(in.substr(end + 4, length));
    out = std::move(r);
    // A 60-byte header, blank line included, with a 10-byte body returns 70. Whatever follows in
    // the buffer belongs to the next request.
    return static_cast<long>(end + 4 + length);
}

// An empty body is a valid form with no fields, which differs from the empty optional of a
// refusal. A trailing "&", as in "a=1&", leaves an empty pair whose empty key is refused.
std::optional<std::map<std::string, std::string>> parseForm(std::string_view body, size_t maxFields) {
    std::map<std::string, std::string> out;
    if (body.empty()) return out;
    size_t fields = 0;
    while (true) {
        const size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        // Counted before decoding, so the limit also bounds the work done on a long body.
        if (++fields > maxFields) return std::nullopt;
        // Splitting comes before decoding, so an escaped "&" or "=" stays part of its key or
        // value. A pair without "=" gets an empty value.
        const size_t eq = pair.find('=');
        auto key = decode(pair.substr(0, eq));
        auto value = decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!key || !value || key->empty()) return std::nullopt;
        // Keys are compared after decoding, so "%61=1&a=2" counts as a repeat.
        if (!out.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
        if (amp == std::string_view::npos) break;
        body.remove_prefix(amp + 1);
    }
    return out;
}

// Content-Length is the body's size in bytes, which lets a client on a kept-alive connection find
// where the next response begins.
std::string responseText(const Response& r, bool keepAlive) {
    std::string o = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    o += "Content-Type: " + r.contentType + "\r\n";
    o += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    o += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    o += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    o += r.body;
    return o;
}

// Both kinds of quote are replaced, so the result also fits inside a quoted attribute. Text that
// is already escaped is escaped again: "&lt;" becomes "&amp;lt;".
std::string htmlEscape(std::string_view s) {
    // Byte-wise is safe for cp932 too: none of these bytes is ever a trail
    // byte.
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&':
            o += "&amp;";
            break;
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '"':
            o += "&quot;";
            break;
        case '\'':
            o += "&#39;";
            break;
        default:
            o.push_back(c);
        }
    }
    return o;
}

// --- the server ------------------------------------------------------------

struct HttpServer::Impl {
    ServerConfig cfg;
    Handler handler;
    // Stays -1 until start() makes the socket, and the destructor closes it only if it was made.
    int listenFd = -1;
    // Null means plain HTTP, and serve() chooses its way of reading and writing by it.
    SSL_CTX* tls = nullptr;
    // Atomic because run() and serve() read it without holding `mu`.
    std::atomic<bool> stopping{false};
    std::mutex mu;
    std::condition_variable cv;
    // Accepted sockets with the client's address as text, guarded by `mu`. An entry owns its
    // descriptor until a worker takes it out.
    std::deque<std::pair<int, std::string>> queue;
    std::vector<std::thread> workers;

    void work();
    // Leaves `fd` open on every return, as work() closes it afterwards.
    void serve(int fd, const std::string& peer);
};

HttpServer::HttpServer(ServerConfig cfg, Handler h) : m(new Impl) {
    m->cfg = std::move(cfg);
    m->handler = std::move(h);
}

// The workers are joined before anything is released, since they use the queue and the TLS context
// up to their end. This can take as long as a running handler or a socket timeout.
HttpServer::~HttpServer() {
    stop();
    for (auto& t : m->workers)
        if (t.joinable()) t.join();
    if (m->listenFd >= 0) ::close(m->listenFd);
    if (m->tls) SSL_CTX_free(m->tls);
    delete m;
}

// The threads start last, so a failed start leaves none running. Whatever was made before the
// failure stays in Impl for the destructor to release.
int HttpServer::start(std::string* why) {
    if (!m->cfg.certFile.empty()) {
        m->tls = SSL_CTX_new(TLS_server_method());
        // The chain stops at the first step that fails. The key check comes last because it
        // compares the certificate and key loaded before it.
        if (!m->tls || SSL_CTX_set_min_proto_version(m->tls, TLS1_2_VERSION) != 1 ||
            SSL_CTX_use_certificate_chain_file(m->tls, m->cfg.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m->tls, m->cfg.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(m->tls) != 1) {
            char buf[256];
            ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
            *why = std::string("the certificate or key cannot be used: ") + buf;
            return -1;
        }
    }
    addrinfo hints{}, *ai = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric addresses only, so no name lookup takes place and a host such as "localhost" fails.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    const std::string port = std::to_string(m->cfg.port);
    if (getaddrinfo(m->cfg.host.c_str(), port.c_str(), &hints, &ai) != 0 || !ai) {
        *why = "the listen address is not a numeric address: " + m->cfg.host;
        return -1;
    }
    m->listenFd = ::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Allows a restart to bind while connections of the previous run still linger in TIME_WAIT.
    setsockopt(m->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (m->listenFd < 0 || ::bind(m->listenFd, ai->ai_addr, ai->ai_addrlen) != 0 ||
        ::listen(m->listenFd, 256) != 0) {
        *why = std::string("cannot listen on ") + m->cfg.host + ":" + port + ": " + std::strerror(errno);
        freeaddrinfo(ai);
        return -1;
    }
    freeaddrinfo(ai);
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    // With port 0 the system picks the port at bind, so the real number has to be asked for
    // afterwards.
    getsockname(m->listenFd, reinterpret_cast<sockaddr*>(&sa), &len);
    const int bound = sa.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&sa)->sin6_port)
                                               : ntohs(reinterpret_cast<sockaddr_in*>(&sa)->sin_port);
    for (int i = 0; i < std::max(1, m->cfg.threads); ++i)
        m->workers.emplace_back([this] { m->work(); });
    return bound;
}

// Runs in the caller's thread and only hands connections over. No request is read here, so a slow
// client does not hold up accepting.
void HttpServer::run() {
    while (!m->stopping) {
        pollfd p{m->listenFd, POLLIN, 0};
        // The 200 ms timeout is what lets the loop notice `stopping` while no client connects.
        if (::poll(&p, 1, 200) <= 0) continue;
        sockaddr_storage sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(m->listenFd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
        // A client can vanish between poll and accept, and that must not end the loop.
        if (fd < 0) continue;
        char host[INET6_ADDRSTRLEN] = "?";
        if (sa.ss_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&sa)->sin_addr, host, sizeof host);
        else if (sa.ss_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&sa)->sin6_addr, host, sizeof host);
        std::lock_guard<std::mutex> lock(m->mu);
        // More waiting connections than this and the service is overrun:
        // refusing is better than queueing without end.
        if (m->queue.size() > 4096) {
            ::close(fd);
            continue;
        }
        m->queue.emplace_back(fd, host);
        m->cv.notify_one();
    }
}

// Returns at once without waiting for the workers, which the destructor joins.
void HttpServer::stop() {
    m->stopping = true;
    m->cv.notify_all();
}

void HttpServer::Impl::work() {
    while (true) {
        std::pair<int, std::string> job;
        {
            std::unique_lock<std::mutex> lock(mu);
            // The predicate covers spurious wakeups and connections queued while no worker was
            // waiting.
            cv.wait(lock, [this] { return stopping || !queue.empty(); });
            // Stopping goes before pending work: connections still queued are closed unserved. The
            // first worker to get here empties the queue, and the others find nothing left.
            if (stopping) {
                for (auto& q : queue)
                    ::close(q.first);
                queue.clear();
                return;
            }
            job = std::move(queue.front());
            queue.pop_front();
        }
        // The lock is released by now, so a long connection occupies this worker alone.
        serve(job.first, job.second);
        ::close(job.first);
    }
}

// Handles one connection from handshake to close, looping over its requests. `buf` holds bytes
// received but not yet used and carries them from one request to the next.
void HttpServer::Impl::serve(int fd, const std::string& peer) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // These timeouts apply to each socket call, so they also keep a silent client from blocking
    // the TLS handshake.
    timeval tv{cfg.readSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = nullptr;
    if (tls) {
        ssl = SSL_new(tls);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            // OpenSSL's error queue belongs to the thread. Left alone, these errors would show up
            // in this worker's next connection.
            ERR_clear_error();
            return;
        }
    }
    // End of stream, error and timeout all become -1, as each of them ends the connection.
    auto readSome = [&](char* b, size_t n) -> long {
        if (ssl) {
            const int r = SSL_read(ssl, b, static_cast<int>(n));
            return r > 0 ? r : -1;
        }
        const ssize_t r = ::recv(fd, b, n, 0);
        return r > 0 ? static_cast<long>(r) : -1;
    };
    auto writeAll = [&](const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            long w;
            if (ssl) {
                // Pieces of at most 1 MiB keep the length within the int that SSL_write takes.
                const int r = SSL_write(ssl, s.data() + done,
                                        static_cast<int>(std::min<size_t>(s.size() - done, 1 << 20)));
                w = r > 0 ? r : -1;
            } else {
                // MSG_NOSIGNAL turns a write to a closed connection into an error in place of a
                // SIGPIPE that would end the process.
                w = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            }
            if (w <= 0) return false;
            done += static_cast<size_t>(w);
        }
        return true;
    };

    std::string buf;
    char chunk[16384];
    while (!stopping) {
        // Between requests a kept-alive connection waits only so long.
        if (buf.empty() && !(ssl && SSL_pending(ssl) > 0)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, cfg.idleSeconds * 1000) <= 0) break;
        }
        Request req;
        // Leftover bytes may already hold a whole request, in which case nothing is read.
        long used = parseRequest(buf, cfg.limits, req);
        // A request trickling in byte by byte must not hold a worker for
        // ever: the whole of it arrives within the read time.
        const auto begun = std::chrono::steady_clock::now();
        while (used == 0) {
            if (std::chrono::steady_clock::now() - begun > std::chrono::seconds(cfg.readSeconds)) {
                used = -1;
                break;
            }
            const long n = readSome(chunk, sizeof chunk);
            if (n <= 0) {
                used = -1;
                break;
            }
            buf.append(chunk, static_cast<size_t>(n));
            used = parseRequest(buf, cfg.limits, req);
        }
        // The client has gone or was too slow, so no answer is sent.
        if (used == -1) break;
        // A refusal such as -431 is answered with status 431. The connection then closes, because
        // where the next request starts is unknown.
        if (used < 0) {
            Response bad;
            bad.status = static_cast<int>(-used);
            bad.body = "1\t\n";
            writeAll(responseText(bad, false));
            break;
        }
        // Removes just this request, so one that was sent right behind it stays for the next
        // round.
        buf.erase(0, static_cast<size_t>(used));
        req.peer = peer;
        Response res;
        // An exception leaving the thread's function would end the whole process, so it becomes a
        // 500 for this request alone.
        try {
            res = handler(req);
        } catch (const std::exception&) {
            res = Response{500, "text/plain", "1\t\n"};
        }
        if (!writeAll(responseText(res, req.keepAlive)) || !req.keepAlive) break;
    }
    if (ssl) {
        // Called once, it sends the closing notice without waiting for the client's own.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ERR_clear_error();
}

} // namespace zserver
