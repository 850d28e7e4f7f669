/*
 * Reads and writes whole files through POSIX calls and works out the folders used for saves,
 * pictures, resources and plugins. Failures come back as a FileError built from errno, with err 0
 * standing for success. Writing creates the parent folders first, and both writing and locating
 * the executable use the same path splitter. The folder functions read the environment on each
 * call and keep no state, so a changed variable counts from the next call.
 */
#include "platform/PosixFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZELVOR_INSTALL_PREFIX
// Both this prefix and the relative path below must be string literals, because they are joined to
// their neighbours by literal concatenation.
#define ZELVOR_INSTALL_PREFIX "/usr/local"
#endif
// The data folder as seen from the installed executables' folder, so an
// installed tree still finds its files after it was moved (or installed
// into a staging folder).
#ifndef ZELVOR_DATA_FROM_BIN
#define ZELVOR_DATA_FROM_BIN "../share/zelvor"
#endif
#ifndef ZELVOR_DATA_DIR_INSTALLED
#define ZELVOR_DATA_DIR_INSTALLED ZELVOR_INSTALL_PREFIX "/share/zelvor"
#endif

namespace posixfiles {

// An errno of 0 becomes EIO, since callers take err 0 as success and a failed call must not look
// like one.
Platform::FileError errorFromErrno(int e) {
    Platform::FileError fe;
    fe.err = e == 0 ? EIO : e;
    fe.message = std::strerror(fe.err);
    return fe;
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path, Platform::FileError* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errorFromErrno(errno);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    struct stat st {};
    // The size is only a hint that saves reallocations; the loop reads until end of file, so a
    // file that grows, or one that reports size 0, is still read whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close, which may overwrite it.
            int e = errno;
            ::close(fd);
            if (error) *error = errorFromErrno(e);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    if (error) *error = {};
    return out;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Searching from pos + 1 skips a
// leading slash. Folders that exist already are accepted, and new ones are open to the owner only.
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    std::string cur;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        cur = dir.substr(0, pos);
        if (cur.empty()) continue;
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// "a" gives ".", "/a" gives "/" and "/a/b" gives "/a", so the result is never empty and can be
// opened as a folder.
static std::string dirOf(const std::string& path) {
    size_t p = path.rfind('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return path.substr(0, p);
}

Platform::FileError writeFileAtomic(const std::string& path, const uint8_t* data, size_t size) {
    const std::string dir = dirOf(path);
    if (!makeDirs(dir)) return errorFromErrno(errno);
    const std::string tmp = path + ".tmp";
    // O_TRUNC drops what an interrupted earlier write may have left in the temporary file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errorFromErrno(errno);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done until everything is
    // handed over.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return errorFromErrno(e);
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an empty or partial file.
    if (::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return errorFromErrno(e);
    }
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return errorFromErrno(e);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return errorFromErrno(e);
    }
    // Makes the rename itself durable. The new file is already in place here, so a failure in this
    // step is not reported.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

static std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string defaultSaveDir() {
    std::string over = envOrEmpty("ZELVOR_DATA_DIR");
    if (!over.empty()) return over;
    std::string xdg = envOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg + "/zelvor";
    const std::string home = envOrEmpty("HOME");
    return (home.empty() ? std::string(".") : home) + "/.local/share/zelvor";
}

std::string defaultPictureDir() {
    std::string xdg = envOrEmpty("XDG_PICTURES_DIR");
    if (!xdg.empty()) return xdg + "/zelvor";
    const std::string home = envOrEmpty("HOME");
    return (home.empty() ? std::string(".") : home) + "/Pictures/zelvor";
}

std::string executableDir() {
    char buf[4096];
    // readlink adds no terminator, so one byte of the buffer is held back for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return dirOf(buf);
}

std::vector<std::string> defaultResourceDirs() {
    std::vector<std::string> dirs;
    std::string over = envOrEmpty("ZELVOR_RESOURCE_DIR");
    if (!over.empty()) dirs.push_back(over);
    dirs.push_back(executableDir() + "/resource");
    // With the executable in /opt/z/bin and the default macro this gives
    // /opt/z/bin/../share/zelvor/resource. None of the listed folders is checked for existence.
    dirs.push_back(executableDir() + "/" ZELVOR_DATA_FROM_BIN "/resource");
    dirs.push_back(std::string(ZELVOR_DATA_DIR_INSTALLED) + "/resource");
    return dirs;
}

// The override is returned unchecked. Otherwise the first existing folder wins, and the install
// prefix is the answer when neither of the others exists.
std::string defaultPluginDir() {
    std::string over = envOrEmpty("ZELVOR_PLUGIN_DIR");
    if (!over.empty()) return over;
    std::string beside = executableDir() + "/plugin";
    if (exists(beside)) return beside;
    std::string installed = executableDir() + "/" ZELVOR_DATA_FROM_BIN "/plugin";
    if (exists(installed)) return installed;
    return std::string(ZELVOR_DATA_DIR_INSTALLED) + "/plugin";
}

} // namespace posixfiles
