/*
 * Carries text messages from other processes of the same user into the controller over a local
 * packet socket. listen() claims the socket path, poll() takes in new peers and drains what they
 * sent, and applyViewerLink() parses one message and writes the controller's fields directly.
 * sendViewerLink() is the opposite end: connect, one packet, close. The server stores its
 * descriptor and path only once listening has succeeded, so a failed listen() leaves close()
 * nothing to unlink.
 */
#include "shell/ViewerLink.h"

#include "game/MainCanvas.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// 9999-12-31 23:59:59.999 of the game calendar: anything later is not a clock.
constexpr int64_t kMaxClock = 253402300799999LL;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A signed decimal at s[i..], saturating at the int64 range.
std::optional<int64_t> readInt64(const std::string& s, size_t i) {
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
    int64_t v = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        const int d = s[i] - '0';
        // The test runs before the multiplication, so v cannot overflow. Once at INT64_MAX it
        // stays there whatever digits follow, and negating that still fits.
        v = (v > (INT64_MAX - d) / 10) ? INT64_MAX : v * 10 + d;
    }
    return neg ? -v : v;
}

// Exactly five integers separated by ';', each within int32, nothing else.
bool parseRecord(const std::string& rec, int64_t out[5]) {
    size_t start = 0;
    for (int k = 0; k < 5; ++k) {
        size_t end = rec.find(';', start);
        // The first four fields must end in ';' and the fifth must not, so both "1;2;3;4" and
        // "1;2;3;4;5;6" fail here.
        if ((k < 4) != (end != std::string::npos)) return false;
        if (end == std::string::npos) end = rec.size();
        const std::string field = rec.substr(start, end - start);
        if (field.empty()) return false;
        const size_t p = (field[0] == '-' || field[0] == '+') ? 1 : 0;
        // Twelve characters stay far inside int64. With the digit check below, readInt64 can then
        // neither saturate nor come back empty, which is why its result is dereferenced untested.
        if (field.size() <= p || field.size() > 12) return false;
        for (size_t i = p; i < field.size(); ++i)
            if (!isDigit(field[i])) return false;
        const int64_t v = *readInt64(field, 0);
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out[k] = v;
        start = end + 1;
    }
    return true;
}

// Returns false whatever happens, so a caller can report and fail in one statement; a null error
// just drops the text.
bool setError(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

sockaddr_un addressOf(const std::string& path, bool& ok) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // Strictly less, because the terminating zero is copied too. When ok comes back false the
    // address has no path and must not be used.
    ok = path.size() < sizeof a.sun_path;
    if (ok) std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

// The folder must be ours alone: a real directory, owned by us, with no
// access for anybody else.
bool privateFolder(const std::string& dir, std::string* error) {
    // Makes only the last folder of the path; its parent has to exist. A folder that is already
    // there goes on to the checks below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return setError(error, dir + ": " + std::strerror(errno));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
    if (::lstat(dir.c_str(), &st) != 0) return setError(error, dir + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return setError(error, dir + " is not a private folder of this user");
    return true;
}

} // namespace

bool applyViewerLink(MainCanvas& mc, const uint8_t* data, size_t size) {
    if (mc.m_iState < screen::game || !data) return false;
    const size_t len = static_cast<size_t>(std::find(data, data + size, 0) - data);
    const std::string s(reinterpret_cast<const char*>(data), len);
    const int64_t ms = mc.m_swa[swa::meshSize] > 0 ? mc.m_swa[swa::meshSize] : 100;
    mc.m_sCopyData.clear();
    // Counts the records that parsed, not those received: a malformed record takes no number, and
    // m_i3DView selects among the good ones.
    int32_t r = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 't') {
            i += 2; // the letter and its separator
            const std::optional<int64_t> v = readInt64(s, i);
            if (v && *v >= 0 && *v <= kMaxClock) mc.m_la[la::clock] = *v;
        } else if (s[i] == 'p') {
            i += 2;
            // The skip of two may have run past the end of a cut-off message such as "p". Clamping
            // i keeps end inside the text, and the i < end test keeps substr from throwing.
            const size_t end = std::min(s.find(',', std::min(i, s.size())), s.size());
            const std::string rec = i < end ? s.substr(i, end - i) : std::string();
            int64_t f[5];
            if (parseRecord(rec, f)) {
                mc.m_sCopyData += rec;
                mc.m_sCopyData += ',';
                if (r == mc.m_i3DView) {
                    // With a mesh size of 100, a z field of -5 gives (-5 + 25) * 10 * 100 = 20000.
                    // The arithmetic is int64, so no int32 field can overflow it.
                    mc.m_lMCZ = (f[3] + 25) * 10 * ms;
                    mc.m_la[la::viewFineY] = f[2] * 10 * ms;
                    mc.m_la[la::viewFineX] = f[1] * 10 * ms;
                    // Only view mode 4 takes its heading from the record. The angle is turned by
                    // half a circle, and the second modulo lifts negatives: 270 gives 90, and -200
                    // gives -20, then 340.
                    if (mc.m_sba[sba::viewMode] == 4)
                        mc.m_swa[swa::heading] = static_cast<int16_t>(((f[4] + 180) % 360 + 360) % 360);
                }
                ++r;
            }
            i = end;
        }
        // On to the next ',' or blank or control character, and past it.
        while (i < s.size() && s[i] != ',' && static_cast<unsigned char>(s[i]) > ' ')
            ++i;
        ++i;
    }
    mc.m_bRepaint = 1;
    return true;
}

ViewerLinkServer::~ViewerLinkServer() {
    close();
}

std::string ViewerLinkServer::defaultPath() {
    if (const char* over = std::getenv("ZELVOR_VIEWER_SOCKET"); over && *over) return over;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::string base = (run && *run) ? std::string(run) + "/zelvor"
                                     : "/tmp/zelvor-" + std::to_string(static_cast<long>(::geteuid()));
    return base + "/viewer.sock";
}

bool ViewerLinkServer::listen(const std::string& path, std::string* error) {
    close();
    if (path.empty()) return setError(error, "no socket path");
    const size_t slash = path.rfind('/');
    // "/run/x/viewer.sock" gives "/run/x", a bare name gives ".", and the max keeps "/" for a
    // socket directly under the root.
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
    if (!privateFolder(dir, error)) return false;
    bool ok = false;
    const sockaddr_un addr = addressOf(path, ok);
    if (!ok) return setError(error, path + ": path too long for a socket");

    struct stat st {};
    // bind fails on an existing name, so a leftover socket has to be unlinked first. Anything
    // there that is not this user's socket is left alone and reported.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            return setError(error, path + " exists and is not this user's socket");
        // A live socket belongs to another window; a dead one is left over.
        const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const bool live =
            probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (live) return setError(error, path + " is in use by another window");
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return setError(error, std::string("socket: ") + std::strerror(errno));
    // The mask makes the socket file private from the moment bind creates it. It belongs to the
    // whole process, so it is put back at once, with bind's errno saved beforehand.
    const mode_t old = ::umask(077);
    const int b = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int e = errno;
    ::umask(old);
    if (b != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
        // The reason is read before the descriptor is closed, since that call may change errno.
        // The file is unlinked only if bind made it.
        const std::string why = std::strerror(b != 0 ? e : errno);
        ::close(fd);
        if (b == 0) ::unlink(path.c_str());
        return setError(error, path + ": " + why);
    }
    m_listen = fd;
    m_path = path;
    return true;
}

void ViewerLinkServer::close() {
    for (int c : m_clients)
        ::close(c);
    m_clients.clear();
    // m_path is unlinked only while listening; after a close it keeps its last value.
    if (m_listen >= 0) {
        ::close(m_listen);
        ::unlink(m_path.c_str());
    }
    m_listen = -1;
}

void ViewerLinkServer::poll(const std::function<void(const uint8_t*, size_t)>& onMessage) {
    if (m_listen < 0) return;
    for (;;) {
        const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) break;
        ucred cred{};
        socklen_t len = sizeof cred;
        const bool sameUser =
            ::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
        // A peer over the limit is accepted and closed at once, so it does not stay waiting in the
        // queue.
        if (!sameUser || m_clients.size() >= kMaxClients) {
            ::close(c);
            continue;
        }
        m_clients.push_back(c);
    }
    // One buffer serves every call, so onMessage must use the bytes before it returns and not keep
    // the pointer.
    static std::vector<uint8_t> buf(kMaxMessage);
    for (size_t k = 0; k < m_clients.size();) {
        bool closed = false;
        for (;;) {
            // MSG_TRUNC makes recv return the full packet length even when it did not fit: a
            // packet of 70000 bytes returns 70000, which the size test below rejects.
            const ssize_t n = ::recv(m_clients[k], buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0) {
                // An empty queue or an interrupted call keeps the client for the next poll; other
                // errors drop it.
                closed = errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                break;
            }
            if (n == 0) {
                closed = true;
                break;
            }
            // A message longer than the buffer is dropped whole.
            if (static_cast<size_t>(n) <= buf.size()) onMessage(buf.data(), static_cast<size_t>(n));
        }
        if (closed) {
            ::close(m_clients[k]);
            // The next client moves into slot k, so k advances only when nothing was erased.
            m_clients.erase(m_clients.begin() + static_cast<ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
}

bool sendViewerLink(const std::string& path, const std::string& message, std::string* error) {
    bool ok = false;
    const sockaddr_un addr = addressOf(path, ok);
    if (!ok) return setError(error, "path too long");
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return setError(error, std::strerror(errno));
    // MSG_NOSIGNAL turns a vanished receiver into an error return instead of a signal that would
    // end the process.
    bool sent =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
    if (!sent) setError(error, std::strerror(errno));
    ::close(fd);
    return sent;
}
