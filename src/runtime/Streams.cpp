/*
 * Moves bytes between callers and a shared block of memory, which for a save file goes to the
 * platform in one piece on close. Copies of a stream, and data streams built on one, point to the
 * same block: readers each keep their own position and status flags, while writers all append to
 * the same end. Reads pass through _read, whose exceptions are turned into flags and -1 one level
 * up; the typed reads then see zeros. Writes pass through append, which decides whether the bytes
 * are still accepted.
 */
#include "runtime/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const InputStream::Bytes& noBytes() {
    static const InputStream::Bytes e;
    return e;
}

const Platform::FileError& noError() {
    static const Platform::FileError e;
    return e;
}

} // namespace

// --- InputStream ----------------------------------------------------------------

InputStream::InputStream(Bytes buffer) : m_src(std::make_shared<Source>()) {
    m_src->kind = Source::Kind::Memory;
    m_src->data = std::move(buffer);
}

int64_t InputStream::contentSize() const {
    return (m_src && m_src->readable) ? static_cast<int64_t>(m_src->data.size()) : 0;
}

// After close() on a file stream the source is gone, so this reports no error; read the reason
// before closing.
const Platform::FileError& InputStream::fileError() const {
    return m_src ? m_src->error : noError();
}

int32_t InputStream::_read(int8_t* buf, int32_t len) {
    if (!m_src) throw IOException();
    if (!m_src->readable) throw EOFException();
    if (len <= 0) return 0;
    const Bytes& d = m_src->data;
    // The position is compared first because the subtraction is unsigned and would wrap if it lay
    // past the end.
    size_t avail = m_iPos < d.size() ? d.size() - m_iPos : 0;
    size_t n = std::min(avail, static_cast<size_t>(len));
    if (n) std::memcpy(buf, d.data() + m_iPos, n);
    m_iPos += n;
    return static_cast<int32_t>(n);
}

int32_t InputStream::read(int8_t* b, int32_t len) {
    // An empty request returns before the source is looked at, so it sets no flag even on a stream
    // without one.
    if (!b || len <= 0) return 0;
    try {
        int32_t n = _read(b, len);
        if (n < len) m_bShort = true;
        return n;
    } catch (const IOException&) {
        m_bFailed = true;
        m_bShort = true;
        return -1;
    }
}

int32_t InputStream::read(Bytes& b) {
    return read(b.data(), static_cast<int32_t>(b.size()));
}

int32_t InputStream::read(Bytes& b, int32_t off, int32_t len) {
    int32_t size = static_cast<int32_t>(b.size());
    // off is clamped first because the limit for len depends on it: with 10 bytes, off 8 and len 5
    // read 2.
    off = std::clamp(off, 0, size);
    len = std::clamp(len, 0, size - off);
    return read(b.data() + off, len);
}

void InputStream::readFullOrZero(uint8_t* buf, int32_t n) {
    // Clearing first is what gives a short read its zeros: if only 12 34 (hex) is left, readInt
    // returns 0x12340000.
    std::memset(buf, 0, static_cast<size_t>(n));
    int32_t got = read(reinterpret_cast<int8_t*>(buf), n);
    if (got < 0) std::memset(buf, 0, static_cast<size_t>(n));
}

int32_t InputStream::read(std::vector<int16_t>& dt) {
    if (dt.empty()) return 0;
    size_t bytes = dt.size() * 2;
    // The cap is rounded down to an even number so that no value is split; elements beyond it keep
    // their old contents.
    if (bytes > static_cast<size_t>(INT32_MAX)) bytes = static_cast<size_t>(INT32_MAX) & ~size_t(1);
    std::vector<uint8_t> tmp(bytes, 0);
    int32_t got = read(reinterpret_cast<int8_t*>(tmp.data()), static_cast<int32_t>(bytes));
    if (got < 0) std::fill(tmp.begin(), tmp.end(), 0);
    for (size_t i = 0; i < bytes / 2; ++i)
        dt[i] = static_cast<int16_t>(static_cast<uint16_t>(tmp[2 * i] << 8 | tmp[2 * i + 1]));
    return got;
}

// The reference points into the shared source, so it is valid only while some stream still holds
// that source.
const InputStream::Bytes& InputStream::_getPtr() {
    if (!m_src || !m_src->readable) {
        m_bFailed = true;
        return noBytes();
    }
    return m_src->data;
}

void InputStream::close() {
    // Only a file is closed; a memory buffer stays readable.
    if (m_src && m_src->kind == Source::Kind::File) m_src.reset();
}

// --- DataInputStream ------------------------------------------------------------

DataInputStream::DataInputStream(const InputStream& in) {
    m_src = in.m_src;
    m_iPos = 0;
}

int8_t DataInputStream::readByte() {
    uint8_t b[1];
    readFullOrZero(b, 1);
    return static_cast<int8_t>(b[0]);
}

int16_t DataInputStream::readShort() {
    uint8_t b[2];
    readFullOrZero(b, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] << 8 | b[1]));
}

int32_t DataInputStream::readInt() {
    uint8_t b[4];
    readFullOrZero(b, 4);
    // Each byte is widened to unsigned before the shift, as a high byte of 0x80 or more moved up
    // by 24 would not fit an int.
    uint32_t v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    return static_cast<int32_t>(v);
}

int64_t DataInputStream::readLong() {
    uint8_t b[8];
    readFullOrZero(b, 8);
    uint64_t v = 0;
    for (uint8_t x : b)
        v = v << 8 | x;
    return static_cast<int64_t>(v);
}

// --- ByteArrayInputStream -------------------------------------------------------

ByteArrayInputStream::ByteArrayInputStream(const Bytes& buf, int32_t offset, int32_t length) {
    size_t off = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), buf.size());
    // off is at most buf.size() by now, so the subtraction cannot wrap.
    size_t n = length < 0 ? 0 : std::min(static_cast<size_t>(length), buf.size() - off);
    m_src = std::make_shared<Source>();
    m_src->kind = Source::Kind::Memory;
    m_src->data.assign(buf.begin() + static_cast<ptrdiff_t>(off),
                       buf.begin() + static_cast<ptrdiff_t>(off + n));
}

// --- OutputStream ---------------------------------------------------------------

OutputStream::OutputStream() : m_sink(std::make_shared<Sink>()) {}

// Empty once a save file has been closed, because close() drops the bytes whether or not the save
// worked.
const OutputStream::Bytes& OutputStream::toByteArray() const {
    return m_sink ? m_sink->data : noBytes();
}

// A moved-from stream has no sink and counts as not ok.
bool OutputStream::ok() const {
    return m_sink && !m_sink->failed;
}

const Platform::FileError& OutputStream::fileError() const {
    return m_sink ? m_sink->error : noError();
}

void OutputStream::append(const int8_t* b, size_t n) {
    if (!m_sink || n == 0) return;
    // Writes after the file was committed, or without a usable file, are lost
    // (as with a closed handle).
    if (m_sink->kind == Sink::Kind::None || m_sink->closed) return;
    m_sink->data.insert(m_sink->data.end(), b, b + n);
}

void OutputStream::write(const Bytes& b, int32_t off, int32_t len) {
    if (len <= 0) return;
    int32_t size = static_cast<int32_t>(std::min<size_t>(b.size(), INT32_MAX));
    off = std::clamp(off, 0, size);
    // off is already within 0..size, so a start at or past the end leaves len 0 and nothing is
    // written.
    len = std::min(len, size - off);
    if (len > 0) append(b.data() + off, static_cast<size_t>(len));
}

void OutputStream::write(const int8_t* b, int32_t len) {
    if (b && len > 0) append(b, static_cast<size_t>(len));
}

void OutputStream::write(const std::vector<int16_t>& dt, int32_t off, int32_t len) {
    if (len <= 0) return;
    // Half of INT32_MAX, so that two bytes per element still fit an int32 count.
    int32_t size = static_cast<int32_t>(std::min<size_t>(dt.size(), INT32_MAX / 2));
    off = std::clamp(off, 0, size);
    len = std::min(len, size - off);
    if (len <= 0) return;
    Bytes tmp(static_cast<size_t>(len) * 2);
    for (int32_t i = 0; i < len; ++i) {
        uint16_t v = static_cast<uint16_t>(dt[static_cast<size_t>(off + i)]);
        // High byte first, matching the int16 read: 0x0102 is stored as 01 02.
        tmp[2 * static_cast<size_t>(i)] = static_cast<int8_t>(v >> 8);
        tmp[2 * static_cast<size_t>(i) + 1] = static_cast<int8_t>(v);
    }
    append(tmp.data(), tmp.size());
}

// --- DataOutputStream -----------------------------------------------------------

void DataOutputStream::writeByte(int32_t v) {
    // Only the low 8 bits are kept, so 300 is stored as 44.
    int8_t b = static_cast<int8_t>(v);
    append(&b, 1);
}

void DataOutputStream::writeShort(int32_t v) {
    // Only the low 16 bits are kept, so 70000 is stored as 4464.
    int8_t b[2] = {static_cast<int8_t>(v >> 8), static_cast<int8_t>(v)};
    append(b, 2);
}

void DataOutputStream::writeInt(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    int8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<int8_t>(u >> (24 - 8 * i));
    append(b, 4);
}

void DataOutputStream::writeLong(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    int8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<int8_t>(u >> (56 - 8 * i));
    append(b, 8);
}

// The sink is shared, so closing through one stream ends writing for each stream built on it, and
// a later close() on another returns the same result.
bool DataOutputStream::close() {
    if (!m_sink) return false;
    Sink& s = *m_sink;
    if (s.kind != Sink::Kind::File || s.closed) return !s.failed;
    // Set before the write, so that a failed save also counts as closed and is not tried again.
    s.closed = true;
    if (s.platform) {
        s.error = s.platform->writeFileAtomic(s.area, s.name, reinterpret_cast<const uint8_t*>(s.data.data()),
                                              s.data.size());
    } else {
        s.error.err = EIO;
        s.error.message = "no platform";
    }
    s.failed = !s.error.ok();
    if (s.failed && s.platform) {
        // snprintf cuts a long platform message to fit this buffer and still ends it with a 0.
        char text[512];
        std::snprintf(text, sizeof text, "ファイル savedata.bin のオープンに失敗しました\nErrNo=%d\n%s",
                      s.error.err, s.error.message.c_str());
        s.platform->messageBox(text, "", Platform::MsgButtons::Ok);
    }
    // The file is forgotten; the collected bytes are no longer needed.
    Bytes().swap(s.data);
    return !s.failed;
}
