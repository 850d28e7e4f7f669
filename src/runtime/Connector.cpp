/*
 * Turns prefixed names into file streams and passes URLs to an installed factory. A name loses its
 * prefix, its remainder is checked, and only then is the platform asked for the file, so a
 * rejected name never reaches it. File failures do not throw here: they travel inside the returned
 * stream as a stored error. The platform and the factory are process-wide state and have to be set
 * before the first open that needs them.
 */
#include "runtime/Connector.h"

#include <cerrno>
#include <cstring>

namespace {

// Not owned: nothing here deletes it. Write streams keep their own copy of this pointer, so the
// platform must outlive them.
Platform* g_platform = nullptr;

// A function-local static is built on first use, so a factory can be installed even while other
// globals are still being initialised.
Connector::HttpFactory& httpFactory() {
    static Connector::HttpFactory f;
    return f;
}

// rfind with position 0 can match only at the start, so the rest of the string is not searched.
bool hasPrefix(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

// A resource name may name a file in a subfolder, but never leave the folder.
bool safeRelative(const std::string& name) {
    // A 0 byte is refused because a C path call would stop there and open a different name from
    // the one checked here.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Compares a whole path component: "a/../b" is refused at its second part, while "a..b"
        // passes.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// ".." needs no test here, since the number is always wrapped: it would give the plain file name
// "savedata_...bin".
bool safeSaveNumber(const std::string& s) {
    return !s.empty() && s.find('/') == std::string::npos && s.find('\0') == std::string::npos;
}

Platform::FileError errorOf(int e) {
    return {e, std::strerror(e)};
}

} // namespace

void Connector::setPlatform(Platform* platform) {
    g_platform = platform;
}
Platform* Connector::platform() {
    return g_platform;
}

void Connector::setHttpFactory(HttpFactory factory) {
    httpFactory() = std::move(factory);
}

std::shared_ptr<HttpConnection> Connector::open(const std::string& url, int32_t, bool) {
    // Calling an empty std::function would throw, so a missing factory is answered with nullptr.
    if (!httpFactory()) return nullptr;
    return httpFactory()(url);
}

std::shared_ptr<HttpConnection> Connector::open(const J_String& url, int32_t mode, bool timeouts) {
    return open(url.toUtf8(), mode, timeouts);
}

InputStream Connector::refused(const Platform::FileError& why) {
    InputStream in;
    in.m_src = std::make_shared<InputStream::Source>();
    in.m_src->kind = InputStream::Source::Kind::File;
    in.m_src->readable = false;
    in.m_src->error = why;
    return in;
}

InputStream Connector::readArea(Platform::Area area, const std::string& file) {
    if (!g_platform) return refused({ENODEV, "no platform"});
    Platform::FileError err;
    auto bytes = g_platform->readFile(area, file, &err);
    // A platform that fails without giving a reason is reported as EIO, so that the stream still
    // carries an error.
    if (!bytes) return refused(err.ok() ? errorOf(EIO) : err);
    InputStream in;
    in.m_src = std::make_shared<InputStream::Source>();
    in.m_src->kind = InputStream::Source::Kind::File;
    const int8_t* b = reinterpret_cast<const int8_t*>(bytes->data());
    in.m_src->data.assign(b, b + bytes->size());
    return in;
}

// Checks run from the general to the particular: platform, name, then file. A file created here is
// read back below like an existing one, so both cases share one path.
DataInputStream Connector::CreateFile_read(const std::string& s) {
    if (!g_platform) return DataInputStream(refused({ENODEV, "no platform"}));
    if (!safeSaveNumber(s)) return DataInputStream(refused(errorOf(EINVAL)));
    std::string file = saveFileName(s);
    if (!g_platform->fileExists(Platform::Area::Save, file)) {
        // A missing save file is created with one 0 byte first.
        const uint8_t zero = 0;
        Platform::FileError e = g_platform->writeFileAtomic(Platform::Area::Save, file, &zero, 1);
        // A folder that may not be written (a read-only medium, or one the
        // caller keeps read-only on purpose) simply holds no save yet.
        if (e.err == EROFS) return DataInputStream(DataInputStream::Bytes{0});
        // Otherwise the folder is missing, unreadable or not a folder at all,
        // and the reader is told why instead of reading "no data".
        if (!e.ok()) return DataInputStream(refused(e));
    }
    return DataInputStream(readArea(Platform::Area::Save, file));
}

DataOutputStream Connector::CreateFile_write(const std::string& s) {
    DataOutputStream out;
    OutputStream::Sink& k = *out.m_sink;
    if (!g_platform || !safeSaveNumber(s)) {
        k.kind = OutputStream::Sink::Kind::None;
        k.failed = true;
        k.error = g_platform ? errorOf(EINVAL) : Platform::FileError{ENODEV, "no platform"};
        return out;
    }
    // Nothing is written yet. The sink records where its bytes belong, so a later setPlatform does
    // not redirect a stream that is already open.
    k.kind = OutputStream::Sink::Kind::File;
    k.platform = g_platform;
    k.area = Platform::Area::Save;
    k.name = saveFileName(s);
    return out;
}

InputStream Connector::openInputStream(const std::string& name) {
    if (hasPrefix(name, kResourcePrefix)) {
        std::string file = name.substr(std::strlen(kResourcePrefix));
        if (!safeRelative(file)) return refused(errorOf(EINVAL));
        return readArea(Platform::Area::Resource, file);
    }
    if (hasPrefix(name, kScratchpadPrefix)) return openDataInputStream(name);
    return refused(errorOf(EINVAL));
}

// This and openInputStream call each other, but the prefix allows one hop at most: save names are
// handled here, and other names go there to be read as a resource or refused.
DataInputStream Connector::openDataInputStream(const std::string& name) {
    if (hasPrefix(name, kScratchpadPrefix))
        return CreateFile_read(name.substr(std::strlen(kScratchpadPrefix)));
    return DataInputStream(openInputStream(name));
}

DataOutputStream Connector::openDataOutputStream(const std::string& name) {
    if (hasPrefix(name, kScratchpadPrefix))
        return CreateFile_write(name.substr(std::strlen(kScratchpadPrefix)));
    return CreateFile_write(""); // not a save name: no usable file, writes are lost
}
